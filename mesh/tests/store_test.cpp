// The mesh's arrays and building operations.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "mesh/tests/meshtest.h"

#ifdef _WIN32
#include <malloc.h>
// Exercises a mesh's growable arrays and the operations that add to them: exact capacities,
// references that survive a moved block, refusals when memory runs out, and the default group and
// material. Every test runs in the StoreTest fixture, which points MemRealloc at hook, so the
// shared budget and forcemove decide whether a reallocation fails or moves. SetUp resets both, and
// a test that sets budget to 0 puts back -1 before growth must succeed again. Warnings gather in
// said, where the failure tests count and read them.
static size_t blocksize(void* p) { return _msize(p); }
#else
#include <malloc.h>
static size_t blocksize(void* p) { return malloc_usable_size(p); }
#endif

namespace {

// An allocator that fails once it has been called 'budget' more times, and
// that can force every reallocation to move its block.
long budget = -1;
// Plain realloc may extend a block in place, which would hide a pointer that was not adjusted;
// true rules that out.
bool forcemove = false;

// Only a positive budget counts down, so -1 means no limit, while 2 lets two calls through and
// refuses the third. A refusal leaves p allocated and unchanged, as realloc does.
void* hook(void* p, size_t n) {
    if (budget == 0) return nullptr;
    if (budget > 0) budget--;
    if (forcemove && p) {
        void* q = malloc(n);
        if (!q) return nullptr;
        // The old size is not passed in, so the allocator is asked. Copying the smaller of the two
        // sizes keeps a shrinking move from writing past q.
        size_t old = blocksize(p);
        memcpy(q, p, old < n ? old : n);
        free(p);
        return q;
    }
    return realloc(p, n);
}

// Every shortfall of a test goes to said.
struct StoreTest : RecordingTest {
    Failures said;
    std::unique_ptr<Shortfalls> growth;
    void SetUp() override {
        RecordingTest::SetUp();
        growth.reset(new Shortfalls(said));
        MemRealloc = hook;
        budget = -1;
        forcemove = false;
    }
    void TearDown() override {
        // Put back so that tests outside this fixture do not allocate through hook.
        MemRealloc = realloc;
        growth.reset();
        RecordingTest::TearDown();
    }
};

// A mesh of one triangle and one quad over five points, some corners with
// normals and texture coordinates.
void smallmesh(mesh& m) {
    for (int i = 0; i < 5; i++) m.addpoint(xyz(i, 2 * i, 3 * i));
    m.addd(xyz(0, 0, 1));
    m.addt(xy{0.5f, 0.25f});
    Face* f = m.addface(3);
    for (int i = 0; i < 3; i++) f->q[i].p = i + 1;
    f->q[0].d = 1;
    f = m.addface(4);
    for (int i = 0; i < 4; i++) f->q[i].p = 5 - i;
    f->q[1].t = 1;
}

TEST_F(StoreTest, EmptyAndReleased) {
    OwnedMesh m;
    // One sum checks all the counts, as none of them should be negative.
    EXPECT_EQ(m.np + m.np_ + m.nq + m.nq_ + m.nf + m.nf_ + m.ng + m.ng_ + m.nmat + m.nmat_ + m.nd + m.nd_ +
                  m.nt + m.nt_ + m.currentgroup + m.currentmat,
              0);
    EXPECT_EQ(m.point, nullptr);
    EXPECT_EQ(m.mtllib, nullptr);
    m.delarrays();  // nothing held: nothing released
    smallmesh(m);
    m.initialize(1);  // releases, then empty again (the sanitizer sees any leak)
    EXPECT_EQ(m.np + m.nq + m.nf + m.ng + m.nmat + m.nd + m.nt, 0);
    EXPECT_EQ(m.fac, nullptr);
}

TEST_F(StoreTest, GrowthIsExact) {
    OwnedMesh m;
    // The steps run in order on one mesh, each starting from the capacity the one before left: 4
    // with k 0 stays at 10 only because the first step grew it.
    struct {
        int x, k, cap, result;
    } steps[] = {
        {10, 0, 10, 1},  // grow
        {4, 0, 10, 1},   // grow only: nothing to do
        {10, 1, 10, 1},  // exact and already so
        {12, 1, 12, 1},  // exact, larger
        {3, 1, 3, 1},    // exact, smaller
        {0, 1, 0, 0},    // exact to nothing releases and says 0
    };
    for (auto s : steps) {
        EXPECT_EQ(m.setnp_(s.x, s.k), s.result) << s.x << "," << s.k;
        EXPECT_EQ(m.np_, s.cap);
    }
    EXPECT_EQ(m.point, nullptr);
    EXPECT_TRUE(said.empty());
}

TEST_F(StoreTest, ShrinkKeepsTheFirstRecords) {
    OwnedMesh m;
    for (int i = 0; i < 8; i++) m.addpoint(xyz(i, 0, 0));
    ASSERT_EQ(m.setnp_(5, 1), 1);
    EXPECT_EQ(m.np_, 5);
    for (int i = 0; i < 5; i++) EXPECT_EQ(m.point[i].a.x, i);
}

TEST_F(StoreTest, MovesKeepEveryReference) {
    OwnedMesh m;
    smallmesh(m);
    forcemove = true;
    fcinfo before[7];
    memcpy(before, m.pts, sizeof before);
    ASSERT_TRUE(m.setnp_(100, 0) && m.setnd_(50, 0) && m.setnt_(50, 0) && m.setnq_(100, 0));
    ASSERT_TRUE(m.setnf_(100, 0) && m.setng_(100, 0) && m.setnmat_(100, 0));
    EXPECT_EQ(m.fac[0].q, &m.pts[0]);
    EXPECT_EQ(m.fac[1].q, &m.pts[3]);
    // the corners hold numbers, not addresses: they and what they name stay
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(m.pts[i].p, before[i].p);
        EXPECT_EQ(m.pts[i].d, before[i].d);
        EXPECT_EQ(m.pts[i].t, before[i].t);
        EXPECT_EQ(m.point[m.pts[i].p - 1].a.y, 2 * (m.pts[i].p - 1));
    }
    EXPECT_EQ(m.pts[0].d, 1);
    EXPECT_EQ(m.pts[4].t, 1);
}

