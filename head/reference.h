// The reference head in use: the positions bv (and nv) that identifying a
// head compares with. They are the built-in head's (the stand-in, or a real
// head compiled in) unless the user has kept their own Poser 4 head (see
// kepthead.h), or names one for a single run of zembrako-cli.
#pragma once

#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"

enum ReferenceKind { refBuiltin, refKept, refGiven };

struct ReferenceInUse {
    ReferenceKind kind = refBuiltin;
    std::string file;  // the kept or given head's file; empty for the built-in
};
extern ReferenceInUse reference;

// Nonzero when the built-in head is a real head compiled in, zero when it is
// the stand-in.
extern const int builtinreal;

// Makes pos (HEADSIZE Business positions) and faces (Business numbering) the
// reference: bv, then nv, then reffaces and refedges.
void usereference(const std::vector<XYZ>& pos, const FaceList& faces, ReferenceKind kind, const std::string& file);
// Goes back to the built-in head.
void usebuiltin();

// The files a reference head is read from, never to be written over by an
// output: the one in use (kept or given) and the kept one, where they are.
std::vector<std::string> referencefiles();

// At start, before the first identification: the kept head when there is
// one and it passes every check, else the built-in head. Returns what to tell
// the user when a kept head is there but cannot be used (empty otherwise).
std::string setupreference();
