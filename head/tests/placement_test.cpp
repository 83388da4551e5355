// Where a head lies against the reference: the placements other modelling
// programs give a head, found, said in words and undone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "head/placement.h"
#include "head/tests/headfixture.h"
#include "head/workflow.h"

using namespace headfix;

namespace {

struct Move {
    double s;
    double R[3][3];
    XYZ t;
};

const Move none{1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
// 10 cm in Poser's units (a Poser unit is 262.128 cm)
const double cm10 = 0.0381;

xyz turned(const Move& mv, xyz p) {
    XYZ a = xyzzy(p);
    return xyz(mv.R[0][0] * a.x + mv.R[0][1] * a.y + mv.R[0][2] * a.z, mv.R[1][0] * a.x + mv.R[1][1] * a.y + mv.R[1][2] * a.z,
               mv.R[2][0] * a.x + mv.R[2][1] * a.y + mv.R[2][2] * a.z);
}

// point = s R point + t for every point of the mesh, normal = R normal.
void apply(mesh& m, const Move& mv) {
    for (int k = 0; k < m.np; k++) {
        xyz r = turned(mv, m.point[k].a);
        m.point[k].a = xyz(mv.s * r.x + mv.t.x, mv.s * r.y + mv.t.y, mv.s * r.z + mv.t.z);
    }
    for (int k = 0; k < m.nd; k++) m.d[k] = turned(mv, m.d[k]);
}

void load(LoadedHead& L, const std::string& file) {
    ASSERT_EQ(loadhead(builtin(), L, file.c_str(), true), headFound) << file;
}

// The head's distance to the reference once every point is mapped back.
double undone(const LoadedHead& L, const Placement& p, Order order) {
    double w = 0;
    const XYZ* T = order == Order::nude ? builtin().nv.data() : builtin().bv.data();
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ a = unplace(p, xyzzy(L.m.point[L.HP[size_t(h)]].a));
        w += (a.x - T[h].x) * (a.x - T[h].x) + (a.y - T[h].y) * (a.y - T[h].y) + (a.z - T[h].z) * (a.z - T[h].z);
    }
    return w;
}

}  // namespace

TEST(Placement, FoundSaidAndUndoneInEitherOrderSculptedOrNot) {
    struct Case {
        Move mv;
        const char* words;
    } cases[] = {
        {{100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, "100 times the Poser head's size"},
        {{0.01, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, "0.01 times the Poser head's size"},
        {{2.54, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, "2.54 times the Poser head's size"},
        {{1, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 0, 0}}, "turned: Y and Z swapped"},
        {{1, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, "mirrored in x"},
        {{1, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, 0}}, "turned 90 degrees about z"},
        {{1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, cm10}}, "moved by (0, 0, 0.0381)"},
        {{100, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 0, 0}}, "100 times the Poser head's size and turned: Y and Z swapped"},
        // Y up made Z up: a quarter turn about x
        {{100, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {0, 100 * cm10, 0}},
         "100 times the Poser head's size, moved by (0, 3.81, 0) and turned 90 degrees about x"},
        {{2.54, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {cm10, 0, 0}},
         "2.54 times the Poser head's size, moved by (0.0381, 0, 0) and mirrored in x"},
        {{0.01, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 0, -0.01 * cm10}},
         "0.01 times the Poser head's size, moved by (0, 0, -0.000381) and turned: X and Y swapped"},
        {{1, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {cm10, cm10, 0}},
         "moved by (0.0381, 0.0381, 0) and turned -90 degrees about z"},
        // small ones, that a move or a turn about the origin would half undo
        {{1.001, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, "1.001 times the Poser head's size"},
        {{1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {cm10 / 100, 0, 0}}, "moved by (0.000381, 0, 0)"},
    };
    // The heads alone and the morph targets, whose puffed cheek is the sculpt.
    const char* const heads[][2] = {{"business-head.obj", "b"}, {"nude-head.obj", "n"},
                                    {"business-morph.obj", "b"}, {"nude-morph.obj", "n"}};
    for (const auto& hd : heads) {
        Order order = hd[1][0] == 'n' ? Order::nude : Order::business;
        bool sculpted = std::string(hd[0]).find("morph") != std::string::npos;
        LoadedHead O;
        load(O, std::string(SAMPLES_DIR) + "/" + hd[0]);
        double own = headdist(O.m, O.HP.data(), order == Order::nude ? builtin().nv.data() : builtin().bv.data());
        // unplaced, nothing is said
        Placement p0 = placehead(builtin(), O, order);
        EXPECT_FALSE(misplaced(p0)) << hd[0] << ": " << placementwords(p0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hd[0]) + ": " + c.words);
            LoadedHead L;
            load(L, std::string(SAMPLES_DIR) + "/" + hd[0]);
            apply(L.m, c.mv);
            Placement p = placehead(builtin(), L, order);
            EXPECT_EQ(p.scaled, c.mv.s != 1);
            EXPECT_EQ(p.moved, c.mv.t.x != 0 || c.mv.t.y != 0 || c.mv.t.z != 0);
            EXPECT_EQ(turnwords(p.turn), turnwords(c.mv.R));
            EXPECT_NEAR(p.scale, c.mv.s, 0.002 * c.mv.s);
            // the sculpt moves the fit by a little of the head's size (0.1)
            EXPECT_NEAR(p.offset.x, c.mv.t.x, 0.001 * c.mv.s);
            EXPECT_NEAR(p.offset.y, c.mv.t.y, 0.001 * c.mv.s);
            EXPECT_NEAR(p.offset.z, c.mv.t.z, 0.001 * c.mv.s);
            if (!sculpted) {
                EXPECT_EQ(placementwords(p), c.words);
            }
            // undone, the head is back within its own sculpt of the reference
            double back = undone(L, p, order);
            EXPECT_NEAR(back, p.after, 1e-9 + 1e-6 * back);
            if (sculpted) {
                EXPECT_LE(back, own * 1.001) << own;
            } else {
                EXPECT_LT(back, sameheaddist / 100);
            }
        }
    }
}

