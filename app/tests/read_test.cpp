// The read command: every box, title and the state it leaves.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/tests/apptest.h"

using namespace apptest;
using namespace plat;

namespace {

struct ExpBox {
    bool owned;  // owned by the main window, else no owner
    std::string text, caption;
    unsigned style;
};

// Fixture files, written once.
struct Fixtures {
    Fixtures() {
        spit(path("business-model.obj"), modelObj(Order::business, 50, 48).text());
        spit(path("nude-model.obj"), modelObj(Order::nude, 50, 48).text());
        spit(path("shifted-model.obj"), modelObj(Order::business, 0, 10, 0.01).text());
        spit(path("business-head.obj"), headonly("head").text());
        spit(path("capital-head.obj"), headonly("Head").text());
        Obj o = modelObj(Order::business, 0, 98);
        o.groups[0].name = "Head";  // 3600 points and no group "head"
        spit(path("capital-model.obj"), o.text());
        Obj s = modelObj(Order::business, 0, 98);
        s.groups[0].faces.pop_back();  // the head faces now miss vertex 3502
        spit(path("head3501.obj"), s.text());
        spit(path("nofaces.obj"), "v 1 2 3\r\nv 4 5 6\r\n");
        spit(path("bad-line.obj"), "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 9\r\n");
        spit(path("Mixed.OBJ"), headonly("head").text());
        // the samples sculpted: every vertex moved far from the reference
        spit(path("sculpted-nude-model.obj"), moved(slurp(SAMPLES_DIR "/nude-model.obj")));
        spit(path("sculpted-business-morph.obj"), moved(slurp(SAMPLES_DIR "/business-morph.obj")));
    }
    // Each "v" line's x made 1.5 times as large and moved up by 0.004.
    static std::string moved(const std::string& text) {
        std::string out;
        size_t at = 0;
        while (at < text.size()) {
            size_t e = text.find('\n', at);
            e = e == std::string::npos ? text.size() : e + 1;
            std::string l = text.substr(at, e - at);
            double x, y, z;
            if (l.rfind("v ", 0) == 0 && std::sscanf(l.c_str() + 2, "%lf %lf %lf", &x, &y, &z) == 3) {
                char b[96];
                std::snprintf(b, sizeof b, "v %.6f %.6f %.6f\n", x * 1.5, y + 0.004, z);
                l = b;
            }
            out += l;
            at = e;
        }
        return out;
    }
};
const Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

struct ReadCase {
    const char* name;
    const char* file;
    std::vector<int> answers;
    std::vector<ExpBox> boxes;
    bool loaded;
    Order headtype;
    char model;
    int head;  // -2: not checked
    bool sample = false;  // file is one of the samples, else a fixture made here
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

std::vector<ExpBox> expected(const ReadCase& c, const std::string& shown) {
    std::vector<ExpBox> v;
    for (ExpBox b : c.boxes) {
        if (b.text == "$") b.text = shown;
        if (b.caption == "$") b.caption = shown;
        v.push_back(b);
    }
    return v;
}

const Order B = Order::business, N = Order::nude, none = Order::none;

const ReadCase cases[] = {
    {"business model", "business-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, isB, "$", boxOK}}, true, B, 1, 0},
    {"nude model", "nude-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, isN, "$", boxOK}}, true, N, 1, 0},
    {"shifted head", "shifted-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, neither, "$", warn}, {false, standin, "$", boxOK}},
     true, none, 1, 0},
    {"head alone, a model", "business-head.obj", {idYes}, {{true, onlyQ, "$", boxYesNoCancel}, {false, isB, "$", boxOK}}, true, B, 1, 0},
    {"head alone, a morph target", "business-head.obj", {idNo}, {{true, onlyQ, "$", boxYesNoCancel}}, true, none, 0, 0},
    {"head alone, cancelled", "business-head.obj", {idCancel}, {{true, onlyQ, "$", boxYesNoCancel}}, false, none, 0, -2},
    // said to be a morph target, it is one: not asked again
    {"Head, a morph target", "capital-head.obj", {idYes}, {{false, morphQ, "$", boxYesNoCancel}}, true, none, 0, -1},
    {"Head, cancelled", "capital-head.obj", {idCancel}, {{false, morphQ, "$", boxYesNoCancel}}, false, none, 0, -2},
    {"Head, not a morph target", "capital-head.obj", {idNo}, {{false, morphQ, "$", boxYesNoCancel}, {false, noHead, "$", warn}}, false, none, 0, -2},
    {"Head among other parts", "capital-model.obj", {}, {{false, noHead, "$", warn}}, false, none, 0, -2},
    {"head using 3501 points", "head3501.obj", {}, {{false, not3502, "$", warn}}, false, none, 0, -2},
    {"no faces", "nofaces.obj", {}, {{true, "$", badMesh, warn}}, false, none, 0, -2},
    {"bad line", "bad-line.obj", {},
     {{false, "f 1 2 9", "line 4 is bad: no such vertex", warn}, {true, "$", badMesh, warn}}, false, none, 0, -2},
    {"sample business model", "business-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, isB, "$", boxOK}},
     true, B, 1, 0, true},
    {"sample nude model", "nude-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, isN, "$", boxOK}},
     true, N, 1, 0, true},
    {"sample business head", "business-head.obj", {idYes}, {{true, onlyQ, "$", boxYesNoCancel}, {false, isB, "$", boxOK}},
     true, B, 1, 0, true},
    {"sample nude head, a morph target", "nude-head.obj", {idNo},
     {{true, onlyQ, "$", boxYesNoCancel}, {false, morphN, "$", boxOK}}, true, N, 0, 0, true},
    {"sample business morph", "business-morph.obj", {idYes},
     {{false, morphQ, "$", boxYesNoCancel}, {false, morphB, "$", boxOK}}, true, B, 0, -1, true},
    {"sculpted morph target", "sculpted-business-morph.obj", {idYes},
     {{false, morphQ, "$", boxYesNoCancel}, {false, morphB, "$", boxOK}}, true, B, 0, -1},
    {"changed model", "sculpted-nude-model.obj", {}, {{true, otherParts, "$", boxOK}, {false, changedN, "$", boxOK}},
     true, N, 1, 0},
    // Enter twice: the second answer is no question's
    {"sample nude morph, Enter", "nude-morph.obj", {idYes},
     {{false, morphQ, "$", boxYesNoCancel}, {false, morphN, "$", boxOK}}, true, N, 0, -1, true},
};

}  // namespace

class Read : public App, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(Read, BoxesTitlesAndState) {
    const ReadCase& c = GetParam();
    fixtures();
    std::string name = c.sample ? std::string(SAMPLES_DIR) + "/" + c.file : path(c.file);
    std::string shown = shownname(name);
    shell.mode = ViewMode::business;
    shell.headtype = Order::nude;
    read(name, c.answers);

    ASSERT_EQ(rec::dialogs.size(), 1u);
    const rec::Dialog& d = rec::dialogs[0];
    EXPECT_EQ(d.owner, w);
    EXPECT_EQ(d.caption, "file to read mesh from?");
    EXPECT_EQ(d.filter, filterlist(filterRead));
    EXPECT_EQ(d.cap, PATHCAP);  // the whole of the name buffer
    EXPECT_EQ(d.save, 0);

    std::vector<ExpBox> want = expected(c, shown);
    ASSERT_EQ(rec::boxes.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec::boxes[i].owner, want[i].owned ? w : nullptr);
        EXPECT_EQ(rec::boxes[i].text, want[i].text);
        EXPECT_EQ(rec::boxes[i].caption, want[i].caption);
        EXPECT_EQ(rec::boxes[i].style, want[i].style);
    }

    EXPECT_EQ(rec::repaints, std::vector<Window>{w});
    if (c.loaded) {
        EXPECT_EQ(shell.mode, ViewMode::own);
        EXPECT_EQ(shell.headtype, c.headtype);
        ASSERT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(std::string(shell.file), shown);
        EXPECT_EQ(shell.model, c.model);
        EXPECT_EQ(loadedgroup(), c.head);
        ASSERT_EQ(rec::titles.size(), 2u);
        EXPECT_EQ(rec::titles[0].text, "reading .OBJ file");
        EXPECT_EQ(rec::titles[1].text, "zembrako: " + shown);
        // the maps: head indexes in point order, each the other's inverse
        int marked = 0;
        for (int k = 0; k < loadedmesh()->np; k++) {
            marked += loadedmesh()->point[k].s;
            if (loadedPH()[k] >= 0) {
                EXPECT_EQ(loadedHP()[loadedPH()[k]], k);
            }
            EXPECT_EQ(loadedPH()[k] >= 0, loadedmesh()->point[k].s == 1);
        }
        EXPECT_EQ(marked, HEADSIZE);
        for (int h = 1; h < HEADSIZE; h++) ASSERT_LT(loadedHP()[h - 1], loadedHP()[h]);
    } else {
        // what was open (nothing here) stays as it was, its title too
        EXPECT_EQ(shell.mode, ViewMode::business);
        EXPECT_EQ(shell.headtype, Order::nude);
        EXPECT_EQ(loadedmesh(), nullptr);
        EXPECT_EQ(shell.file[0], 0);
        ASSERT_EQ(rec::titles.size(), 2u);
        EXPECT_EQ(rec::titles[0].text, "reading .OBJ file");
        EXPECT_NE(rec::titles[1].text, "reading .OBJ file");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Read, ::testing::ValuesIn(cases), [](const auto& i) {
    std::string n = i.param.name;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST_F(App, ReadModelMapsOtherPartsOff) {
    fixtures();
    read(path("business-model.obj"));
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(loadedmesh()->np, 3600);
    for (int k = 0; k < 50; k++) EXPECT_EQ(loadedPH()[k], -1);
    for (int h = 0; h < HEADSIZE; h++) EXPECT_EQ(loadedHP()[h], 50 + h);
    for (int k = 50 + HEADSIZE; k < 3600; k++) EXPECT_EQ(loadedPH()[k], -1);
}

TEST_F(App, ReadWholeObjectAsHead) {
    fixtures();
    read(path("capital-head.obj"), {idYes});
    ASSERT_NE(loadedmesh(), nullptr);
    for (int h = 0; h < HEADSIZE; h++) {
        EXPECT_EQ(loadedHP()[h], h);
        EXPECT_EQ(loadedPH()[h], h);
    }
}

TEST_F(App, FailedReadThenReadWorks) {
    fixtures();
    read(path("business-model.obj"));
    read(path("head3501.obj"));
    // the file that was open stays open
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(std::string(shell.file), shownname(path("business-model.obj")));
    forget();
    read(path("nude-model.obj"));
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(shell.headtype, Order::nude);
    EXPECT_EQ(rec::boxes.size(), 2u);
}

TEST_F(App, CancelledReadKeepsEverything) {
    fixtures();
    read(path("business-model.obj"));
    shell.mode = ViewMode::nude;
    MeshImage before = image();
    mesh* was = loadedmesh();
    forget();
    rec::picks.push_back(rec::cancel());
    EXPECT_EQ(command(cmdRead), 0);
    EXPECT_EQ(loadedmesh(), was);
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(shell.mode, ViewMode::nude);
    EXPECT_EQ(std::string(shell.file), shownname(path("business-model.obj")));
    EXPECT_TRUE(rec::boxes.empty());
    EXPECT_TRUE(rec::titles.empty());
    EXPECT_TRUE(rec::repaints.empty());
}

TEST_F(App, NotObjNameWarnsAndReads) {
    fixtures();
    std::string bak = path("Business-Model.obj.BAK");
    spit(bak, slurp(path("business-model.obj")));
    read(bak);
    ASSERT_EQ(rec::boxes.size(), 3u);
    EXPECT_EQ(rec::boxes[0].owner, w);
    EXPECT_EQ(rec::boxes[0].text, shownname(bak));
    EXPECT_EQ(rec::boxes[0].caption, "this is not an .OBJ file");
    EXPECT_EQ(rec::boxes[0].style, warn);
    EXPECT_EQ(shell.headtype, Order::business);
}

TEST_F(App, MixedCaseNameOpensAsChosenShowsLowered) {
    fixtures();
    std::string name = path("Mixed.OBJ");
    read(name, {idYes});
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(std::string(shell.file), shownname(name));
    EXPECT_EQ(std::string(shell.chosen), name);
    EXPECT_EQ(rec::titles.back().text, "zembrako: " + shownname(name));
    EXPECT_EQ(rec::boxes[0].caption, shownname(name));
}

// The reader's own box names the file as it was opened, the read command's
// boxes as it is shown.
TEST_F(App, UnreadableFileEndsInBadMesh) {
    fixtures();
    std::string name = path("Vanished.obj");
    read(name);  // chosen, then gone before it was opened
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[0].owner, nullptr);
    EXPECT_EQ(rec::boxes[0].text, name);
    EXPECT_EQ(rec::boxes[0].caption, "I can't open this file");
    EXPECT_EQ(rec::boxes[0].style, warn);
    EXPECT_EQ(rec::boxes[1].owner, w);
    EXPECT_EQ(rec::boxes[1].caption, badMesh);
    EXPECT_EQ(rec::boxes[1].text, shownname(name));
    EXPECT_EQ(loadedmesh(), nullptr);
    EXPECT_EQ(shell.file[0], 0);
    EXPECT_EQ(shell.chosen[0], 0);
}

// While a question is up the window can be painted, and menu commands and
// keys that reach it are ignored.
TEST_F(App, QuestionsHoldOffCommandsAndKeys) {
    fixtures();
    std::vector<size_t> draws, titles;
    rec::client = {0, 0, 400, 300};
    shell.mode = ViewMode::own;
    rec::whileOpen = [&] {
        send(msgPaint);
        draws.push_back(rec::draws.size());
        titles.push_back(rec::titles.size());
        EXPECT_EQ(command(cmdRead), 0);
        EXPECT_EQ(command(cmdExit), 0);
        send(msgClose);
        send(msgKeyDown, 'H');
        send(msgKeyUp, 'H', intptr_t(0xC0000001u));
    };
    read(path("business-head.obj"), {idYes});
    EXPECT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::destroyed, 0);
    EXPECT_EQ(shell.KEYS['H'], 0);
    EXPECT_EQ(shell.mode, ViewMode::own);
    ASSERT_NE(loadedmesh(), nullptr);
    // the read dialog, the question, the verdict: nothing is drawn and the
    // title stays "reading .OBJ file" until the maps exist
    EXPECT_EQ(draws, (std::vector<size_t>{0, 0, draws[2]}));
    EXPECT_GT(draws[2], 0u);
    EXPECT_EQ(titles, (std::vector<size_t>{0, 1, 3}));
}

// A failing MemRealloc for blocks of one size.
static size_t failSize;
static void* failing(void* p, size_t n) { return n == failSize ? nullptr : realloc(p, n); }
struct FailAlloc {
    void* (*was)(void*, size_t) = MemRealloc;
    explicit FailAlloc(size_t n) {
        failSize = n;
        MemRealloc = failing;
    }
    ~FailAlloc() { MemRealloc = was; }
};

TEST_F(App, NoMemoryForMeshOrMapStopsCleanly) {
    fixtures();
    for (size_t n : {loadedsize(), 3600 * sizeof(int)}) {
        SCOPED_TRACE(n);
        read(path("business-model.obj"));
        forget();
        {
            FailAlloc f(n);
            read(path("nude-model.obj"));
        }
        ASSERT_FALSE(rec::boxes.empty());
        EXPECT_EQ(rec::boxes.back().owner, nullptr);
        EXPECT_EQ(rec::boxes.back().text, "I can't get enough memory");
        EXPECT_EQ(rec::boxes.back().caption, "farmalloc");
        EXPECT_EQ(rec::boxes.back().style, warn);
        // the file that was open stays open
        ASSERT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(std::string(shell.file), shownname(path("business-model.obj")));
        EXPECT_EQ(shell.headtype, Order::business);
    }
}

// A Poser file is drawn on a mesh of the reference head: the box about the
// memory it can't get is shown once, by the allocator.
TEST_F(App, NoMemoryForAPoserFilesMeshStopsWithOneBox) {
    for (size_t n : {loadedsize(), HEADSIZE * sizeof(int)}) {
        SCOPED_TRACE(n);
        forget();
        {
            FailAlloc f(n);
            read(std::string(SAMPLES_DIR) + "/nude-morphs.cr2");
        }
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].text, "I can't get enough memory");
        EXPECT_EQ(rec::boxes[0].caption, "farmalloc");
        EXPECT_EQ(loadedmesh(), nullptr);
        EXPECT_EQ(shell.PZ, nullptr);
        EXPECT_EQ(shell.file[0], 0);
    }
}

// A morph target another program numbered its own way: matched by its faces,
// said so, written in the order asked for as the original is; key C can't
// make it another order.
TEST_F(App, AHeadNumberedSomeOtherWay) {
    const std::string text = slurp(std::string(SAMPLES_DIR) + "/business-morph.obj");
    std::vector<std::string> v;
    std::string faces;
    for (size_t b = 0, e; b < text.size(); b = e + 1) {
        e = text.find('\n', b);
        if (e == std::string::npos) e = text.size();
        std::string l = text.substr(b, e - b);
        if (l.rfind("v ", 0) == 0) v.push_back(l);
        if (l.rfind("f ", 0) == 0) faces += l + "\n";
    }
    // note: vertex i goes to (i * 3 + 11) mod 3502, every face with it
    auto to = [](long i) { return (i * 3 + 11) % 3502; };
    std::vector<std::string> moved(v.size());
    for (size_t i = 0; i < v.size(); i++) moved[size_t(to(long(i)))] = v[i];
    std::string shuffled;
    for (const std::string& l : moved) shuffled += l + "\n";
    for (size_t b = 0, e; b < faces.size(); b = e + 1) {
        e = faces.find('\n', b);
        std::istringstream in(faces.substr(b + 2, e - b - 2));
        shuffled += "f";
        for (long c; in >> c;) shuffled += " " + std::to_string(to(c - 1) + 1);
        shuffled += "\n";
    }
    spit(path("shuffled.obj"), shuffled);

    auto writenude = [&](const std::string& in, const std::string& out) {
        read(in, {idYes});
        rec::picks.push_back(rec::choose(out));
        command(cmdOutputN);
        return slurp(out);
    };
    std::string want = writenude(std::string(SAMPLES_DIR) + "/business-morph.obj", path("want.obj"));
    forget();
    read(path("shuffled.obj"), {idYes});
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[1].text.rfind("This morph target is numbered some other way: ", 0), 0u) << rec::boxes[1].text;
    EXPECT_NE(rec::boxes[1].text.find("I have put it in Business order and will write it in the order you ask for."),
              std::string::npos);
    EXPECT_EQ(shell.headtype, Order::business);
    forget();
    send(plat::msgKeyDown, 'C', 1);
    send(plat::msgKeyUp, 'C', intptr_t(0xC0000001u));
    EXPECT_EQ(shell.headtype, Order::business);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].text.rfind("I matched this head to the reference head by its faces", 0), 0u);
    EXPECT_EQ(writenude(path("shuffled.obj"), path("got.obj")), want);
}

