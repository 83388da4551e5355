// The reference head in use: the positions bv (and nv) that identifying a
// head compares with. They are the built-in head's (the stand-in, or a real
// head compiled in) unless the user has kept their own Poser 4 head, or names
// one for a single run of zembrako-cli.
#pragma once

#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"
#include "mesh/mesh.h"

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

// The file a user's own head is kept in: zembrako/reference-head.obj in
// $XDG_CONFIG_HOME, else in ~/.config; ZEMBRAKO\reference-head.obj in
// %APPDATA% on Windows. Empty when the system names no such place.
std::string keptheadfile();

// At start, before the first identification: the kept head when there is
// one and it passes every check, else the built-in head. Returns what to tell
// the user when a kept head is there but cannot be used (empty otherwise).
std::string setupreference();

// Reads a head file written by keephead and checks it. Returns the problems
// (empty when pos holds the head's Business positions and faces its faces);
// missing is set, with no problem, when there is no such file.
std::vector<std::string> readkepthead(const std::string& file, std::vector<XYZ>& pos, FaceList& faces,
                                      bool& missing);

// Whether a head (maps HP into m) is the Poser 4 man's own: 'b' when its
// positions meet every published fact as they stand, 'n' when they do once
// renumbered from Nude order, else 0. pos gets the Business positions; why the
// failed checks (of the Business reading, then those of the Nude reading that
// differ, each marked).
char realhead(const mesh& m, const int* HP, std::vector<XYZ>& pos, std::vector<std::string>& why);

// Whether the head sits on the built-in head's positions in either order.
bool isbuiltinhead(const mesh& m, const int* HP);

// Keeps a head in the kept file: pos (Business positions, as from realhead),
// and the faces of head group g (-1: every face) of m, whose head is in
// order have, renumbered to Business vertex numbers. Written whole or not at
// all. Returns "" on success, else what went wrong.
std::string keephead(const mesh& m, const int* PH, int g, char have, const std::vector<XYZ>& pos);

// Removes the kept head. Returns "" on success or when none was kept.
std::string forgethead();

// A line saying which head is in use, for zembrako-cli reference.
std::string referenceline();
// The help screen's block about the reference head (lines ended by line feeds).
std::string referencehelp();