// What is not a placement: a sculpt alone, however large, and a real head's
// own difference from the stand-in; a gross placement of a real head is one.
TEST(Placement, ASculptOrAnotherHeadIsNotAPlacement) {
    struct Case {
        const char* file;
        Order order;
        double grow;  // the sculpt (the file's difference from the head alone) made this many times as large
    } cases[] = {
        {SAMPLES_DIR "/business-morph.obj", Order::business, 3}, {SAMPLES_DIR "/nude-morph.obj", Order::nude, 10},
        {OTHERHEAD_DIR "/other-business-head.obj", Order::business, 1}, {OTHERHEAD_DIR "/other-nude-head.obj", Order::nude, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedHead L;
        load(L, c.file);
        const XYZ* T = c.order == Order::nude ? builtin().nv.data() : builtin().bv.data();
        for (int h = 0; h < HEADSIZE; h++) {
            xyz& a = L.m.point[L.HP[size_t(h)]].a;
            a = xyz(T[h].x + c.grow * (a.x - T[h].x), T[h].y + c.grow * (a.y - T[h].y), T[h].z + c.grow * (a.z - T[h].z));
        }
        Placement p = placehead(builtin(), L, c.order);
        EXPECT_FALSE(misplaced(p)) << placementwords(p);
        EXPECT_GT(p.before, sameheaddist);
        EXPECT_EQ(p.after, p.before);
        // the same head 100 times as large, turned: only that is said
        apply(L.m, {100, {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {0, 0, 0}});
        p = placehead(builtin(), L, c.order);
        EXPECT_EQ(placementwords(p), "100 times the Poser head's size and turned: X and Z swapped");
    }
}

TEST(Placement, AFlatHeadIsNotPlaced) {
    LoadedHead L;
    load(L, SAMPLES_DIR "/business-head.obj");
    for (int k = 0; k < L.m.np; k++) L.m.point[k].a.z = 0;
    Placement p = placehead(builtin(), L, Order::business);
    EXPECT_FALSE(misplaced(p));
    for (int k = 0; k < L.m.np; k++) L.m.point[k].a = xyz(1, 2, 3);
    EXPECT_FALSE(misplaced(placehead(builtin(), L, Order::business)));
}

TEST(Placement, EveryQuarterTurnHasItsWords) {
    struct Case {
        double R[3][3];
        const char* words;
    } cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, ""},
        {{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, "mirrored in y"},
        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, "turned 180 degrees about z"},
        {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}, "mirrored in x and turned 90 degrees about z"},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, "Y and Z swapped and mirrored in x"},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, "turned 90 degrees about x, then 90 degrees about z"},
        {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, "mirrored in x and turned 180 degrees about x"},
        // within a degree of a quarter turn: that one
        {{{0.9999, -0.0087, 0}, {0.0087, 0.9999, 0}, {0, 0, 1}}, ""},
        {{{0.866025, -0.5, 0}, {0.5, 0.866025, 0}, {0, 0, 1}}, "turned 30 degrees about (0, 0, 1)"},
        {{{-0.866025, -0.5, 0}, {-0.5, 0.866025, 0}, {0, 0, 1}}, "mirrored in x and turned 30 degrees about (0, 0, 1)"},
        {{{1, 0, 0}, {0, -0.999391, -0.034899}, {0, 0.034899, -0.999391}}, "turned 178 degrees about (1, 0, 0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(turnwords(c.R), c.words);
    // all 48: each a name of its own, of at most two steps
    std::set<std::string> seen;
    int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& pm : perm)
        for (int signs = 0; signs < 8; signs++) {
            double R[3][3] = {};
            for (int i = 0; i < 3; i++) R[i][pm[i]] = signs >> i & 1 ? -1 : 1;
            std::string w = turnwords(R);
            EXPECT_EQ(w.find("about ("), std::string::npos) << w;
            EXPECT_TRUE(seen.insert(w).second) << w;
        }
    EXPECT_EQ(seen.size(), 48u);
}

