// The built-in reference head: the Business head's positions and the
// renumbering between the Business and Nude vertex orders.
#pragma once

#include <cstdint>

#include "vector/XYZ.h"

// Vertexes of the Poser male head.
const int HEADSIZE = 3502;

// Business vertex b (1-based) sits at bv[b - 1] in the reference head in
// use (see head/reference.h); the built-in head's until it is changed.
extern XYZ bv[HEADSIZE];
// The built-in head: the stand-in, or a real head compiled in.
extern const XYZ builtinbv[HEADSIZE];
// Business vertex b is Nude vertex b2n[b - 1]; Nude vertex n is Business
// vertex n2b[n - 1]. Both 1-based.
extern const int16_t b2n[HEADSIZE];
extern const int16_t n2b[HEADSIZE];
// Nude vertex n sits at nv[n - 1]; filled by makenv, fixed storage.
extern XYZ nv[HEADSIZE];

// Builds nv from bv and n2b; called when the main window is created.
void makenv();

// Widens a float position to doubles, exactly.
inline XYZ xyzzy(xyz a) { return XYZ{a.x, a.y, a.z}; }
