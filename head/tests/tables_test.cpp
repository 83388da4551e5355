// The compiled reference tables: the renumbering, bv, nv and their
// published facts. These hold for the stand-in and for a real head alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "head/head.h"
#include "head/renumber.h"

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

// The sum of squared distances between the two tables, without a root.
double distance() {
    double w = 0;
    for (int k = 0; k < HEADSIZE; k++)
        w += (nv[k].x - bv[k].x) * (nv[k].x - bv[k].x) + (nv[k].y - bv[k].y) * (nv[k].y - bv[k].y) +
             (nv[k].z - bv[k].z) * (nv[k].z - bv[k].z);
    return w;
}

// The tests that read nv use this fixture so that makenv has run first. The Renumbering tests read
// only b2n and n2b and do without it.
class Reference : public ::testing::Test {
protected:
    static void SetUpTestSuite() { makenv(); }
};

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
        // The farthest that a vertex's number shifts.
        far = std::max(far, std::abs(b2n[b - 1] - b));
    }
    // 3502 vertexes less the 389 in swaps and rotations.
    EXPECT_EQ(fixed, 3113);
    EXPECT_EQ(first, 120);
    EXPECT_EQ(last, 3411);
    EXPECT_EQ(far, 3);
    EXPECT_EQ(b2n[0], 1);
    EXPECT_EQ(b2n[HEADSIZE - 1], HEADSIZE);

    std::vector<int> swaps;
    std::vector<std::vector<int>> rotations;
    for (const std::vector<int>& c : cycles()) {
        if (c.size() == 2) {
            // A swap exchanges neighbouring numbers, so its first number alone describes it in
            // SWAPS.
            EXPECT_EQ(c[1], c[0] + 1);
            swaps.push_back(c[0]);
        } else {
            rotations.push_back(c);
        }
    }
    // Compares order as well as content: cycles() gives the swaps by rising first number, and
    // SWAPS must list them so.
    EXPECT_EQ(swaps, std::vector<int>(SWAPS, SWAPS + NSWAPS));
    ASSERT_EQ(rotations.size(), 9u);
    int threes = 0;
    for (int i = 0; i < NROTATIONS; i++) {
        // A rotation's row has four places; 0 in the last marks a rotation of three.
        std::vector<int> want(ROTATIONS[i], ROTATIONS[i] + (ROTATIONS[i][3] ? 4 : 3));
        EXPECT_EQ(rotations[i], want);
        int lo = *std::min_element(want.begin(), want.end());
        // Members are distinct, so staying within size() of the lowest makes them consecutive:
        // {514, 516, 515} fills 514 to 516.
        for (size_t j = 0; j < want.size(); j++) EXPECT_LT(want[j] - lo, int(want.size()));
        threes += want.size() == 3;
    }
    EXPECT_EQ(threes, 7);
}

TEST_F(Reference, TellingRows) {
    // For one vertex number: its Business position, the number it gets in Nude order, the Business
    // number whose position it takes there, and that position. Row 514 has n2b 515, so its n
    // equals the b of row 515.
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
        EXPECT_TRUE(same(bv[r.number - 1], r.b));
        EXPECT_EQ(b2n[r.number - 1], r.b2n);
        EXPECT_EQ(n2b[r.number - 1], r.n2b);
        EXPECT_TRUE(same(nv[r.number - 1], r.n));
    }
}

TEST_F(Reference, NudePositionsComeFromBusinessOnes) {
    EXPECT_TRUE(same(nv[0], bv[0]));
    EXPECT_TRUE(same(nv[119], XYZ{-0.002013, 0.670083, 0.023926}));
    EXPECT_TRUE(same(nv[120], XYZ{0, 0.670083, 0.023926}));
    // The rotation of 514, 515 and 516 catches a mix-up of b2n and n2b, which a swap can't show
    // because it is its own inverse.
    EXPECT_TRUE(same(nv[513], bv[514]));
    EXPECT_TRUE(same(nv[514], bv[515]));
    EXPECT_TRUE(same(nv[515], bv[513]));
    for (int k = 0; k < HEADSIZE; k++) {
        // The rule that defines nv, checked for the whole table: entry k takes the Business
        // position numbered n2b[k].
        EXPECT_TRUE(same(nv[k], bv[n2b[k] - 1])) << k;
        if (b2n[k] == k + 1) {
            EXPECT_TRUE(same(nv[k], bv[k])) << k;
        }
        EXPECT_EQ(n2b[b2n[k] - 1], k + 1);
    }
    EXPECT_EQ(text(distance()), "0.0033358288");
    makenv();  // building again changes nothing
    // Vertex 121 is in a swap, so renumbering nv a second time in place would bring back its
    // Business position and fail here.
    EXPECT_TRUE(same(nv[120], XYZ{0, 0.670083, 0.023926}));
}

TEST_F(Reference, PositionsMeetThePublishedFacts) {
    std::set<std::vector<double>> seen;
    int onplane = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        const XYZ p = bv[k];
        // Rounding to six decimals must give back the very same double, so no coordinate carries
        // more digits than that.
        for (double c : {p.x, p.y, p.z}) EXPECT_EQ(std::round(c * 1e6) / 1e6, c) << "vertex " << k + 1;
        // insert tells in second whether the position was new. Two vertexes at one place could not
        // be told apart by position.
        EXPECT_TRUE(seen.insert({p.x, p.y, p.z}).second) << "vertex " << k + 1 << " repeats";
        onplane += p.x == 0;
    }
    EXPECT_EQ(onplane, 108);
}

// What the window shows along each axis: the extents of the projected head.
TEST_F(Reference, ProjectionsHaveThePublishedExtents) {
    struct View {
        char axis;
        // Pointers to members pick the coordinates drawn across and up, so one loop serves all
        // three views; looking along x shows z across and y up.
        double XYZ::*h, XYZ::*v;
        double h0, h1, v0, v1;
    } views[] = {
        {'x', &XYZ::z, &XYZ::y, -0.041811, 0.049581, 0.65377, 0.752517},
        {'y', &XYZ::x, &XYZ::z, -0.03856, 0.03856, -0.041811, 0.049581},
        {'z', &XYZ::x, &XYZ::y, -0.03856, 0.03856, 0.65377, 0.752517},
    };
    for (const View& w : views) {
        SCOPED_TRACE(w.axis);
        // The ranges start inside out, so the first vertex sets both ends. This holds because the
        // head's coordinates lie between -1 and 1.
        double h0 = 1, h1 = -1, v0 = 1, v1 = -1;
        for (int k = 0; k < HEADSIZE; k++) {
            h0 = std::min(h0, bv[k].*w.h), h1 = std::max(h1, bv[k].*w.h);
            v0 = std::min(v0, bv[k].*w.v), v1 = std::max(v1, bv[k].*w.v);
        }
        // min and max hand back a stored coordinate unchanged, so the ends can be compared
        // exactly.
        EXPECT_EQ(h0, w.h0);
        EXPECT_EQ(h1, w.h1);
        EXPECT_EQ(v0, w.v0);
        EXPECT_EQ(v1, w.v1);
    }
}

}  // namespace