// Written with the placement undone: the whole model, normals too, lies as
// the original did, in the order asked for; the mesh in memory is untouched.
TEST(Placement, WrittenPutBackInPlace) {
    LoadedHead O, L;
    load(O, SAMPLES_DIR "/business-model.obj");
    load(L, SAMPLES_DIR "/business-model.obj");
    ASSERT_GT(L.m.nd, 0);
    apply(L.m, {39.37, {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}}, {1, 2, 3}});
    Placement p = placehead(builtin(), L, Order::business);
    ASSERT_TRUE(misplaced(p));
    EXPECT_EQ(placementwords(p), "39.4 times the Poser head's size, moved by (1, 2, 3) and mirrored in x and turned -90 degrees about y");
    std::vector<Point> points(L.m.point, L.m.point + L.m.np);
    std::vector<xyz> normals(L.m.d, L.m.d + L.m.nd);
    std::string out = path("put-back.obj"), plain = path("plain.obj");
    ASSERT_EQ(writeinorder(L, Order::business, Order::nude, out.c_str(), &p), writeDone);
    EXPECT_EQ(std::memcmp(points.data(), L.m.point, points.size() * sizeof(Point)), 0);
    EXPECT_EQ(std::memcmp(normals.data(), L.m.d, normals.size() * sizeof(xyz)), 0);
    ASSERT_EQ(writeinorder(O, Order::business, Order::nude, plain.c_str()), writeDone);

    LoadedHead B, P;
    load(B, out);
    load(P, plain);
    EXPECT_EQ(B.type, Order::nude);
    ASSERT_EQ(B.m.np, P.m.np);
    ASSERT_EQ(B.m.nd, P.m.nd);
    for (int k = 0; k < B.m.np; k++) {
        const xyz &a = B.m.point[k].a, &b = P.m.point[k].a;
        ASSERT_NEAR(a.x, b.x, 2e-6) << k;
        ASSERT_NEAR(a.y, b.y, 2e-6) << k;
        ASSERT_NEAR(a.z, b.z, 2e-6) << k;
    }
    for (int k = 0; k < B.m.nd; k++) {
        const xyz &a = B.m.d[k], &b = P.m.d[k];
        ASSERT_NEAR(a.x, b.x, 2e-6) << k;
        ASSERT_NEAR(a.y, b.y, 2e-6) << k;
        ASSERT_NEAR(a.z, b.z, 2e-6) << k;
    }
}

