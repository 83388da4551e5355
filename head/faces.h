// The reference head's faces, and what they tell: the edges of a head's own
// faces fit the reference's in the order the head was made in, however far
// a morph has moved its vertexes.
#pragma once

#include <cstdint>
#include <vector>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"

// Faces as one flat list: each face's corner count, then its corners (head
// indexes, 0-based).
using FaceList = std::vector<int32_t>;

// The built-in head's faces in Business numbering (written by headcheck
// beside builtinbv), builtinfacelen entries.
extern const int32_t builtinfaces[];
extern const int builtinfacelen;

// The faces of the reference head in use, in Business numbering; set by
// usereference and usebuiltin through usefaces, so that every face has at
// least two corners and every corner is a head index.
extern FaceList reffaces;

// The reference's edges and neighbours, derived from reffaces, in Business
// numbering.
struct RefEdges {
    std::vector<uint32_t> keys;           // each edge once, as a * HEADSIZE + b with a < b, sorted
    std::vector<int32_t> first;           // HEADSIZE + 1 entries: vertex v's neighbours are
    std::vector<int32_t> nbr;             //   nbr[first[v]] .. nbr[first[v + 1] - 1]
};
extern RefEdges refedges;

// Makes f the reference's faces and derives refedges. Faces with a corner
// outside 0..HEADSIZE-1, or of fewer than two corners, are left out.
void usefaces(const FaceList& f);

// The faces of group g of m (-1: every face) whose corners are all on the
// head (PH), in Business numbering when the head is in order have (Business or
// Nude), else as they stand (have none).
FaceList headfaces(const mesh& m, const int* PH, int g, Order have);

// How a head's faces fit the reference's: of the distinct edges of its faces
// (group g, -1 every face; corners off the head ignored), those that are
// edges of the reference in Business numbering, and in Nude numbering.
struct FaceFit {
    int edges = 0;
    int business = 0, nude = 0;
};
FaceFit facefit(const mesh& m, const int* PH, int g);

// Business or Nude when the head's edges are nearly all the reference's in that
// order and clearly more so than in the other; none otherwise (a head remeshed,
// renumbered some other way, or a reference without faces).
Order faceorder(const FaceFit& fit);

// Builds the reference head in use into the empty mesh m: its HEADSIZE
// positions in Business order and its faces, in one group. Returns 0 after
// the memory warning when an array cannot grow.
int referencemesh(mesh& m);
