// The shell helpers: file-name dialogs, the ".obj" check, LC, Farmalloc.
#include <cstdlib>

#include "app/tests/apptest.h"

using namespace apptest;
using namespace plat;

// Windows shows a name lower-cased, as its names are the same in any case;
// elsewhere the lower-cased name would be another file, and it is shown as
// chosen.
TEST_F(App, GetFileNameKeepsChoiceShowsLowered) {
    char name[PATHCAP] = "Old.obj", shown[PATHCAP] = "";
#ifdef _WIN32
    const char* const want = "c:\\meshes\\head.obj";
#else
    const char* const want = "C:\\MESHES\\HEAD.OBJ";
#endif
    rec::picks = {rec::choose("C:\\MESHES\\HEAD.OBJ"), rec::cancel()};
    EXPECT_EQ(GetFileName(w, name, shown, "file to write mesh to?", filterOBJ, 1), 1);
    EXPECT_STREQ(name, "C:\\MESHES\\HEAD.OBJ");
    EXPECT_STREQ(shown, want);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].offered, "Old.obj");
    EXPECT_EQ(rec::dialogs[0].titlecap, PATHCAP);
    // a cancel leaves the chosen name and returns 0
    EXPECT_EQ(GetFileName(w, name, shown, "t", filterOBJ, 0), 0);
    EXPECT_STREQ(name, "C:\\MESHES\\HEAD.OBJ");
    EXPECT_STREQ(shown, want);
}

TEST(Shell, OrderedName) {
    struct {
        const char* name;
        Order order;
        const char* offered;
    } rows[] = {
        {"/m/model.obj", Order::nude, "/m/model-nude.obj"},
        {"/m/model.obj", Order::business, "/m/model-business.obj"},
        {"/m/model-nude.OBJ", Order::business, "/m/model-business.OBJ"},
        {"/m/Model-Business.obj", Order::nude, "/m/Model-nude.obj"},
        {"/m/model-nude.obj", Order::nude, "/m/model-nude.obj"},
        {"/m.d/model", Order::nude, "/m.d/model-nude"},
        {"/m/.obj", Order::business, "/m/.obj-business"},
        {"/m/-nude.obj", Order::business, "/m/-nude-business.obj"},
        {"head.tar.obj", Order::nude, "head.tar-nude.obj"},
        {"", Order::nude, "-nude"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        char out[256];
        OrderedName(r.name, r.order, out, sizeof out);
        EXPECT_STREQ(out, r.offered);
    }
    // when the made name would not fit, the name itself
    std::string full(250, 'a');
    char out[256];
    OrderedName(full.c_str(), Order::business, out, sizeof out);
    EXPECT_EQ(std::string(out), full);
}

TEST_F(App, CheckOBJName) {
    struct {
        const char* name;
        bool warns;
    } rows[] = {{"a.OBJ", false}, {"a.Obj", false}, {".obj", false}, {"x/MODEL.OBJ", false},
                {"a.obz", false}, {"a.OBZ", false}, {"a.obz.gz", true}, {"a.obx", true},
                {"model.obj.bak", true}, {"a.ob", true}, {"head", true}, {"obj", true}, {"", true},
                {"a.o\xC2\xBA", true}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        rec::boxes.clear();
        CheckOBJName(w, r.name);
        ASSERT_EQ(rec::boxes.size(), r.warns ? 1u : 0u);
        if (!r.warns) continue;
        EXPECT_EQ(rec::boxes[0].owner, w);
        EXPECT_EQ(rec::boxes[0].text, r.name);
        EXPECT_EQ(rec::boxes[0].caption, "this is not an .OBJ file");
        EXPECT_EQ(rec::boxes[0].style, boxOK | boxExclamation);
    }
}

// Whether a dialog pattern ("*.OBJ;*.OBZ") takes name, as the dialogs do:
// by its ending, in any case.
static bool takes(const std::string& pattern, std::string name) {
    LC(name.data());
    std::string p = pattern + ";";
    LC(p.data());
    for (size_t a = 0, b; (b = p.find(';', a)) != std::string::npos; a = b + 1) {
        std::string end = p.substr(a + 1, b - a - 1);  // "*.obj" less the star
        if (name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) return true;
    }
    return false;
}

// The read dialog's first filter takes every file the program reads; each
// further one a kind, labelled in words with its endings; the save dialogs
// take what they write.
TEST(Shell, FiltersSayInWordsWhatTheyTake) {
    struct {
        const char* name;
        bool obj, poser, written;  // an OBJ file, a Poser file, a Poser file the output command writes
    } rows[] = {
        {"m.obj", true, false, false},  {"M.OBZ", true, false, false},  {"c.cr2", false, true, true},
        {"c.CRZ", false, true, true},   {"p.pz2", false, true, true},   {"p.p2z", false, true, true},
        {"s.pz3", false, true, true},   {"s.pzz", false, true, true},   {"f.fc2", false, true, true},
        {"f.fcz", false, true, true},   {"b.pmd", false, true, false},  {"x.mtl", false, false, false},
        {"x.txt", false, false, false}, {"x.png", false, false, false},
    };
    std::vector<std::string> read = filterlist(filterRead), obj = filterlist(filterOBJ),
                             poser = filterlist(filterPoser);
    ASSERT_EQ(read.size(), 6u);
    EXPECT_EQ(read[0], "OBJ and Poser files");
    EXPECT_EQ(read[2], "OBJ files (.obj .obz)");
    EXPECT_EQ(read[4], "Poser files (.cr2 .crz .pz2 .p2z .pz3 .pzz .fc2 .fcz .pmd)");
    EXPECT_EQ(obj, std::vector<std::string>(read.begin() + 2, read.begin() + 4));
    ASSERT_EQ(poser.size(), 2u);
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(takes(read[1], r.name), r.obj || r.poser);
        EXPECT_EQ(takes(read[3], r.name), r.obj);
        EXPECT_EQ(takes(read[5], r.name), r.poser);
        EXPECT_EQ(takes(poser[1], r.name), r.written);
        // a label names each ending it takes
        std::string end = r.name;
        end = end.substr(end.find('.'));
        LC(end.data());
        for (const std::string* f : {&read[2], &read[4], &poser[0]})
            EXPECT_EQ(takes(f[1], r.name),
                      f[0].find(" " + end) != std::string::npos || f[0].find("(" + end) != std::string::npos)
                << f[0];
    }
}

TEST(Shell, LCLowersOnlyAsciiCapitals) {
    char s[] = "AZaz@[`{09\xC0\xC9\xFF";
    LC(s);
    EXPECT_STREQ(s, "azaz@[`{09\xC0\xC9\xFF");
}

static void* none(void*, size_t) { return nullptr; }

TEST_F(App, FarmallocWarnsOnlyWhenBytesWereWanted) {
    void* p = Farmalloc(100);
    ASSERT_NE(p, nullptr);
    Farfree(p);
    auto was = MemRealloc;
    MemRealloc = none;
    EXPECT_EQ(Farmalloc(0), nullptr);
    EXPECT_TRUE(rec::boxes.empty());
    EXPECT_EQ(Farmalloc(100), nullptr);
    MemRealloc = was;
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].owner, nullptr);
    EXPECT_EQ(rec::boxes[0].text, "I can't get enough memory");
    EXPECT_EQ(rec::boxes[0].caption, "farmalloc");
    EXPECT_EQ(rec::boxes[0].style, boxOK | boxExclamation);
}