namespace {

// Vertexes of L's head that lie exactly on the reference in order: those
// its sculpt did not move.
std::vector<int> unmoved(const LoadedHead& L, Order order) {
    std::vector<int> out;
    const XYZ* T = builtin().in(order);
    for (int h = 0; h < HEADSIZE; h++) {
        xyz a = L.m.point[L.HP[size_t(h)]].a;
        if (a.x == float(T[h].x) && a.y == float(T[h].y) && a.z == float(T[h].z)) out.push_back(h);
    }
    return out;
}

// The farthest of vertexes hs from the reference once p is undone.
double farthest(const LoadedHead& L, const Placement& p, Order order, const std::vector<int>& hs) {
    const XYZ* T = builtin().in(order);
    double most = 0;
    for (int h : hs) {
        XYZ a = unplace(p, xyzzy(L.m.point[L.HP[size_t(h)]].a));
        most = std::fmax(most, std::fmax(std::fabs(a.x - T[h].x), std::fmax(std::fabs(a.y - T[h].y), std::fabs(a.z - T[h].z))));
    }
    return most;
}

// A bump: the vertexes within radius of vertex c pushed along y by up to
// height, fading to nothing at the rim.
void bump(LoadedHead& L, int c, double radius, double height) {
    XYZ o = xyzzy(L.m.point[L.HP[size_t(c)]].a);
    for (int h = 0; h < HEADSIZE; h++) {
        xyz& a = L.m.point[L.HP[size_t(h)]].a;
        double d = std::sqrt((a.x - o.x) * (a.x - o.x) + (a.y - o.y) * (a.y - o.y) + (a.z - o.z) * (a.z - o.z));
        if (d < radius) a.y = float(a.y + height * (1 + std::cos(3.141592653589793 * d / radius)) / 2);
    }
}

}  // namespace

// The sample morph target (its cheek puffed) exported 100 times as large
// and moved, then put back by the output: every vertex the sculpt did not
// move is written where the reference has it, to the file's decimals.
TEST(Placement, AlignedUnmovedVertexesAreTheReferenceAsWritten) {
    for (const char* sample : {"business-morph.obj", "nude-morph.obj"}) {
        SCOPED_TRACE(sample);
        Order order = sample[0] == 'n' ? Order::nude : Order::business;
        LoadedHead S;
        load(S, std::string(SAMPLES_DIR) + "/" + sample);
        std::vector<int> still = unmoved(S, order);
        ASSERT_GT(still.size(), size_t(HEADSIZE / 2));
        ASSERT_LT(still.size(), size_t(HEADSIZE));  // the cheek is moved
        apply(S.m, {100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 3.81, -0.25}});
        std::string placed = path("placed-target.obj"), back = path("aligned-target.obj");
        ASSERT_EQ(S.m.writeOBJ(placed.c_str(), objText), 1);

        LoadedHead P;
        load(P, placed);
        Placement p = placehead(builtin(), P, order);
        ASSERT_TRUE(misplaced(p));
        EXPECT_EQ(placementwords(p), "100 times the Poser head's size and moved by (0.5, 3.81, -0.25)");
        EXPECT_NEAR(p.scale, 100, 1e-5);
        const XYZ* T = builtin().in(order);
        ASSERT_EQ(writeinorder(P, order, order, back.c_str(), &p, T), writeDone);

        LoadedHead B;
        load(B, back);
        // written as the reference itself is: the same numbers, so the same
        // text, not 1e-11 for 0
        int off = 0;
        for (int h : still) {
            const xyz& a = B.m.point[B.HP[size_t(h)]].a;
            off += a.x != float(T[h].x) || a.y != float(T[h].y) || a.z != float(T[h].z);
        }
        EXPECT_EQ(off, 0) << "of " << still.size();
        // and the cheek the sculpt moved is still moved
        std::vector<bool> unmoved(HEADSIZE);
        for (int h : still) unmoved[size_t(h)] = true;
        int moved = 0;
        for (int h = 0; h < HEADSIZE; h++) {
            const xyz& a = B.m.point[B.HP[size_t(h)]].a;
            moved += !unmoved[size_t(h)] && std::fabs(a.y - T[h].y) + std::fabs(a.x - T[h].x) + std::fabs(a.z - T[h].z) > 1e-4;
        }
        EXPECT_GT(moved, 0);
        EXPECT_EQ(B.type, order);  // by position: the cheek is within the threshold
    }
}

