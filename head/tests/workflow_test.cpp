// From a file to a mapped, classified head, and writing it in either order.
#include <gtest/gtest.h>

#include <cstring>

#include "head/tests/headfixture.h"
#include "head/workflow.h"
#include "platform/recording/recording.h"

using namespace headfix;

namespace {

std::string file(const std::string& name, const std::string& text) {
    std::string f = path(name);
    spit(f, text);
    return f;
}

}  // namespace

// Each way a file can fail to give a head, and what the result carries.
TEST(Workflow, LoadheadResults) {
    Obj small = modelObj(Order::business, 0, 0);
    small.v.pop_back();  // the head loses vertex 3502 but keeps a face on it
    small.groups[0].faces.pop_back();
    struct {
        const char* name;
        std::string text;
        bool whole;
        HeadResult want;
        int marked;
        Order type;
    } rows[] = {
        {"empty.obj", "", false, badMesh, 0, Order::none},
        {"points.obj", "v 0 0 0\n", false, badMesh, 0, Order::none},
        {"nohead.obj", headonly("Head").text(), false, noHeadGroup, 0, Order::none},
        {"whole.obj", headonly("Head").text(), true, headFound, HEADSIZE, Order::business},
        {"short.obj", small.text(), false, not3502, HEADSIZE - 1, Order::none},
        {"model.obj", modelObj(Order::nude, 5, 7).text(), false, headFound, HEADSIZE, Order::nude},
        {"shifted.obj", modelObj(Order::business, 5, 7, 0.01).text(), false, headFound, HEADSIZE, Order::none},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        rec::reset();
        LoadedHead L;
        EXPECT_EQ(loadhead(builtin(), L, file(r.name, r.text).c_str(), r.whole), r.want);
        EXPECT_EQ(L.marked, r.marked);
        EXPECT_EQ(L.type, r.type);
        EXPECT_EQ(L.HP.size(), r.want == headFound ? size_t(HEADSIZE) : 0u);
        if (r.want == headFound) {
            EXPECT_EQ(L.PH[size_t(L.HP[0])], 0);
        }
        EXPECT_EQ(std::string(headmessage(r.want)).empty(), r.want == headFound);
    }
}

// Written in the other order and back gives the bytes of the original, and
// the mesh in memory is as it came after each write.
TEST(Workflow, WriteinorderRoundTripsAndRestores) {
    LoadedHead L;
    ASSERT_EQ(loadhead(builtin(), L, file("b.obj", modelObj(Order::business, 3, 4).text()).c_str(), false), headFound);
    std::vector<Point> before(L.m.point, L.m.point + L.m.np);
    std::string b = path("b-out.obj"), n = path("n-out.obj");
    ASSERT_EQ(writeinorder(L, Order::business, Order::business, b.c_str()), writeDone);
    ASSERT_EQ(writeinorder(L, Order::business, Order::nude, n.c_str()), writeDone);
    EXPECT_EQ(std::memcmp(before.data(), L.m.point, before.size() * sizeof(Point)), 0);
    EXPECT_NE(slurp(b), slurp(n));

    LoadedHead N;
    ASSERT_EQ(loadhead(builtin(), N, n.c_str(), false), headFound);
    EXPECT_EQ(N.type, Order::nude);
    std::string back = path("back.obj");
    ASSERT_EQ(writeinorder(N, Order::nude, Order::business, back.c_str()), writeDone);
    EXPECT_EQ(slurp(back), slurp(b));
}

// No memory for the snapshot: nothing written, the allocator's shortfall told.
TEST(Workflow, WriteinorderWithoutMemory) {
    LoadedHead L;
    ASSERT_EQ(loadhead(builtin(), L, file("m.obj", modelObj(Order::business, 0, 0).text()).c_str(), false), headFound);
    auto* old = MemRealloc;
    MemRealloc = [](void*, size_t) -> void* { return nullptr; };
    std::string out = path("never.obj");
    Failures said;
    WriteResult r;
    {
        Shortfalls growth(said);
        r = writeinorder(L, Order::business, Order::nude, out.c_str());
    }
    MemRealloc = old;
    EXPECT_EQ(r, writeNoMemory);
    EXPECT_FALSE(exists(out));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].memory());
}

// The whole-object question is asked only of an object without a group
// named "head" but with HEADSIZE points, and its answer decides.
TEST(Workflow, LoadheadAsksOnlyWhenTheWholeObjectMayBeTheHead) {
    struct {
        const char* name;
        std::string text;
        bool answer;
        int asked;
        HeadResult want;
    } rows[] = {
        {"ask-yes.obj", headonly("Head").text(), true, 1, headFound},
        {"ask-no.obj", headonly("Head").text(), false, 1, noHeadGroup},
        {"ask-model.obj", modelObj(Order::business, 5, 7).text(), false, 0, headFound},
        {"ask-points.obj", "v 0 0 0\n", true, 0, badMesh},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        LoadedHead L;
        int asked = 0;
        HeadResult got = loadhead(builtin(), L, file(r.name, r.text).c_str(), [&](LoadedHead& H) {
            asked++;
            EXPECT_EQ(H.m.np, HEADSIZE);
            return r.answer;
        });
        EXPECT_EQ(got, r.want);
        EXPECT_EQ(asked, r.asked);
    }
}

// No memory for the maps: no maps, and the shortfall in said; the reference
// head mapped to itself otherwise.
static size_t failSize;
TEST(Workflow, MapsWithoutMemoryAndTheReferenceMappedToItself) {
    auto* old = MemRealloc;
    failSize = HEADSIZE * sizeof(int);
    MemRealloc = [](void* p, size_t n) { return n == failSize ? nullptr : realloc(p, n); };
    LoadedHead L, R;
    Failures said;
    HeadResult got = loadhead(builtin(), L, file("nomaps.obj", modelObj(Order::business, 5, 7).text()).c_str(), false);
    bool ref = loadreference(builtin(), R, said);
    MemRealloc = old;
    EXPECT_EQ(got, noMapMemory);
    EXPECT_TRUE(L.HP.empty() && L.PH.empty());
    ASSERT_EQ(L.said.size(), 1u);
    EXPECT_TRUE(L.said[0].memory());
    EXPECT_FALSE(ref);
    ASSERT_EQ(said.size(), 1u);

    LoadedHead S;
    said.clear();
    ASSERT_TRUE(loadreference(builtin(), S, said));
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(S.head, -1);
    ASSERT_EQ(S.m.np, HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) {
        ASSERT_EQ(S.HP[size_t(h)], h);
        ASSERT_EQ(S.PH[size_t(h)], h);
    }
}
