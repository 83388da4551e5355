// The reference head's faces, and what they tell: the edges of a head's own
// faces fit the reference's in the order the head was made in, however far
// a morph has moved its vertexes.
#pragma once

#include <cstdint>
#include <vector>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"

struct LoadedHead;  // head/workflow.h
struct Reference;   // head/reference.h

// Faces as one flat list: each face's corner count, then its corners (head
// indexes, 0-based).
using FaceList = std::vector<int32_t>;

// The built-in head's faces in Business numbering (written by headcheck
// beside builtinbv), builtinfacelen entries.
extern const int32_t builtinfaces[];
extern const int builtinfacelen;

// A reference head's edges and neighbours, derived from its faces, in
// Business numbering.
struct RefEdges {
    std::vector<uint32_t> keys;           // each edge once, as a * HEADSIZE + b with a < b, sorted
    std::vector<int32_t> first;           // HEADSIZE + 1 entries: vertex v's neighbours are
    std::vector<int32_t> nbr;             //   nbr[first[v]] .. nbr[first[v + 1] - 1]
};

// The faces of f that a reference can hold: those of two corners or more,
// every corner in 0..HEADSIZE-1; the others are left out.
FaceList headonlyfaces(const FaceList& f);
// The edges and neighbours of faces f (as headonlyfaces leaves them).
RefEdges edgesoffaces(const FaceList& f);

// The faces of L's head group (every face when the whole object is the head)
// whose corners are all on the head, in Business numbering when the head is
// in order have (Business or Nude), else as they stand (have none).
FaceList headfaces(const LoadedHead& L, Order have);

// How a head's faces fit the reference's: of the distinct edges of L's head
// faces (corners off the head ignored), those that are edges of ref in
// Business numbering, and in Nude numbering.
struct FaceFit {
    int edges = 0;
    int business = 0, nude = 0;
};
FaceFit facefit(const Reference& ref, const LoadedHead& L);

// Business or Nude when the head's edges are nearly all the reference's in that
// order and clearly more so than in the other; none otherwise (a head remeshed,
// renumbered some other way, or a reference without faces).
Order faceorder(const FaceFit& fit);

// Builds ref into the empty mesh m: its HEADSIZE positions in Business order
// and its faces, in one group. Returns 0 after the memory warning when an
// array cannot grow.
int referencemesh(const Reference& ref, mesh& m);
