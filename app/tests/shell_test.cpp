// The shell helpers: file-name dialogs, the ".obj" check, LC, Farmalloc.
#include <cstdlib>

#include "app/tests/apptest.h"

using namespace apptest;
using namespace plat;

TEST_F(App, GetFileNameKeepsChoiceShowsLowered) {
    char name[256] = "Old.obj", shown[256] = "";
    rec::picks = {rec::choose("C:\\MESHES\\HEAD.OBJ"), rec::cancel()};
    EXPECT_EQ(GetFileName(w, name, shown, "file to write mesh to?", filterOBJ, 1), 1);
    EXPECT_STREQ(name, "C:\\MESHES\\HEAD.OBJ");
    EXPECT_STREQ(shown, "c:\\meshes\\head.obj");
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].offered, "Old.obj");
    EXPECT_EQ(rec::dialogs[0].titlecap, 256);
    // a cancel leaves the chosen name and returns 0
    EXPECT_EQ(GetFileName(w, name, shown, "t", filterOBJ, 0), 0);
    EXPECT_STREQ(name, "C:\\MESHES\\HEAD.OBJ");
    EXPECT_STREQ(shown, "c:\\meshes\\head.obj");
}

TEST(Shell, OrderedName) {
    struct {
        const char* name;
        char order;
        const char* offered;
    } rows[] = {
        {"/m/model.obj", 'n', "/m/model-nude.obj"},
        {"/m/model.obj", 'b', "/m/model-business.obj"},
        {"/m/model-nude.OBJ", 'b', "/m/model-business.OBJ"},
        {"/m/Model-Business.obj", 'n', "/m/Model-nude.obj"},
        {"/m/model-nude.obj", 'n', "/m/model-nude.obj"},
        {"/m.d/model", 'n', "/m.d/model-nude"},
        {"/m/.obj", 'b', "/m/.obj-business"},
        {"/m/-nude.obj", 'b', "/m/-nude-business.obj"},
        {"head.tar.obj", 'n', "head.tar-nude.obj"},
        {"", 'n', "-nude"},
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
    OrderedName(full.c_str(), 'b', out, sizeof out);
    EXPECT_EQ(std::string(out), full);
}

TEST_F(App, CheckOBJName) {
    struct {
        const char* name;
        bool warns;
    } rows[] = {{"a.OBJ", false}, {"a.Obj", false}, {".obj", false}, {"x/MODEL.OBJ", false},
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
