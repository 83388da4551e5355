// Telling a head's order by its faces, wherever its vertexes have moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "head/faces.h"
#include "head/tests/headfixture.h"
#include "head/workflow.h"

using namespace headfix;

namespace {

// The sample, read as a morph target, after change(m) has been done to it.
template <class F>
void changed(LoadedHead& L, const char* sample, F change, const Reference& ref = builtin()) {
    EXPECT_EQ(loadhead(ref, L, (std::string(SAMPLES_DIR) + "/" + sample).c_str(), true), headFound);
    change(L.m);
    // Both results are worked out after change(m), so they describe the altered mesh. faceorder
    // reads only the fit, so facefit has to run first.
    L.fit = facefit(ref, L);
    L.byfaces = faceorder(L.fit);
}

// Stands in the tables of cases where a sample is to be measured just as it was read.
void unchanged(mesh&) {}

// Every vertex moved a long way: a sculpted morph, or another scale.
void sculpted(mesh& m) {
    for (int k = 0; k < m.np; k++) {
        xyz& a = m.point[k].a;
        // Stretches x threefold and z twofold, lifts y, and adds a wave of at most 0.01 that
        // depends on the vertex number, so no single scale and shift undoes it. The faces stay as
        // they were, and they are what the order is told by.
        a = xyz(a.x * 3 + std::sin(k * 0.1) * 0.01, a.y + 0.05, a.z * 2);
    }
}

}  // namespace

TEST(Faces, TheReferenceHasTheStandInsEdges) {
    // 5170 triangles of a closed-off head surface: about one and a half
    // edges per corner
    const RefEdges& E = builtin().edges;
    EXPECT_GT(E.keys.size(), size_t(7000));
    // first holds running totals with one entry more than there are vertexes. An edge is counted
    // at both its ends, so the last total is twice the number of keys.
    EXPECT_EQ(E.first[HEADSIZE], int32_t(2 * E.keys.size()));
    // The difference of two neighbouring totals is the number of edges at v. A corner of even one
    // triangle has two.
    for (int v = 0; v < HEADSIZE; v++) EXPECT_GE(E.first[v + 1] - E.first[v], 2) << v;
}

TEST(Faces, TellTheOrderHoweverFarTheVertexesMoved) {
    struct Case {
        const char* sample;
        void (*change)(mesh&);
        Order order;
    } cases[] = {
        {"business-morph.obj", unchanged, Order::business}, {"nude-morph.obj", unchanged, Order::nude},
        {"business-morph.obj", sculpted, Order::business},  {"nude-morph.obj", sculpted, Order::nude},
        {"business-model.obj", sculpted, Order::business},  {"nude-model.obj", sculpted, Order::nude},
    };
    for (const Case& c : cases) {
        LoadedHead L;
        changed(L, c.sample, c.change);
        SCOPED_TRACE(c.sample);
        EXPECT_EQ(L.byfaces, c.order);
        int fit = c.order == Order::business ? L.fit.business : L.fit.nude;
        int other = c.order == Order::business ? L.fit.nude : L.fit.business;
        // In the right order every edge of the head is found in the reference, with none left
        // over, however the vertexes moved.
        EXPECT_EQ(fit, L.fit.edges);
        // the renumbered vertexes' edges: about a tenth of them
        EXPECT_LT(other, L.fit.edges * 0.95);
    }
}

TEST(Faces, AHeadNumberedSomeOtherWayFitsNeither) {
    std::mt19937 rng(7);
    std::vector<int> perm(HEADSIZE);
    std::iota(perm.begin(), perm.end(), 0);
    std::shuffle(perm.begin(), perm.end(), rng);
    LoadedHead L;
    changed(L, "business-morph.obj", [&](mesh& m) {
        // One permutation serves all corners, so the faces still join up as before and only the
        // numbers differ. p counts from 1 and perm from 0, hence the - 1 and + 1. perm has
        // HEADSIZE entries, so p may not exceed that.
        for (int c = 0; c < m.nq; c++) m.pts[c].p = perm[size_t(m.pts[c].p - 1)] + 1;
    });
    EXPECT_EQ(L.byfaces, Order::none);
    // Some edges still match by chance: 7000 edges among 6,130,251 possible pairs is about one in
    // 876, far below a tenth.
    EXPECT_LT(L.fit.business, L.fit.edges / 10);
    EXPECT_LT(L.fit.nude, L.fit.edges / 10);
}

TEST(Faces, AReferenceWithoutFacesTellsNothing) {
    const Reference bare = makereference(builtin().bv, {}, refGiven, "bare.obj");
    EXPECT_TRUE(bare.edges.keys.empty());
    LoadedHead L, M;
    // The positions are those of the built-in reference, so loading still succeeds and only the
    // face fit has nothing to compare with. The second load, against the full reference, shows
    // that the sample itself can be told.
    changed(L, "business-morph.obj", unchanged, bare);
    EXPECT_EQ(L.fit.business, 0);
    EXPECT_EQ(L.byfaces, Order::none);
    changed(M, "business-morph.obj", unchanged);
    EXPECT_EQ(M.byfaces, Order::business);
}

TEST(Faces, HeadFacesAreInBusinessNumbering) {
    LoadedHead b, n;
    ASSERT_EQ(loadhead(builtin(), b, SAMPLES_DIR "/business-model.obj", false), headFound);
    ASSERT_EQ(loadhead(builtin(), n, SAMPLES_DIR "/nude-model.obj", false), headFound);
    FaceList fb = headfaces(b, Order::business);
    // The lists must agree in the order of faces and corners too, not just as sets.
    EXPECT_EQ(fb, headfaces(n, Order::nude));
    EXPECT_EQ(fb, builtin().faces);
}
