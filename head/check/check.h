// Checking a head against the published facts of the Poser 4 Business Man
// head, so that the program can be built with a user's real head: the
// reference positions bv are compiled only from a head that passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/failure.h"
#include "vector/XYZ.h"

// Reads the OBJ file with the program's reader and takes its head: the
// points used by the faces of the first group named "head", or every point
// when no group has that name, in point order. Returns the problems, empty
// when exactly HEADSIZE points were taken into a. faces, when given, gets
// the head's faces (each its corner count, then its corners as indexes
// into a). What the reader itself found wrong goes to said, when given.
std::vector<std::string> takehead(const char* file, std::vector<xyz>& a, std::vector<int32_t>* faces = nullptr,
                                  Failures* said = nullptr);

// Checks HEADSIZE positions as the reader stored them: each coordinate the
// single-precision value of a number with at most six decimals, the
// positions distinct, the published ranges attained exactly, 108 on the
// plane x = 0, the published rows, and the distance between the Business and
// Nude orders. Fills pos with the six-decimal positions. Returns one line per
// failed check, naming the value measured; empty when the head passes.
std::vector<std::string> checkhead(const std::vector<xyz>& a, std::vector<XYZ>& pos);

// The C++ source defining builtinbv as these positions and builtinfaces as
// these faces (as from takehead); from names the head file.
std::string bvsource(const std::vector<XYZ>& pos, const std::vector<int32_t>& faces, const std::string& from);
