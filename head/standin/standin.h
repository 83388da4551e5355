// The stand-in generator's parts, which main (standin.cpp) runs in turn:
// the surface (surface.cpp), its exact positions (exact.cpp) and the files
// made from them (samples.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#ifndef M_PI  // not in strict ISO C++ headers (mingw-w64)
#define M_PI 3.14159265358979323846
#endif

#include "head/facts.h"
#include "head/head.h"
#include "head/renumber.h"

// ---- vectors -------------------------------------------------------------

struct V {
    double x, y, z;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double len(V a) { return std::sqrt(dot(a, a)); }
inline V unit(V a) { return a * (1 / len(a)); }
inline V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

inline double sq(V a) { return dot(a, a); }

// Says what went wrong on standard error and ends the generator.
[[noreturn]] void fail(const char* what);

// ---- the published facts (facts.cpp) -------------------------------------

const int64_t XMIN = facts::LO[0], XMAX = facts::HI[0], YMIN = facts::LO[1], YMAX = facts::HI[1],
              ZMIN = facts::LO[2], ZMAX = facts::HI[2];  // micrometres
const int64_t TARGET = facts::ORDERS_APART;

// The published vertexes, pinned where they belong.
struct Pin {
    int number;
    V at;
};
extern const std::vector<Pin> PINS;
// The published position of a Business number.
V pin(int number);

// The moved group (index) of each Business number, -1 for fixed ones.
std::vector<int> groupof();

// ---- the surface (surface.cpp) -------------------------------------------

struct Head {
    std::vector<V> p;                        // Business number - 1
    std::vector<std::vector<int>> faces;     // 0-based Business numbers
    std::vector<int> ring, col;              // of each number
    std::vector<int> mirror;                 // number of the mirror image
};

// What the generator says of its work on standard error.
struct Report {
    std::vector<int> rings;   // vertexes of the top ring, then of each pair's rings
    std::vector<int> strips;  // the pair of each anchored strip
    double pinworst;          // the farthest a published vertex was moved
    double lambda;            // the group spacing's scale
    int clamped;              // coordinates put back inside the ranges
    int tuned[4];             // the swaps tuned, and by how much in y
    int64_t tune[4];
};

// The head's surface, numbered in Business order, with the published
// vertexes pinned.
Head makesurface(Report& rep);

// Neighbours of each vertex along the faces' edges.
std::vector<std::vector<int>> neighbours(const Head& h);

// Whether Business number b lies on the midline (x = 0).
inline bool midline(const Head& h, int b) { return h.mirror[b] == b; }

// ---- exact positions (exact.cpp) -------------------------------------------

struct I3 {
    int64_t x, y, z;
};
inline bool operator<(I3 a, I3 b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}
inline V tov(I3 p) { return {p.x * 1e-6, p.y * 1e-6, p.z * 1e-6}; }

// Makes the head's positions meet every published fact; returns them in
// micrometres.
std::vector<I3> finish(Head& h, Report& rep);

// Members of a moved group more than two edges apart, in pairs: the two
// orders should differ only between near neighbours.
int groupsapart(const Head& h);

// The checker's verdict on positions, as the program reads them.
std::vector<std::string> checkfacts(const std::vector<I3>& u);

// Another head that meets every published fact, for tests that need a
// user's real head the stand-in does not recognise: the stand-in with each
// vertex that no fact ties down moved by up to about a millimetre (0.0004).
// Published vertexes, extremes and the groups the two orders number
// differently stay, so the distance between the orders stays; vertexes on
// x = 0 stay on it and no other reaches it.
std::vector<I3> otherhead(const std::vector<I3>& u);

// ---- the files (samples.cpp) ---------------------------------------------

// The stand-in head (headfile) and the samples in dir, from the positions u
// and the head's faces.
void writesamples(const std::string& headfile, const std::string& dir, const std::vector<I3>& u,
                  const Head& h);
// The other head's files, for the tests, in dir.
void writeotherhead(const std::string& dir, const std::vector<I3>& v, const Head& h);
