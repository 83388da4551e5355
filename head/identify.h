// Finding the head in a mesh, telling its vertex order, and renumbering it.
// Plain functions over a mesh and the two maps; the read and output
// commands of the window and the command-line companion both use them.
#pragma once

#include <cstdint>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"

struct LoadedHead;  // head/workflow.h
struct Reference;   // head/reference.h

// Index of the first group named exactly "head", or -1 when there is none.
int findhead(const mesh& m);
// Sets the head mark s of every point: 1 for the points used by the faces of
// group g (g == -1: every point), 0 for the others.
void markhead(mesh& m, int g);
// Points that carry the head mark.
int countmarked(const mesh& m);
// Builds HP (HEADSIZE entries) and PH (np entries, -1 off the head) from the
// marks, in point order. The marks must be on exactly HEADSIZE points.
void buildmaps(const mesh& m, int* HP, int* PH);
// Sum over the head of the squared distances between each head vertex's
// position and the reference T (HEADSIZE entries), in double precision. HP
// is as buildmaps made it for m.
double headdist(const mesh& m, const int* HP, const XYZ* T);
// A head is in an order when its headdist to that order's positions is
// below this.
const double sameheaddist = 0.0001;
// Business when the headdist of L's head against ref.bv is below
// sameheaddist, else Nude when against ref.nv, else none.
Order classify(const Reference& ref, const LoadedHead& L);
// Renumbers the head in place: head point k takes the snapshot point
// pp[HP[Tp[PH[k]] - 1]], and every corner on a head point k is pointed at
// HP[Tc[PH[k]] - 1]. pp is a copy of the whole point table; HP and PH are
// as buildmaps made them; Tp and Tc are b2n and n2b, or n2b and b2n.
void reorder(mesh& m, const Point* pp, const int* HP, const int* PH, const int16_t* Tp,
             const int16_t* Tc);
