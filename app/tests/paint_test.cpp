// The paint: titles, the help screen, and the wireframe's lines.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

#include "app/tests/apptest.h"
#include "head/workflow.h"

using namespace apptest;
using namespace plat;

namespace {

// A 3502-vertex object with no head group (read as the head, answered a morph
// target) whose vertexes all sit at the origin but two:
// vertex 2 at (1, 2, 4), vertex 3 at (3, 1, 0.1). Faces 1 2 3 and 2 3 4,
// then 120 121 1 and 121 120 1.
std::string smallhead() {
    std::string o;
    for (int k = 1; k <= HEADSIZE; k++)
        o += k == 2 ? "v 1 2 4\n" : k == 3 ? "v 3 1 0.1\n" : "v 0 0 0\n";
    o += "f 1 2 3\nf 2 3 4\nf 120 121 1\nf 121 120 1\n";
    return o;
}

typedef std::vector<std::array<int, 3>> Calls;  // op, x, y

Calls calls() {
    Calls c;
    for (const rec::Draw& d : rec::draws) c.push_back({d.op, d.x, d.y});
    return c;
}

// The outline of a triangle with corners a, b, c: move to c, lines to a, b, c.
void outline(Calls& c, std::array<int, 2> a, std::array<int, 2> b, std::array<int, 2> e) {
    c.push_back({'m', e[0], e[1]});
    for (auto p : {a, b, e}) c.push_back({'l', p[0], p[1]});
}

}  // namespace

class Paint : public App {
protected:
    void load() {
        spit(path("small-head.obj"), smallhead());
        read(path("small-head.obj"), {idYes});
        ASSERT_NE(loadedmesh(), nullptr);
        ASSERT_EQ(loadedgroup(), -1);
        forget();
    }
    Calls paint() {
        rec::draws.clear();
        send(msgPaint);
        return calls();
    }
};

// Positions by hand, client 210 x 60, margin 5, y turned upwards:
// along x (u = z, v = y): box u 0..4, v 0..2; scale min(200/4, 50/2) = 25.
// along y (u = x, v = z): box u 0..3, v 0..4; scale min(200/3, 50/4) = 12.5.
// along z (u = x, v = y): box u 0..3, v 0..2; scale min(200/3, 50/2) = 25.
TEST_F(Paint, WireframeAtHandComputedPositions) {
    load();
    rec::client = {0, 0, 210, 60};
    shell.mode = ViewMode::own;
    struct {
        ViewAxis camera;
        std::array<int, 2> p0, p1, p2;
    } views[] = {
        {ViewAxis::x, {5, 55}, {105, 5}, {7, 30}},   // p2: u 0.1f * 25 + 5 = 7.5000000x, truncated
        {ViewAxis::y, {5, 55}, {17, 5}, {42, 53}},   // p1: 17.5; p2: 42.5, and 60 - 6.25000002 = 53.74999998
        {ViewAxis::z, {5, 55}, {30, 5}, {80, 30}},
    };
    for (auto& v : views) {
        SCOPED_TRACE(axisletter(v.camera));
        shell.axis = v.camera;
        Calls want;
        outline(want, v.p0, v.p1, v.p2);  // face 1 2 3
        outline(want, v.p1, v.p2, v.p0);  // face 2 3 4; vertex 4 sits with vertex 1
        outline(want, v.p0, v.p0, v.p0);  // the two faces at the origin
        outline(want, v.p0, v.p0, v.p0);
        EXPECT_EQ(paint(), want);
    }
}

