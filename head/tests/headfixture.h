// Test fixtures built from the reference head: OBJ texts of models and heads
// in either order, in a temporary folder of the test program.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "head/head.h"
#include "head/order.h"
#include "head/reference.h"
#include "mesh/mesh.h"

namespace headfix {

// The built-in head as a reference, made once for the test program.
const Reference& builtin();

// A lower-case temporary folder for this test program, made once.
const std::string& dir();
std::string path(const std::string& name);
std::string slurp(const std::string& file);
void spit(const std::string& file, const std::string& text);
bool exists(const std::string& file);
// The name as the program shows it: ASCII capitals lowered.
std::string lower(std::string s);

// OBJ text in the form the writer gives: "%6g" numbers, CR LF line ends,
// one "g" line per group and one "usemtl default" before the first face.
struct Obj {
    std::vector<xyz> v;
    struct Group {
        std::string name;
        std::vector<std::vector<int>> faces;  // 1-based vertex numbers
    };
    std::vector<Group> groups;
    std::string text() const;
};

// Head faces over Business vertex numbers: triangles that use all 3502.
std::vector<std::array<int, 3>> headfaces();

// A model: `before` other points, the built-in head in the given order
// (Business: head slot h holds bv[h]; Nude: nv[h], faces renumbered through b2n), `after`
// other points; group "head" with the head faces, group "body" with faces
// over the other points and one face on Business vertexes 120 and 121.
// shift moves every head vertex along x.
Obj modelObj(Order order, int before, int after, double shift = 0);
// The head alone, 3502 points in Business order, in one group named g.
Obj headonly(const std::string& g);

// Points the folder for settings (XDG_CONFIG_HOME, and APPDATA on Windows)
// at an empty folder of its own.
void freshsettings();

}  // namespace headfix
