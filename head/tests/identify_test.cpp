// Finding, counting, mapping, classifying and renumbering a head.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "head/identify.h"
#include "head/workflow.h"
#include "head/tests/headfixture.h"

using namespace headfix;

namespace {

// A mesh read from OBJ text, released at the end.
struct Loaded {
    OwnedMesh m;
    explicit Loaded(const std::string& text) {
        static int n = 0;
        std::string f = path("identify-" + std::to_string(n++) + ".obj");
        spit(f, text);
        Failures said;
        EXPECT_EQ(m.readOBJ(f.c_str(), said), 1);
    }
};

struct Maps {
    int HP[HEADSIZE];
    std::vector<int> PH;
    explicit Maps(const mesh& m) : PH(m.np) { buildmaps(m, HP, PH.data()); }
};

}  // namespace

TEST(Identify, FindsOnlyTheExactName) {
    Obj o = modelObj(Order::business, 0, 98);
    o.groups = {{"Head", {{1, 2, 3}}}, {"heads", {{1, 2, 3}}}, {"head", {{1, 2, 3}}}, {"hea", {{1, 2, 3}}}};
    Loaded L(o.text());
    ASSERT_EQ(L.m.ng, 4);
    EXPECT_EQ(findhead(L.m), 2);
    Loaded none(headonly("Head").text());
    EXPECT_EQ(findhead(none.m), -1);
}

TEST(Identify, MarksTheGroupsPointsAndSkipsAbsentCorners) {
    Loaded L(modelObj(Order::business, 50, 48).text());
    mesh& m = L.m;
    int g = findhead(m);
    markhead(m, g);
    EXPECT_EQ(countmarked(m), HEADSIZE);
    EXPECT_EQ(m.point[49].s, 0);
    EXPECT_EQ(m.point[50].s, 1);
    // the body face on vertexes 120 and 121 marks nothing more
    markhead(m, -1);
    EXPECT_EQ(countmarked(m), m.np);
    // the head face 3500 3501 3502 without its corners: vertex 3502 is lost
    m.fac[headfaces().size() - 1].q = nullptr;
    markhead(m, g);
    EXPECT_EQ(countmarked(m), HEADSIZE - 1);
}

TEST(Identify, MapsInPointOrder) {
    Loaded L(modelObj(Order::business, 50, 48).text());
    markhead(L.m, findhead(L.m));
    Maps M(L.m);
    for (int h = 0; h < HEADSIZE; h++) EXPECT_EQ(M.HP[h], 50 + h);
    for (int k = 0; k < L.m.np; k++) EXPECT_EQ(M.PH[k], k >= 50 && k < 50 + HEADSIZE ? k - 50 : -1);
}

// A head moved by d along x scores 3502 d^2 against its own order.
TEST(Identify, ClassifiesByDistance) {
    const Order B = Order::business, N = Order::nude, none = Order::none;
    struct {
        Order order;
        double shift;
        Order verdict;
    } rows[] = {{B, 0, B}, {N, 0, N}, {B, 0.0001, B}, {N, -0.0001, N}, {B, 0.0002, none}, {N, 0.0002, none}, {B, 0.01, none}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(orderword(r.order)) + " " + std::to_string(r.shift));
        Loaded L(modelObj(r.order, 0, 0, r.shift).text());
        markhead(L.m, findhead(L.m));
        Maps M(L.m);
        const XYZ* own = r.order == B ? builtin().bv.data() : builtin().nv.data();
        EXPECT_NEAR(headdist(L.m, M.HP, own), HEADSIZE * r.shift * r.shift, 1e-6);
        EXPECT_GT(headdist(L.m, M.HP, r.order == B ? builtin().nv.data() : builtin().bv.data()), 0.0001);
        // the same text read as the programs read it
        std::string file = path("shifted.obj");
        spit(file, modelObj(r.order, 0, 0, r.shift).text());
        LoadedHead H;
        ASSERT_EQ(loadhead(builtin(), H, file.c_str(), false), headFound);
        EXPECT_EQ(classify(builtin(), H), r.verdict);
    }
}

// The worked example: a Business head alone written in Nude order.
TEST(Identify, ReorderWorkedExample) {
    Loaded L(headonly("head").text());
    mesh& m = L.m;
    markhead(m, findhead(m));
    Maps M(m);
    std::vector<Point> pp(m.point, m.point + m.np);
    std::vector<long> before;
    for (int c = 0; c < m.nq; c++) before.push_back(m.pts[c].p - 1);
    reorder(m, pp.data(), M.HP, M.PH.data(), n2b, b2n);
    auto at = [&](int k) { return m.point[k].a.x; };
    // v line 120 holds Business vertex 121 and line 121 vertex 120
    EXPECT_EQ(at(119), pp[120].a.x);
    EXPECT_EQ(at(120), pp[119].a.x);
    // v lines 514, 515, 516 hold Business vertexes 515, 516, 514
    EXPECT_EQ(at(513), pp[514].a.x);
    EXPECT_EQ(m.point[514].a.y, pp[515].a.y);
    EXPECT_EQ(at(515), pp[513].a.x);
    EXPECT_EQ(std::memcmp(&m.point[0], &pp[0], sizeof(Point)), 0);
    // corners 120 -> 121, 514 515 516 -> 516 514 515, fixed ones stay
    std::map<long, long> moved;
    for (int c = 0; c < m.nq; c++) moved[before[c]] = m.pts[c].p - 1;
    EXPECT_EQ(moved[119], 120);
    EXPECT_EQ(moved[120], 119);
    EXPECT_EQ(moved[513], 515);
    EXPECT_EQ(moved[514], 513);
    EXPECT_EQ(moved[515], 514);
    EXPECT_EQ(moved[0], 0);
    EXPECT_EQ(moved[3501], 3501);
    // every face keeps its shape: each corner's position is the one it had
    for (int c = 0; c < m.nq; c++) {
        ASSERT_EQ(m.point[m.pts[c].p - 1].a.x, pp[before[c]].a.x);
        ASSERT_EQ(m.point[m.pts[c].p - 1].a.z, pp[before[c]].a.z);
    }
}

#if !defined(NDEBUG) && !defined(_WIN32)
// Maps are built only over exactly HEADSIZE marks; anything else is a fault
// of the caller, stopped where it happens.
TEST(IdentifyDeathTest, BuildmapsNeedsHeadsizeMarks) {
    Loaded L(modelObj(Order::business, 2, 0).text());
    markhead(L.m, -1);
    Maps* M = nullptr;
    EXPECT_DEATH(M = new Maps(L.m), "HEADSIZE");
    delete M;
}
#endif