// The same head with vertexes 2 and 3 moved, at other client sizes:
// tall, the horizontal scale is the tighter; flat along u or v, the zero
// extent counts as 1; with a client 0 pixels wide or high the scale is huge
// and negative, and positions beyond the range of int are clamped into it.
// t = 2^-100, so that (t - 0) * (-10 / t) is exactly -10.
TEST_F(Paint, ScaleFlatHeadsAndClamping) {
    load();
    shell.mode = ViewMode::own;
    const float t = std::ldexp(1.0f, -100);
    struct {
        const char* name;
        Rect client;
        ViewAxis camera;
        xyz v2, v3;
        std::array<int, 2> p0, p1, p2;
    } rows[] = {
        // u = z 0..4, v = y 0..2: min(50/4, 200/2) = 12.5; p2 x 6.25, y 210 - 17.5
        {"tall", {0, 0, 60, 210}, ViewAxis::x, xyz(1, 2, 4), xyz(3, 1, 0.1), {5, 205}, {55, 180}, {6, 192}},
        // u = x all 0, uu 1: min(10/1, 50/2) = 10
        {"flat u", {0, 0, 20, 60}, ViewAxis::z, xyz(0, 2, 4), xyz(0, 1, 0.1), {5, 55}, {5, 35}, {5, 45}},
        // u = x 0..3, v = z all 0, vv 1: min(200/3, 10/1) = 10
        {"flat v", {0, 0, 210, 20}, ViewAxis::y, xyz(1, 2, 0), xyz(3, 1, 0), {5, 15}, {15, 15}, {35, 15}},
        // u = x 0..t: scale (0 - 10) / t; v = y 0..2: y = 60 - (v * scale + 5)
        {"no width", {0, 0, 0, 60}, ViewAxis::z, xyz(0, 2, 4), xyz(t, 1, 0.1), {5, 55}, {5, INT_MAX}, {-5, INT_MAX}},
        // v = y 0..t: scale (0 - 10) / t; u = x 0..3: x = u * scale + 5
        {"no height", {0, 0, 210, 0}, ViewAxis::z, xyz(1, t, 4), xyz(3, 0, 0.1), {5, -5}, {INT_MIN, 5}, {INT_MIN, -5}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        rec::client = r.client;
        shell.axis = r.camera;
        loadedmesh()->point[1].a = r.v2;
        loadedmesh()->point[2].a = r.v3;
        Calls want;
        outline(want, r.p0, r.p1, r.p2);
        outline(want, r.p1, r.p2, r.p0);
        outline(want, r.p0, r.p0, r.p0);
        outline(want, r.p0, r.p0, r.p0);
        EXPECT_EQ(paint(), want);
    }
}

// A face whose corner count is 0 draws nothing, not even its move.
TEST_F(Paint, FaceWithoutCornersDrawsNothing) {
    load();
    rec::client = {0, 0, 210, 60};
    shell.mode = ViewMode::own;
    shell.axis = ViewAxis::z;
    loadedmesh()->fac[0].n = 0;  // face 1 2 3
    Calls want;
    outline(want, {30, 5}, {80, 30}, {5, 55});
    outline(want, {5, 55}, {5, 55}, {5, 55});
    outline(want, {5, 55}, {5, 55}, {5, 55});
    EXPECT_EQ(paint(), want);
}

// The Nude positions swap head indexes 119 and 120 against the Business
// ones: face 120 121 1 drawn with Nude positions is face 121 120 1 drawn
// with Business positions.
TEST_F(Paint, ReferencePositionsByMode) {
    load();
    rec::client = {0, 0, 2000, 2000};
    shell.axis = ViewAxis::z;
    shell.mode = ViewMode::business;
    Calls b = paint();
    shell.mode = ViewMode::nude;
    Calls n = paint();
    ASSERT_EQ(b.size(), 16u);
    ASSERT_EQ(n.size(), 16u);
    EXPECT_TRUE(std::equal(b.begin(), b.begin() + 8, n.begin()));  // vertexes 1 to 4 stay
    EXPECT_TRUE(std::equal(b.begin() + 8, b.begin() + 12, n.begin() + 12));
    EXPECT_TRUE(std::equal(b.begin() + 12, b.end(), n.begin() + 8));
    EXPECT_NE(b[9], b[10]);  // the two vertexes do not coincide on screen
}

TEST_F(Paint, OnlyHeadFacesDrawn) {
    spit(path("paint-model.obj"), modelObj(Order::business, 50, 48).text());
    read(path("paint-model.obj"));
    rec::client = {0, 0, 300, 300};
    MeshImage before = image();
    int moves = 0;
    for (ViewMode m : {ViewMode::own, ViewMode::business, ViewMode::nude})
        for (ViewAxis c : {ViewAxis::x, ViewAxis::y, ViewAxis::z}) {
            shell.mode = m;
            shell.axis = c;
            moves = 0;
            for (auto& d : paint()) moves += d[0] == 'm';
            EXPECT_EQ(moves, int(headfaces().size()));
        }
    EXPECT_TRUE(image() == before);
}

// A face with a vertex that is not finite is left out; the rest is drawn.
TEST_F(Paint, NonFiniteVertexDrawsNothing) {
    load();
    rec::client = {0, 0, 210, 60};
    shell.mode = ViewMode::own;
    shell.axis = ViewAxis::z;
    loadedmesh()->point[1].a.x = INFINITY;  // vertex 2: faces 1 and 2
    Calls c = paint();
    ASSERT_EQ(c.size(), 8u);
    loadedmesh()->point[1].a.x = 1;
    loadedmesh()->point[0].a.y = NAN;  // vertex 1: all faces but 2 3 4
    c = paint();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0][0], 'm');
}

