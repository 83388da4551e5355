// Where a head lies against the reference: the uniform scale, the turn (a
// rotation, possibly with a mirror) and the offset that carry the reference
// head, in the head's own order, onto the vertexes of the head that the
// sculpt did not move; what remains once they are undone is the head's
// sculpt. Other modelling programs export at another scale, turned (Y up
// against Z up), mirrored or moved, and Poser then loads the head in the
// wrong place.
#pragma once

#include <string>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"

struct LoadedHead;  // head/workflow.h
struct Reference;   // head/reference.h

// head ~ scale * turn * reference + offset, in the head's own units and axes.
struct Placement {
    double scale = 1;                                   // > 0
    double turn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // orthogonal; determinant -1 when mirrored
    XYZ offset{0, 0, 0};
    bool scaled = false, turned = false, moved = false;  // the parts that matter (the others are as above)
    double before = 0;  // sum of squared distances to the reference, as the head lies
    double after = 0;   // the same once the placement is undone (the sculpt), in the reference's units
    // The least-squares fit over every vertex with every part free, whether
    // or not its parts matter.
    double fitscale = 1;
    double fitturn[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    XYZ fitoffset{0, 0, 0};
    double fitafter = 0;  // what remains after it, in the reference's units
};

// True when any part of p matters: the head is placed wrong.
inline bool misplaced(const Placement& p) { return p.scaled || p.turned || p.moved; }

// Fits ref in order (Business or Nude) onto L's head. The parts that matter
// are chosen by least squares over every vertex: the fewest whose fit leaves
// at most four times what the full fit leaves, or no more than the
// identifying threshold beyond it (in the reference's units): so a head is
// placed wrong only when undoing its placement removes at least three
// quarters of its distance from the reference, and neither a sculpt alone
// nor a real head's own difference from a stand-in reference is a
// placement, while a gross placement is. A turn within a degree of a
// quarter-turn one is taken as exactly that one. Those parts are then
// refitted on the vertexes that lie on the fitted reference until they are
// the same ones, so that a sculpt of less than half the head does not pull
// them and the unmoved vertexes, put back, lie on the reference to the
// file's precision. A head too flat to fit (all in a plane) is not placed.
Placement placehead(const Reference& ref, const LoadedHead& L, Order order);

// Where a head in neither order lies: the order (Business or Nude) whose
// reference, placed by placehead, leaves less than the identifying threshold
// of the head, the nearer of the two, with that placement; none when neither
// does. Said as "the Business head " and placementwords.
struct Likeness {
    Order order = Order::none;
    Placement placed;
};
Likeness lookslike(const Reference& ref, const LoadedHead& L);

// The turn in words: "" for none; "mirrored in x", "Y and Z swapped",
// "turned 90 degrees about z" (right-handed, looking down the axis), up to
// two such steps in the order they were done ("mirrored in x and turned 90
// degrees about z"); any other turn as "turned A degrees about (X, Y, Z)",
// after "mirrored in x and " when it mirrors.
std::string turnwords(const double R[3][3]);

// The parts of p that matter as one phrase after "This head is ": "100 times
// the Poser head's size, moved by (0, 3.81, 0) and turned: Y and Z swapped".
std::string placementwords(const Placement& p);

// Maps x to the inverse of p's placement: (turn^T (x - offset)) / scale.
XYZ unplace(const Placement& p, XYZ x);
// The same for a direction (a normal): turn^T d.
XYZ unturn(const Placement& p, XYZ d);