// Faces of the Business head over the Nude head's positions: the box says
// both, and no order is taken.
TEST_F(App, FacesAgainstPositionsSayBoth) {
    std::string mix;
    auto each = [](const std::string& text, const char* start, std::string& to) {
        for (size_t b = 0, e; b < text.size(); b = e + 1) {
            e = text.find('\n', b);
            if (e == std::string::npos) e = text.size();
            if (text.compare(b, 2, start) == 0) to += text.substr(b, e - b) + "\n";
        }
    };
    each(slurp(std::string(SAMPLES_DIR) + "/nude-morph.obj"), "v ", mix);
    each(slurp(std::string(SAMPLES_DIR) + "/business-morph.obj"), "f ", mix);
    spit(path("mix.obj"), mix);
    read(path("mix.obj"), {idYes});
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[1].text, "This head's faces are in Business numbering, but its positions are the Nude order's: "
                                  "Poser takes a head by its positions, so I can't tell which order it has. If you know, "
                                  "tell me with key C.");
    EXPECT_EQ(shell.headtype, Order::none);
}

// Cancel (Escape) to either question reads nothing further: the file that
// was open stays open, drawn, with its title.
TEST_F(App, CancelledQuestionKeepsTheFileOpen) {
    fixtures();
    for (const char* next : {"capital-head.obj", "business-head.obj"}) {
        SCOPED_TRACE(next);
        read(path("nude-model.obj"));
        mesh* was = loadedmesh();
        send(msgPaint);
        std::string title = rec::titles.back().text;
        forget();
        read(path(next), {idCancel});
        EXPECT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(loadedmesh(), was);
        EXPECT_EQ(shell.headtype, Order::nude);
        EXPECT_EQ(std::string(shell.file), shownname(path("nude-model.obj")));
        EXPECT_EQ(rec::titles.back().text, title);
    }
}
