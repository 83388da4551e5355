// The sample files, read with the program's reader: each has the head that
// its name says, and the Nude files are the Business ones renumbered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "head/head.h"
#include "head/tests/headfixture.h"
#include "mesh/mesh.h"
#include "platform/recording/recording.h"

using headfix::builtin;

namespace {

// Reads one sample and works out which points are its head, with a map in each direction: HP[h] is
// the 0-based point of head vertex h and PH is the inverse, so PH[HP[h]] == h. A file without a
// group named "head" counts as all head.
struct Loaded {
    mesh m;
    int head = -1;        // group "head", or -1
    std::vector<int> HP;  // head points in point order
    std::vector<int> PH;  // head index of each point, or -1
    explicit Loaded(const std::string& name) {
        m.initialize(0);
        std::string file = std::string(SAMPLES_DIR) + "/" + name;
        Failures said;
        // EXPECT and not ASSERT, because ASSERT returns from its function and can't stand in a
        // constructor. A failed read therefore doesn't stop the test, and the tests that loop over
        // HEADSIZE check HP.size() or np first.
        EXPECT_EQ(m.readOBJ(file.c_str(), said), 1) << file;
        EXPECT_TRUE(said.empty()) << file;
        for (int g = 0; g < m.ng && head < 0; g++)
            if (std::strcmp(nameof(m.group[g].name), "head") == 0) head = g;
        // Without a head group each mark starts at 1 and the face loop does nothing. With one, a
        // point is head as soon as a corner of that group uses it, even if other groups share it.
        // Corner numbers are 1-based, hence the - 1.
        std::vector<char> mark(m.np, head < 0);
        for (int f = 0; f < m.nf && head >= 0; f++)
            if (m.fac[f].g == head)
                for (int c = 0; c < m.fac[f].n; c++) mark[m.fac[f].q[c].p - 1] = 1;
        PH.assign(m.np, -1);
        for (int k = 0; k < m.np; k++)
            if (mark[k]) PH[k] = int(HP.size()), HP.push_back(k);
    }
    ~Loaded() { m.delarrays(); }
    XYZ at(int h) const { return xyzzy(m.point[HP[h]].a); }
    // The sum the read command compares with 0.0001.
    double headdist(const XYZ* T) const {
        double w = 0;
        // Needs HEADSIZE entries in HP, and T in the same order as the file's head. The squares
        // are summed with no root taken.
        for (int h = 0; h < HEADSIZE; h++) {
            XYZ P = at(h);
            w += (P.x - T[h].x) * (P.x - T[h].x) + (P.y - T[h].y) * (P.y - T[h].y) +
                 (P.z - T[h].z) * (P.z - T[h].z);
        }
        return w;
    }
};

double dist(XYZ a, XYZ b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

class Samples : public ::testing::Test {
protected:
};

TEST_F(Samples, HeadsAndModelsScoreAsTheirOrder) {
    struct Case {
        const char* file;
        char order;
        bool parts;
    } cases[] = {
        {"business-head.obj", 'b', false},
        {"nude-head.obj", 'n', false},
        {"business-model.obj", 'b', true},
        {"nude-model.obj", 'n', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded s(c.file);
        ASSERT_GE(s.head, 0);
        ASSERT_EQ(int(s.HP.size()), HEADSIZE);
        double own = s.headdist(c.order == 'b' ? builtin().bv.data() : builtin().nv.data()), other = s.headdist(c.order == 'b' ? builtin().nv.data() : builtin().bv.data());
        // Not exactly 0: the mesh holds floats and the tables doubles. Below 1 a float is off by
        // at most about 3e-8, so 3 * 3502 squares add up to about 1e-11 at worst.
        EXPECT_LT(own, 1e-9);
        EXPECT_NEAR(other, 0.0033358288, 1e-8);
        if (!c.parts) {
            EXPECT_EQ(s.m.np, HEADSIZE);
            continue;
        }
        EXPECT_GT(s.m.np, HEADSIZE);
        EXPECT_GT(s.HP[0], 0);  // other points come before the head's
        EXPECT_EQ(s.m.nt, s.m.np);
        EXPECT_EQ(s.m.nd, s.m.np);
        ASSERT_EQ(s.m.nmat, 2);
        EXPECT_STREQ(s.m.mat[0].name, "skin");
        EXPECT_STREQ(s.m.mat[1].name, "shirt");
        ASSERT_NE(s.m.mtllib, nullptr);
        EXPECT_STREQ(s.m.mtllib, "model.mtl");
        // Such corners must be renumbered with the head's own, or the neighbouring group would
        // hang on the wrong vertexes. The inner loop's condition skips the faces of the head
        // itself.
        int shared = 0;  // corners of other groups on head points
        for (int f = 0; f < s.m.nf; f++)
            for (int k = 0; k < s.m.fac[f].n && s.m.fac[f].g != s.head; k++)
                shared += s.PH[s.m.fac[f].q[k].p - 1] >= 0;
        EXPECT_GT(shared, 0);
    }
}

// Drawn with the other order's positions, a moved vertex goes only to a near
// neighbour: every two members of a swap or rotation are at most two edges
// apart on the stand-in's surface.
TEST_F(Samples, MovedGroupsAreNearNeighbours) {
    Loaded s("business-head.obj");
    ASSERT_EQ(int(s.HP.size()), HEADSIZE);
    std::vector<std::set<int>> nb(HEADSIZE);
    for (int f = 0; f < s.m.nf; f++)
        for (int c = 0, n = s.m.fac[f].n; c < n; c++) {
            // The % n closes the polygon, joining its last corner to its first.
            int a = s.PH[s.m.fac[f].q[c].p - 1], b = s.PH[s.m.fac[f].q[(c + 1) % n].p - 1];
            nb[a].insert(b), nb[b].insert(a);
        }
    // True for one edge, or for two through a common neighbour.
    auto near = [&](int a, int b) {
        if (nb[a].count(b)) return true;
        for (int c : nb[a])
            if (nb[c].count(b)) return true;
        return false;
    };
    int pairs = 0;
    std::vector<bool> seen(HEADSIZE, false);
    for (int b = 0; b < HEADSIZE; b++) {
        std::vector<int> group;  // the cycle of b2n through b
        // A fixed vertex, or one already walked, leaves the group empty. From vertex 514 the walk
        // goes 514, 516, 515 and stops on meeting 514 again.
        for (int k = b; !seen[k] && b2n[k] != k + 1; k = b2n[k] - 1) seen[k] = true, group.push_back(k);
        for (size_t i = 0; i < group.size(); i++)
            for (size_t j = i + 1; j < group.size(); j++, pairs++)
                EXPECT_TRUE(near(group[i], group[j])) << "vertexes " << group[i] + 1 << " and " << group[j] + 1;
    }
    // A swap gives 1 pair, a rotation of three 3 and one of four 6: 213 in all, so a walk that
    // missed a cycle would show here.
    EXPECT_EQ(pairs, 180 + 7 * 3 + 2 * 6);
}

TEST_F(Samples, MorphTargetsAreHeadsWithACheekMoved) {
    for (char order : {'b', 'n'}) {
        SCOPED_TRACE(order);
        Loaded s(order == 'b' ? "business-morph.obj" : "nude-morph.obj");
        EXPECT_EQ(s.head, -1);
        ASSERT_EQ(s.m.np, HEADSIZE);
        const XYZ* own = order == 'b' ? builtin().bv.data() : builtin().nv.data();
        const XYZ* other = order == 'b' ? builtin().nv.data() : builtin().bv.data();
        int displaced = 0, moved = 0, nearer = 0;
        double most = 0;
        for (int h = 0; h < HEADSIZE; h++) {
            double d = dist(s.at(h), own[h]);
            displaced += d > 1e-6;
            most = std::max(most, d);
            // Only vertexes that b2n moves can tell the orders apart; the others have the same
            // position in both.
            if (b2n[h] != h + 1) moved++, nearer += d < dist(s.at(h), other[h]);
        }
        EXPECT_GT(displaced, 50);
        EXPECT_LT(displaced, 500);
        EXPECT_GT(most, 0.001);
        EXPECT_LE(most, 0.0015 + 1e-6);
        // 180 * 2 + 7 * 3 + 2 * 4.
        EXPECT_EQ(moved, 389);
        EXPECT_EQ(nearer, moved);  // the morph still tells its order vertex by vertex
    }
}

TEST_F(Samples, NudeFilesAreTheBusinessFilesRenumbered) {
    for (const char* kind : {"head", "model", "morph"}) {
        SCOPED_TRACE(kind);
        Loaded b(std::string("business-") + kind + ".obj"), n(std::string("nude-") + kind + ".obj");
        ASSERT_EQ(b.m.np, n.m.np);
        // The head fills the same point slots in both files, so b's maps serve for n below.
        ASSERT_EQ(b.HP, n.HP);
        for (int k = 0; k < b.m.np; k++) {
            int h = b.PH[k];
            const xyz& p = n.m.point[k].a;
            // Positions go through n2b: Nude vertex 514 lies where Business vertex 515 does, as
            // n2b gives 515 for it. Points outside the head stay put.
            const xyz& q = h < 0 ? b.m.point[k].a : b.m.point[b.HP[n2b[h] - 1]].a;
            ASSERT_TRUE(p.x == q.x && p.y == q.y && p.z == q.z) << "point " << k;
        }
        ASSERT_EQ(b.m.nf, n.m.nf);
        ASSERT_EQ(b.m.nq, n.m.nq);
        for (int i = 0; i < b.m.nq; i++) {
            const fcinfo &cb = b.m.pts[i], &cn = n.m.pts[i];
            int kb = int(cb.p - 1), kn = int(cn.p - 1), h = b.PH[kb];
            // Corners go the other way, through b2n: a corner on Business vertex 514 names 516 in
            // the Nude file, which is the same position. Texture and normal numbers don't change.
            ASSERT_EQ(kn, h < 0 ? kb : b.HP[b2n[h] - 1]) << "corner " << i;
            EXPECT_EQ(cb.t, cn.t);
            EXPECT_EQ(cb.d, cn.d);
        }
    }
}

}  // namespace
