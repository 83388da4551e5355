// A reference head: the positions that identifying a head compares with, in
// both orders, and its faces and edges. The programs make one at start (the
// built-in head, the stand-in or a real head compiled in, unless the user has
// kept their own Poser 4 head, see kepthead.h, or names one for a single run
// of zembrako-cli) and pass it to everything that compares a head or a morph
// with it.
#pragma once

#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"
#include "head/order.h"

enum ReferenceKind { refBuiltin, refKept, refGiven };

struct Reference {
    std::vector<XYZ> bv;  // HEADSIZE entries: Business vertex b sits at bv[b - 1]
    std::vector<XYZ> nv;  // HEADSIZE entries: Nude vertex n sits at nv[n - 1]
    FaceList faces;       // Business numbering; every face of two corners or more, each a head index
    RefEdges edges;       // derived from faces
    ReferenceKind kind = refBuiltin;
    std::string file;     // the kept or given head's file; empty for the built-in

    // The positions in order: nv for Nude, bv for any other.
    const XYZ* in(Order o) const { return o == Order::nude ? nv.data() : bv.data(); }
};

// Nonzero when the built-in head is a real head compiled in, zero when it is
// the stand-in.
extern const int builtinreal;

// The reference with pos (HEADSIZE Business positions) and faces (Business
// numbering; faces it cannot hold are left out, see headonlyfaces): nv
// derived from bv, the edges from the faces.
Reference makereference(const std::vector<XYZ>& pos, const FaceList& faces, ReferenceKind kind,
                        const std::string& file);
// The built-in head.
Reference builtinreference();

// The files a reference head is read from, never to be written over by an
// output: ref's own (kept or given) and the kept one, where they are.
std::vector<std::string> referencefiles(const Reference& ref);

// The reference a program starts with: the kept head when there is one and
// it passes every check, else the built-in head. trouble gets what to tell
// the user when a kept head is there but cannot be used (empty otherwise).
Reference startreference(std::string& trouble);