TEST_F(Paint, HelpScreen) {
    rec::client = {0, 0, 640, 480};
    shell.mode = ViewMode::help;
    Calls c = paint();
    ASSERT_EQ(rec::draws.size(), 1u);
    const rec::Draw& d = rec::draws[0];
    EXPECT_EQ(d.op, 't');
    EXPECT_EQ(d.r.right, 640);
    EXPECT_EQ(d.r.bottom, 480);
    EXPECT_EQ(rec::titles.back().text, "ZEMBRAKO");
    std::vector<std::string> lines;
    std::istringstream s(d.s);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    // the help's 23 lines (the menu's entries as the menu has them), a blank
    // one, the block on Poser files, a blank one, the block on the reference
    // head
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(d.s.back(), '\n');
    const char* const want[23] = {
        " CONVERTING POSER MAN'S HEADS BETWEEN BUSINESS AND NUDE VERTEX-ORDER",
        " The Poser male head comes in two varieties. The difference is the order of the vertexes;  the "
            "internal pointers to the vertexes were changed to match.",
        " The Business and Casual Men have one variety; the Nude Man has the other variety.",
        " This is a nuisance and causes incompatibilities in use of morph targets.",
        " This program can help you to find which of these two heads a head morph target was derived from.",
        " This program can convert a mesh file between these modes, if that file includes a Poser Man head.",
        " If the mesh is displayed in the wrong one of the two modes `b' and `n', some of the mesh lines  "
            "will be crooked. This is most noticeable if the head is seen in `x' mode.  Flicking back and forth "
            "quickly between `b' and `n' modes several times will show the differences clearly.",
        " MENU OPTIONS:-",
        "   read an OBJ mesh file",
        "   output .OBJ file",
        "     output with head vertexes in Business order",
        "     output with head vertexes in Nude order",
        "   exit",
        "   help",
        " Typing these keys sets display modes thus:-",
        " h  get this help",
        " x  display the head as seen along the X-axis (= from the side)",
        " y  display the head as seen along the Y-axis (= from the top or bottom)",
        " z  display the head as seen along the Z-axis (= from the front or back)",
        " c  tell the computer whether the head is Business or Nude type or neither/unknown",
        " v  display the head with its own vertexes",
        " b  display the head with the Poser 4 Business Man's head's vertexes",
        " n  display the head with the Poser 4 Nude Man's head's vertexes",
    };
    for (int i = 0; i < 23; i++) EXPECT_EQ(lines[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(lines[23], "");
    // every kind of file read is named
    for (const char* kind : {".obj", ".obz", ".cr2", ".crz", ".pz2", ".p2z", ".pz3", ".pzz", ".fc2", ".fcz", ".pmd",
                             "morph packages"})
        EXPECT_NE(lines[24].find(kind), std::string::npos) << kind;
    EXPECT_EQ(lines[25], " f  fit the view to what the head morph moves, or to the whole head again");
    EXPECT_EQ(lines[26], " m  show the next head morph of a Poser file, Shift+m the one before;  l  list its head "
                         "morphs with their orders, to choose one or to tell the order of all unsure ones at once;  c  "
                         "tell the order of the morph shown");
    EXPECT_EQ(lines[27], " Page Down, Page Up, the arrows and Home scroll this help");
    EXPECT_EQ(lines[28], "");
    EXPECT_EQ(lines[29].rfind(" Reference head: a stand-in built into this program, not the Poser head", 0), 0u);
    EXPECT_EQ(lines[30].rfind(" To use your own, read your Poser 4 Business Man's or Nude Man's head", 0), 0u);
    // the status line says how to scroll it
    EXPECT_EQ(rec::statuses.back(), "no file open: read one with the menu's first entry (Alt+R); help: Page Down and "
                                    "Page Up scroll it");
}

// The help scrolls by its lines: Down and Up by one, Page Down and Page Up by
// five, Home to the top, never past its last line or before its first; only
// on the help screen.
TEST_F(Paint, HelpScrolls) {
    rec::client = {0, 0, 640, 480};
    shell.mode = ViewMode::help;
    auto press = [&](int k) {
        send(msgKeyDown, uintptr_t(k), 1);
        send(msgKeyUp, uintptr_t(k), intptr_t(0xC0000001u));
    };
    std::string all = HelpScreen;
    int lines = int(std::count(all.begin(), all.end(), '\n'));
    struct {
        int key, top;
    } steps[] = {{keyUp, 0}, {keyDown, 1}, {keyNext, 6}, {keyPrior, 1}, {keyPrior, 0}, {keyHome, 0}};
    for (auto& st : steps) {
        press(st.key);
        EXPECT_EQ(shell.helptop, st.top);
        paint();
        ASSERT_EQ(rec::draws.size(), 1u);
        // the text drawn starts at that line of the help
        size_t at = 0;
        for (int i = 0; i < st.top; i++) at = all.find('\n', at) + 1;
        EXPECT_EQ(rec::draws[0].s, all.substr(at));
    }
    for (int i = 0; i < lines + 3; i++) press(keyNext);
    EXPECT_EQ(shell.helptop, lines - 1);
    paint();
    ASSERT_EQ(rec::draws.size(), 1u);
    EXPECT_FALSE(rec::draws[0].s.empty());
    // off the help screen the keys do nothing
    shell.mode = ViewMode::own;
    press(keyHome);
    EXPECT_EQ(shell.helptop, lines - 1);
}

// No rectangle, an empty one, or no surface: the help is left out, the
// title is still set.
TEST_F(Paint, HelpNeedsRectangleAndSurface) {
    shell.mode = ViewMode::help;
    struct {
        Rect r;
        int ok, surface;
    } rows[] = {{{0, 0, 640, 480}, 0, 1}, {{0, 0, 0, 480}, 1, 1}, {{0, 0, 640, 0}, 1, 1}, {{0, 0, 640, 480}, 1, 0}};
    for (auto& r : rows) {
        forget();
        rec::client = r.r;
        rec::clientOK = r.ok;
        rec::noSurface = !r.surface;
        EXPECT_TRUE(paint().empty());
        ASSERT_EQ(rec::titles.size(), 1u);
        EXPECT_EQ(rec::titles[0].text, "ZEMBRAKO");
        EXPECT_EQ(rec::begins, 1);
        EXPECT_EQ(rec::ends, 1);
    }
}

TEST_F(Paint, Titles) {
    char LL[512];
    // nothing loaded: the program name on the help screen, else no title
    shell.mode = ViewMode::help;
    EXPECT_EQ(PaintPicture(ShellView(), {0, 0, 0, 0}, 1, nullptr, LL), 1);
    EXPECT_STREQ(LL, "ZEMBRAKO");
    for (ViewMode m : {ViewMode::own, ViewMode::business, ViewMode::nude}) {
        shell.mode = m;
        rec::titles.clear();
        EXPECT_EQ(PaintPicture(ShellView(), {0, 0, 100, 100}, 1, nullptr, LL), 0);
        EXPECT_TRUE(paint().empty());
        EXPECT_TRUE(rec::titles.empty());
    }
    load();
    std::strcpy(shell.file, "c:\\meshes\\head.obj");
    // how the order was told: by its positions (the verdict, said no more),
    // by its faces, or by the user (key C, against the verdict or with none)
    struct {
        Order headtype, verdict;
        bool byfaces;
        ViewMode mode;
        const char* title;
    } rows[] = {
        {Order::business, Order::business, false, ViewMode::nude, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Business type: shown with Nude Man's head vertexes"},
        {Order::nude, Order::nude, false, ViewMode::business, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Nude type: shown with Business Man's head vertexes"},
        {Order::none, Order::none, false, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  type unknown: shown with its own head vertexes"},
        {Order::none, Order::none, false, ViewMode::help, "ZEMBRAKO: c:\\meshes\\head.obj: head  type unknown: shown with its own head vertexes"},
        {Order::nude, Order::nude, true, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Nude type (by its faces): shown with its own head vertexes"},
        {Order::nude, Order::business, false, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Nude type (as you told me): shown with its own head vertexes"},
        {Order::business, Order::nude, true, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Business type (as you told me): shown with its own head vertexes"},
        {Order::business, Order::none, false, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  is Business type (as you told me): shown with its own head vertexes"},
        {Order::none, Order::business, false, ViewMode::own, "ZEMBRAKO: c:\\meshes\\head.obj: head  type unknown: shown with its own head vertexes"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.title);
        shell.headtype = r.headtype;
        shell.verdict = r.verdict;
        shell.byfaces = r.byfaces;
        shell.mode = r.mode;
        rec::client = {0, 0, 300, 200};
        Calls c = paint();
        EXPECT_EQ(rec::titles.back().text, r.title);
        EXPECT_FALSE(c.empty());
        EXPECT_EQ(c[0][0], r.mode == ViewMode::help ? 't' : 'm');
    }
}

// A view of a mesh the shell does not hold draws what the shell would draw
// had it loaded that mesh, and leaves the shell's state alone.
TEST_F(Paint, ViewOfAnotherMesh) {
    load();
    rec::client = {0, 0, 210, 60};
    shell.axis = ViewAxis::y;
    shell.mode = ViewMode::own;
    Calls drawn = paint();
    ASSERT_FALSE(drawn.empty());
    LoadedHead L;
    std::string f = path("small-head.obj");
    Failures said;
    ASSERT_EQ(L.m.readOBJ(f.c_str(), said), 1);
    L.HP.assign(HEADSIZE, 0);
    L.PH.assign(size_t(L.m.np), 0);
    for (int k = 0; k < L.m.np; k++) L.HP[size_t(k)] = L.PH[size_t(k)] = k;
    L.head = -1;
    ReleaseMesh();
    shell.mode = ViewMode::help;
    shell.axis = ViewAxis::z;
    PaintView V = {&L, &shell.ref, ViewMode::own, ViewAxis::y, Order::nude, "other.obj"};
    rec::draws.clear();
    char LL[512];
    EXPECT_EQ(PaintPicture(V, {0, 0, 210, 60}, 1, plat::BeginDraw(w), LL), 1);
    EXPECT_EQ(calls(), drawn);
    EXPECT_STREQ(LL, "ZEMBRAKO: other.obj: head  is Nude type: shown with its own head vertexes");
    EXPECT_EQ(loadedmesh(), nullptr);
    EXPECT_EQ(shell.mode, ViewMode::help);
    EXPECT_EQ(shell.axis, ViewAxis::z);
    rec::begins = 0;
}
