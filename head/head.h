// The built-in head's positions and the renumbering between the Business and
// Nude vertex orders. The reference head in use is a value (head/reference.h).
#pragma once

#include <cstdint>

#include "vector/XYZ.h"

// Vertexes of the Poser male head.
const int HEADSIZE = 3502;

// The built-in head's Business positions: the stand-in, or a real head
// compiled in.
extern const XYZ builtinbv[HEADSIZE];
// Business vertex b is Nude vertex b2n[b - 1]; Nude vertex n is Business
// vertex n2b[n - 1]. Both 1-based.
extern const int16_t b2n[HEADSIZE];
extern const int16_t n2b[HEADSIZE];

// Widens a float position to doubles, exactly.
inline XYZ xyzzy(xyz a) { return XYZ{a.x, a.y, a.z}; }