TEST_F(StoreTest, FailedGrowthWarnsAndKeepsEverything) {
    struct {
        int (mesh::*grow)(int, int);
        const char* label;
    } arrays[] = {{&mesh::setnp_, "point"}, {&mesh::setnt_, "t"},     {&mesh::setnd_, "d"},
                  {&mesh::setnq_, "q"},     {&mesh::setnf_, "fac"},   {&mesh::setng_, "group"},
                  {&mesh::setnmat_, "mat"}};
    for (auto a : arrays) {
        said.clear();
        OwnedMesh m;
        smallmesh(m);
        budget = 0;
        EXPECT_EQ((m.*a.grow)(1000, 0), 0) << a.label;
        budget = -1;
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(failuretext(said[0]), "I can't get enough memory");
        EXPECT_EQ(failurecaption(said[0]), a.label);
        // nothing lost, and a later growth tries again
        EXPECT_EQ(m.np, 5);
        EXPECT_EQ(m.pts[4].p, 4);
        EXPECT_EQ((m.*a.grow)(1000, 0), 1);
    }
}

TEST_F(StoreTest, FailedAdditionsStoreNothing) {
    OwnedMesh m;
    smallmesh(m);
    // Each addition below has to ask for memory, and hook refuses it.
    budget = 0;
    // The first point's index is also 0, so the unchanged counts below are what show that nothing
    // was stored.
    EXPECT_EQ(m.addpoint(xyz(9, 9, 9)), 0);
    EXPECT_EQ(m.addgroup("body"), 0);
    EXPECT_EQ(m.addface(3), nullptr);
    budget = -1;
    EXPECT_EQ(m.np, 5);
    EXPECT_EQ(m.ng, 1);
    EXPECT_EQ(m.nf, 2);
    EXPECT_EQ(m.nq, 7);
    EXPECT_EQ(said.size(), 3u);
}

TEST_F(StoreTest, AdditionsCountFromZero) {
    OwnedMesh m;
    EXPECT_EQ(m.addpoint(xyz(1, 2, 3)), 0);
    EXPECT_EQ(m.addpoint(xyz(1, 2, 3)), 1);  // no search for an equal one
    EXPECT_EQ(m.addpoint(xyz(0, 0, 0)), 2);
    EXPECT_EQ(m.addd(xyz(0, 0, 1)), 0);
    EXPECT_EQ(m.addt(xy{0, 1}), 0);
    EXPECT_EQ(m.addt(xy{1, 1}), 1);
    EXPECT_EQ(m.point[1].a.z, 3.0f);
    xyz p(0.1, 0.2, 0.3);
    // Holds only if the coordinate is kept as a float: a double 0.1 differs from 0.1f.
    EXPECT_EQ(p.x, 0.1f);
    EXPECT_EQ(p.y, 0.2f);
    EXPECT_EQ(p.z, 0.3f);
}

