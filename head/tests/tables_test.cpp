// The compiled tables and the built-in head made a reference: the
// renumbering, bv, nv and their published facts. These hold for the stand-in
// and for a real head alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "head/facts.h"
#include "head/head.h"
#include "head/reference.h"
#include "mesh/mesh.h"

namespace {

// The cycles of b2n that move something, each from its smallest number, in
// the order b, b2n(b), b2n(b2n(b)), ...
std::vector<std::vector<int>> cycles() {
    std::vector<std::vector<int>> out;
    // One entry more than HEADSIZE, because it is indexed by vertex numbers from 1.
    std::vector<bool> seen(HEADSIZE + 1, false);
    for (int b = 1; b <= HEADSIZE; b++) {
        if (seen[b] || b2n[b - 1] == b) continue;
        std::vector<int> c;
        // As b2n is a permutation, the walk can only close at b. From 514 it gives {514, 516,
        // 515}, since b2n sends 514 to 516, 516 to 515 and 515 to 514.
        for (int k = b; !seen[k]; k = b2n[k - 1]) seen[k] = true, c.push_back(k);
        out.push_back(c);
    }
    return out;
}

// Exact comparison is right here, because nv must hold copies of the positions in bv, not computed
// values.
bool same(XYZ a, XYZ b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Eight significant digits, so that a sum can be compared with a published figure without its last
// bits mattering.
std::string text(double v) {
    char buf[32];
    snprintf(buf, sizeof buf, "%.8g", v);
    return buf;
}

// The positions of the head (all of the file's points) and its faces, as the
// file numbers them.
struct HeadFile {
    std::vector<XYZ> v;
    std::vector<std::vector<int>> faces;  // 0-based
};
HeadFile readhead(const std::string& file) {
    HeadFile h;
    OwnedMesh m;
    Failures said;
    EXPECT_TRUE(m.readOBJ(file.c_str(), said)) << file;
    for (int k = 0; k < m.np; k++) h.v.push_back(xyzzy(m.point[k].a));
    for (int f = 0; f < m.nf; f++) {
        std::vector<int> c;
        for (int k = 0; k < m.fac[f].n; k++) c.push_back(int(m.fac[f].q[k].p - 1));
        h.faces.push_back(c);
    }
    return h;
}

const XYZ& at(const std::vector<XYZ>& v, int k) { return v[size_t(k)]; }

TEST(Renumbering, IsAPermutationAndItsInverse) {
    std::vector<int> b(b2n, b2n + HEADSIZE), n(n2b, n2b + HEADSIZE);
    std::sort(b.begin(), b.end());
    std::sort(n.begin(), n.end());
    for (int k = 0; k < HEADSIZE; k++) {
        // Sorted, a permutation is exactly 1 to HEADSIZE; a number missing or used twice would
        // shift an entry.
        ASSERT_EQ(b[k], k + 1);
        ASSERT_EQ(n[k], k + 1);
        // Each table must undo the other, whichever is applied first.
        ASSERT_EQ(n2b[b2n[k] - 1], k + 1);
        ASSERT_EQ(b2n[n2b[k] - 1], k + 1);
    }
}

TEST(Renumbering, MovesOnlyTheListedSwapsAndRotations) {
    int fixed = 0, first = 0, last = 0, far = 0;
    for (int b = 1; b <= HEADSIZE; b++) {
        if (b2n[b - 1] == b) {
            fixed++;
            continue;
        }
        if (!first) first = b;
        last = b;
        far = std::max(far, std::abs(b2n[b - 1] - b));
    }
    EXPECT_EQ(fixed, 3113);
    EXPECT_EQ(first, 120);
    EXPECT_EQ(last, 3411);
    EXPECT_EQ(far, 3);
    EXPECT_EQ(b2n[0], 1);
    EXPECT_EQ(b2n[HEADSIZE - 1], HEADSIZE);

    // 180 swaps of two neighbouring numbers, 7 rotations of three consecutive
    // numbers and 2 of four
    int swaps = 0, threes = 0, fours = 0;
    for (const std::vector<int>& c : cycles()) {
        int lo = *std::min_element(c.begin(), c.end()), hi = *std::max_element(c.begin(), c.end());
        EXPECT_EQ(hi - lo + 1, int(c.size())) << "the cycle from " << c[0] << " is not of consecutive numbers";
        swaps += c.size() == 2, threes += c.size() == 3, fours += c.size() == 4;
        EXPECT_LE(c.size(), 4u) << c[0];
    }
    EXPECT_EQ(swaps, 180);
    EXPECT_EQ(threes, 7);
    EXPECT_EQ(fours, 2);
    EXPECT_EQ(2 * swaps + 3 * threes + 4 * fours, HEADSIZE - fixed);
}

TEST(BuiltinReference, TellingRows) {
    const Reference ref = builtinreference();
    struct Row {
        int number;
        XYZ b;
        int b2n, n2b;
        XYZ n;
    } rows[] = {
        {1, {-0.020263, 0.704144, 0.032351}, 1, 1, {-0.020263, 0.704144, 0.032351}},
        {120, {0, 0.670083, 0.023926}, 121, 121, {-0.002013, 0.670083, 0.023926}},
        {121, {-0.002013, 0.670083, 0.023926}, 120, 120, {0, 0.670083, 0.023926}},
        {514, {-0.000754, 0.678742, 0.038516}, 516, 515, {0, 0.678744, 0.038291}},
        {515, {0, 0.678744, 0.038291}, 514, 516, {0, 0.678578, 0.037572}},
        {516, {0, 0.678578, 0.037572}, 515, 514, {-0.000754, 0.678742, 0.038516}},
        {1754, {-0.02299, 0.662758, -0.013855}, 1755, 1757, {-0.023175, 0.663672, -0.016423}},
        {1755, {-0.02296, 0.669718, -0.013784}, 1756, 1754, {-0.02299, 0.662758, -0.013855}},
        {1756, {-0.022777, 0.670219, -0.015493}, 1757, 1755, {-0.02296, 0.669718, -0.013784}},
        {1757, {-0.023175, 0.663672, -0.016423}, 1754, 1756, {-0.022777, 0.670219, -0.015493}},
        {1973, {0, 0.65377, 0.014186}, 1973, 1973, {0, 0.65377, 0.014186}},
        {2097, {0, 0.752517, -0.000101}, 2097, 2097, {0, 0.752517, -0.000101}},
        {3502, {0.029812, 0.686433, -0.00104}, 3502, 3502, {0.029812, 0.686433, -0.00104}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        EXPECT_TRUE(same(at(ref.bv, r.number - 1), r.b));
        EXPECT_EQ(b2n[r.number - 1], r.b2n);
        EXPECT_EQ(n2b[r.number - 1], r.n2b);
        EXPECT_TRUE(same(at(ref.nv, r.number - 1), r.n));
    }
}

// The two orders hold the same positions: the Nude ones are the Business
// ones in another order, a round trip through both tables comes back to
// each vertex, and the orders lie as far apart as published.
TEST(BuiltinReference, TheOrdersArePermutationsOfOnePositionSet) {
    const Reference ref = builtinreference();
    ASSERT_EQ(ref.bv.size(), size_t(HEADSIZE));
    ASSERT_EQ(ref.nv.size(), size_t(HEADSIZE));
    auto key = [](const XYZ& p) { return std::vector<double>{p.x, p.y, p.z}; };
    std::multiset<std::vector<double>> b, n;
    for (int k = 0; k < HEADSIZE; k++) b.insert(key(at(ref.bv, k))), n.insert(key(at(ref.nv, k)));
    EXPECT_TRUE(b == n);
    for (int k = 0; k < HEADSIZE; k++) {
        ASSERT_EQ(n2b[b2n[k] - 1], k + 1) << k;
        // Business vertex k + 1 is where the Nude order puts its number
        ASSERT_TRUE(same(at(ref.nv, b2n[k] - 1), at(ref.bv, k))) << k;
    }
    double w = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        const XYZ &p = at(ref.bv, k), &q = at(ref.nv, k);
        w += (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
    }
    EXPECT_EQ(text(w), facts::ORDERS_APART_TEXT);
}

// The head in each order, as the samples hold it: each file's positions are
// that order's reference positions, and each face of one names the same
// positions as the same face of the other.
TEST(BuiltinReference, EachOrdersFacesNameTheSamePositions) {
    const Reference ref = builtinreference();
    HeadFile B = readhead(SAMPLES_DIR "/business-head.obj"), N = readhead(SAMPLES_DIR "/nude-head.obj");
    ASSERT_EQ(B.v.size(), size_t(HEADSIZE));
    ASSERT_EQ(N.v.size(), size_t(HEADSIZE));
    for (int k = 0; k < HEADSIZE; k++) {
        const XYZ &b = at(ref.bv, k), &n = at(ref.nv, k);
        ASSERT_TRUE(same(at(B.v, k), xyzzy(xyz(b.x, b.y, b.z)))) << k;
        ASSERT_TRUE(same(at(N.v, k), xyzzy(xyz(n.x, n.y, n.z)))) << k;
    }
    ASSERT_EQ(B.faces.size(), N.faces.size());
    ASSERT_GT(B.faces.size(), 0u);
    int differ = 0;
    for (size_t f = 0; f < B.faces.size(); f++) {
        ASSERT_EQ(B.faces[f].size(), N.faces[f].size()) << f;
        for (size_t c = 0; c < B.faces[f].size(); c++) {
            ASSERT_TRUE(same(at(B.v, B.faces[f][c]), at(N.v, N.faces[f][c]))) << "face " << f;
            differ += B.faces[f][c] != N.faces[f][c];
        }
    }
    EXPECT_GT(differ, 0);  // the numbers differ where the orders do
}

// The built-in head meets every published fact (head/facts.h).
TEST(BuiltinReference, MeetsThePublishedFacts) {
    const Reference ref = builtinreference();
    for (const facts::Row& r : facts::ROWS) {
        const XYZ& p = at(ref.bv, r.number - 1);
        EXPECT_EQ(std::llround(p.x * 1e6), r.p[0]) << r.number;
        EXPECT_EQ(std::llround(p.y * 1e6), r.p[1]) << r.number;
        EXPECT_EQ(std::llround(p.z * 1e6), r.p[2]) << r.number;
    }
    for (int i = 0; i < 3; i++) {
        double lo = 1, hi = -1;
        for (const XYZ& p : ref.bv) {
            double c = i == 0 ? p.x : i == 1 ? p.y : p.z;
            lo = std::min(lo, c), hi = std::max(hi, c);
        }
        EXPECT_EQ(std::llround(lo * 1e6), facts::LO[i]) << i;
        EXPECT_EQ(std::llround(hi * 1e6), facts::HI[i]) << i;
    }
    int onplane = 0;
    for (const XYZ& p : ref.bv) onplane += p.x == 0;
    EXPECT_EQ(onplane, facts::ONPLANE);
}

TEST(BuiltinReference, PositionsAreDistinctWithSixDecimals) {
    const Reference ref = builtinreference();
    std::set<std::vector<double>> seen;
    for (int k = 0; k < HEADSIZE; k++) {
        const XYZ p = at(ref.bv, k);
        for (double c : {p.x, p.y, p.z}) EXPECT_EQ(std::round(c * 1e6) / 1e6, c) << "vertex " << k + 1;
        EXPECT_TRUE(seen.insert({p.x, p.y, p.z}).second) << "vertex " << k + 1 << " repeats";
    }
}

// What the window shows along each axis: the extents of the projected head.
TEST(BuiltinReference, ProjectionsHaveThePublishedExtents) {
    const Reference ref = builtinreference();
    struct View {
        char axis;
        double XYZ::*h, XYZ::*v;
        double h0, h1, v0, v1;
    } views[] = {
        {'x', &XYZ::z, &XYZ::y, -0.041811, 0.049581, 0.65377, 0.752517},
        {'y', &XYZ::x, &XYZ::z, -0.03856, 0.03856, -0.041811, 0.049581},
        {'z', &XYZ::x, &XYZ::y, -0.03856, 0.03856, 0.65377, 0.752517},
    };
    for (const View& w : views) {
        SCOPED_TRACE(w.axis);
        double h0 = 1, h1 = -1, v0 = 1, v1 = -1;
        for (const XYZ& p : ref.bv) {
            h0 = std::min(h0, p.*w.h), h1 = std::max(h1, p.*w.h);
            v0 = std::min(v0, p.*w.v), v1 = std::max(v1, p.*w.v);
        }
        EXPECT_EQ(h0, w.h0);
        EXPECT_EQ(h1, w.h1);
        EXPECT_EQ(v0, w.v0);
        EXPECT_EQ(v1, w.v1);
    }
}

}  // namespace