// Sculpts of a region, small and large, under placements of every part:
// the fit is the placement made, and undone, the unmoved vertexes lie on the
// reference within the positions' single precision.
TEST(Placement, ASculptDoesNotPullTheFit) {
    const double c30 = std::sqrt(3.0) / 2;
    struct Sculpt {
        const char* name;
        int centre;
        double radius, height;
    } sculpts[] = {
        {"a small bump", 1, 0.012, 0.004},
        {"a large bump", 2097, 0.05, 0.01},
        {"a deep dent", 1973, 0.03, -0.02},
    };
    struct Case {
        const char* name;
        Move mv;
    } cases[] = {
        {"100 times and moved", {100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 3.81, -0.25}}},
        {"0.01 times", {0.01, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}},
        {"moved 1 mm", {1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.000381, 0, 0}}},
        {"Y up made Z up, 2.54 times", {2.54, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {0, 0, 0.1}}},
        {"mirrored and moved", {1, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.0381, 0, 0}}},
        {"turned 30 degrees about z", {1, {{c30, -0.5, 0}, {0.5, c30, 0}, {0, 0, 1}}, {0, 0, 0}}},
    };
    for (const Sculpt& sc : sculpts)
        for (Order order : {Order::business, Order::nude})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(sc.name) + ", " + orderword(order) + ", " + c.name);
                LoadedHead L;
                load(L, std::string(SAMPLES_DIR) + (order == Order::nude ? "/nude-head.obj" : "/business-head.obj"));
                bump(L, sc.centre, sc.radius, sc.height);
                std::vector<int> still = unmoved(L, order);
                ASSERT_GT(still.size(), size_t(HEADSIZE / 2));
                ASSERT_LT(still.size(), size_t(HEADSIZE - 20));
                apply(L.m, c.mv);
                Placement p = placehead(builtin(), L, order);
                if (!misplaced(p)) {
                    ADD_FAILURE() << "not told as placed";
                    continue;
                }
                EXPECT_NEAR(p.scale, c.mv.s, 1e-6 * c.mv.s);
                for (int i = 0; i < 3; i++)
                    for (int j = 0; j < 3; j++) EXPECT_NEAR(p.turn[i][j], c.mv.R[i][j], 1e-6);
                EXPECT_NEAR(p.offset.x, c.mv.t.x, 1e-6 * c.mv.s);
                EXPECT_NEAR(p.offset.y, c.mv.t.y, 1e-6 * c.mv.s);
                EXPECT_NEAR(p.offset.z, c.mv.t.z, 1e-6 * c.mv.s);
                EXPECT_LT(farthest(L, p, order, still), 1e-6);
            }
}

// The diagnosis of a head in neither order: a reference head placed (and
// sculpted less than the identifying threshold) is said in the placement's
// words with its order; another head, or a head as it lies, is none.
TEST(Placement, LooksLikeAPlacedReferenceHead) {
    struct Case {
        const char* file;
        Move mv;
        Order order;
        const char* words;
    } cases[] = {
        {SAMPLES_DIR "/business-head.obj", {1, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, Order::business,
         "mirrored in x"},
        {SAMPLES_DIR "/nude-head.obj", {2.54, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, Order::nude,
         "2.54 times the Poser head's size"},
        {SAMPLES_DIR "/nude-head.obj", {100, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 3, 0}}, Order::nude,
         "100 times the Poser head's size, moved by (0, 3, 0) and mirrored in x"},
        {SAMPLES_DIR "/business-head.obj", {1, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 0, 0}}, Order::business,
         "turned: Y and Z swapped"},
        {SAMPLES_DIR "/business-head.obj", none, Order::none, ""},
        {SAMPLES_DIR "/business-morph.obj", none, Order::none, ""},
        // its cheek within the identifying threshold of the reference
        {SAMPLES_DIR "/business-morph.obj", {100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, Order::business,
         "100 times the Poser head's size"},
        {OTHERHEAD_DIR "/other-business-head.obj", {100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, Order::none,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.words);
        LoadedHead L;
        load(L, c.file);
        apply(L.m, c.mv);
        Likeness like = lookslike(builtin(), L);
        EXPECT_EQ(like.order, c.order);
        EXPECT_EQ(isorder(like.order) ? placementwords(like.placed) : "", c.words);
        if (isorder(like.order)) {
            EXPECT_LT(like.placed.after, sameheaddist);
        }
    }
}