TEST_F(StoreTest, FirstFaceMakesDefaults) {
    OwnedMesh m;
    Face* f = m.addface(3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(m.ng, 1);
    EXPECT_STREQ(m.group[0].name, "default");
    EXPECT_EQ(m.nmat, 1);
    EXPECT_STREQ(m.mat[0].name, "default");
    EXPECT_EQ(f->g, 0);
    EXPECT_EQ(f->mat, 0);
    EXPECT_EQ(f->n, 3);
    EXPECT_EQ(f->s, 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(f->q[i].p, 0);
        EXPECT_EQ(f->q[i].d, 0);
        EXPECT_EQ(f->q[i].t, 0);
    }
}

TEST_F(StoreTest, FacesJoinTheCurrentGroup) {
    OwnedMesh m;
    m.currentgroup = static_cast<int16_t>(m.findaddgroup("body"));
    // A group already exists, so no "default" one is added.
    Face* f = m.addface(3);
    EXPECT_EQ(f->g, 0);
    EXPECT_EQ(m.ng, 1);
    EXPECT_STREQ(m.group[0].name, "body");

    m.findaddgroup("head");
    // Two groups exist, so only 0 and 1 are valid here.
    m.currentgroup = 5;  // out of range: back to 0
    f = m.addface(4);
    EXPECT_EQ(m.currentgroup, 0);
    EXPECT_EQ(f->g, 0);
    // Corners of successive faces lie end to end: the triangle holds 0 to 2, the quad 3 to 6.
    EXPECT_EQ(f->q, &m.pts[3]);
    EXPECT_EQ(m.nq, 7);
    EXPECT_EQ(m.nf, 2);
    EXPECT_EQ(f, &m.fac[1]);
}

TEST_F(StoreTest, NamesAreExactAndWhole) {
    OwnedMesh m;
    EXPECT_EQ(m.findaddgroup("head"), 0);
    EXPECT_EQ(m.findaddgroup("Head"), 1);  // letter case counts
    EXPECT_EQ(m.findaddgroup("head"), 0);
    std::string longname(40, 'x');
    longname += "tail";
    EXPECT_EQ(m.findaddmat(longname.c_str()), 0);
    EXPECT_EQ(m.findaddmat(longname.c_str()), 0);  // whole names match
    // The first 40 characters of the 44 stored still count as a new name, so neither a prefix
    // match nor a cut at 40 would pass.
    EXPECT_EQ(m.findaddmat((longname.substr(0, 40)).c_str()), 1);
    EXPECT_EQ(m.mat[0].name, longname);
    EXPECT_EQ(m.findaddmat(nullptr), 2);  // a null name is always new
    EXPECT_EQ(m.findaddmat(nullptr), 3);
    // A null name is stored as an empty string, so name can still be read as text.
    EXPECT_STREQ(m.mat[3].name, "");
}

}  // namespace

namespace {

// A file's bytes as every message shows them: nothing a terminal acts on,
// and no more than SHOWNLINE bytes.
TEST(ShownLine, ControlsAreSpacesAndLongLinesAreCut) {
    const std::string longest(SHOWNLINE, 'x'), cut = std::string(SHOWNLINE - 3, 'x') + "...";
    const std::string accents = std::string(SHOWNLINE - 4, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9";  // é thrice
    struct {
        std::string in, shown;
    } rows[] = {
        {"f 1 2 9", "f 1 2 9"},
        {"tab\there\x01\x1f", "tab here  "},
        {"DEL\x7f", "DEL "},
        {"red \x1b[31mRED\x1b[0m end", "red      RED     end"},
        {"screen \x1b[2J\x1b[1;1H", "screen           "},
        {"title \x1b]0;x\a", "title   0;x "},
        {"keypad \x1b=", "keypad   "},
        {"lone \x1b", "lone  "},
        {"unfinished \x1b[12", "unfinished     "},
        {"C1 \xc2\x9b" "31m and \xc2\x85", "C1  31m and  "},
        {"not C1 \xc2\xa0\xc3\xa9", "not C1 \xc2\xa0\xc3\xa9"},
        {longest, longest},
        {longest + "y", cut},
        {longest + "\x1b[31m", cut},
        {accents, std::string(SHOWNLINE - 4, 'x') + "..."},  // no é cut in two
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.in.substr(0, 40));
        EXPECT_EQ(shownline(r.in), r.shown);
        EXPECT_LE(shownline(r.in).size(), SHOWNLINE);
    }
    // a bad line is shown so
    Failure f = badline("a.obj", 3, "no such vertex", "f 1\x1b[2J", 7);
    EXPECT_EQ(failuretext(f), "f 1    ");
}

}  // namespace

namespace {

// Names in one message: all of them up to ten, then a count of the rest.
TEST(ListNames, TenNamesThenACount) {
    auto names = [](int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; i++) v.push_back("M" + std::to_string(i));
        return v;
    };
    const std::string ten = "M1, M2, M3, M4, M5, M6, M7, M8, M9";
    struct {
        int n;
        std::string listed;
    } rows[] = {
        {0, ""},
        {1, "M1"},
        {2, "M1 and M2"},
        {3, "M1, M2 and M3"},
        {10, ten + " and M10"},
        {11, ten + ", M10 and 1 more"},
        {1000000, ten + ", M10 and 999990 more"},
    };
    for (auto& r : rows) EXPECT_EQ(listnames(names(r.n)), r.listed) << r.n;
}

}  // namespace
