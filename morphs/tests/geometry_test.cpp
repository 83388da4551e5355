// The geometry a character names by figureResFile: the path found in its
// text, the file it resolves to in a Runtime folder tree, and the Poser
// man's own head told in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "head/reference.h"
#include "morphs/geometry.h"
#include "morphs/tests/figurefixture.h"
#include "morphs/tests/foreigngzip.h"
#include "head/tests/headfixture.h"

namespace fs = std::filesystem;

using headfix::builtin;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

const fs::path otherhead = OTHERHEAD_DIR;
const std::string business = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2");

TEST(FigureResFile, TheFirstStatementsPathTrimmedAndUnquoted) {
    struct {
        const char* what;
        std::string text;
        const char* path;
    } rows[] = {
        {"Poser's form", figurefix::character(":Runtime:Geometries:BusinessMan:blMilRez.obj", business),
         ":Runtime:Geometries:BusinessMan:blMilRez.obj"},
        {"quoted, with spaces, CR LF", figurefix::character("\"C:\\Poser 4\\Runtime\\Geometries\\Nude Man\\nm.obj\"",
                                                            business, "\r\n"),
         "C:\\Poser 4\\Runtime\\Geometries\\Nude Man\\nm.obj"},
        {"unquoted spaces, blanks around", "{\nfigureResFile \t:Runtime:Geometries:Business Man:blMilRez.obj \t\r\n",
         ":Runtime:Geometries:Business Man:blMilRez.obj"},
        {"the first of two", "figureResFile a.obj\nfigureResFile b.obj\n", "a.obj"},
        {"indented, at the end without a line end", "{\n\tfigureResFile /x/y.obz", "/x/y.obz"},
        {"an empty statement passed over", "figureResFile\nfigureResFile \"\"\nfigureResFile c.obj\n", "c.obj"},
        {"only inside another word", "myfigureResFile a.obj\nfigureResFileGeom b.obj\n", ""},
        {"none", business, ""},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(figureresfile(r.text), r.path);
    }
}

class Geometry : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zembrako-geometry-" + std::to_string(getpid()));
    void SetUp() override {
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
};

// Poser's form under the Runtime folder that holds the character, a full
// path as written, else the file's name beside the character; and when none
// is there, every place looked at named.
TEST_F(Geometry, ResolvedAsABinaryMorphFileIs) {
    const std::string obj = "v 0 0 0\n";
    std::string man = put("Runtime/Geometries/Man/man.obj", obj);
    std::string spaced = put("Runtime/Geometries/Nude Man/nude man.obz", obj);
    std::string beside = put("Runtime/libraries/character/X/beside.obj", obj);
    // note: the places in this system's own form, as they are looked at
    auto native = [](const fs::path& p) { return fs::absolute(p).make_preferred().string(); };
    std::string cr2 = native(dir / "Runtime/libraries/character/X/man.cr2");
    struct {
        std::string ref;
        std::string found;
    } rows[] = {
        {":Runtime:Geometries:Man:man.obj", man},
        {"\":Runtime:Geometries:Nude Man:nude man.obz\"", spaced},
        {"C:\\Program Files\\Poser\\Runtime\\Geometries\\Man\\man.obj", man},
        {man, man},
        {"\"" + spaced + "\"", spaced},
        {":Runtime:Geometries:Gone:beside.obj", beside},
        {"beside.obj", beside},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.ref);
        put("Runtime/libraries/character/X/man.cr2", figurefix::character(r.ref, business));
        std::string text;
        Failures said;
        ASSERT_TRUE(readposertext(cr2.c_str(), text, said));
        FigureGeometry g = figuregeometry(text, cr2.c_str(), said);
        EXPECT_TRUE(said.empty()) << said[0].why;
        EXPECT_EQ(fs::path(g.file), fs::path(r.found));
    }

    std::string gone = native(dir / "Runtime/libraries/character/X/gone.obj");
    std::string far = (dir / "nowhere" / "gone.obj").string();
    struct {
        std::string ref;
        std::string why;
    } missing[] = {
        {":Runtime:Geometries:Gone:gone.obj",
         "I can't find its geometry :Runtime:Geometries:Gone:gone.obj, looked for at " +
             native(dir / "Runtime/Geometries/Gone/gone.obj") + " or " + gone},
        {far, "I can't find its geometry " + far + ", looked for at " + far + " or " + gone},
        {"gone.obj", "I can't find its geometry gone.obj, looked for at " + gone},
    };
    for (auto& r : missing) {
        SCOPED_TRACE(r.ref);
        Failures said;
        FigureGeometry g = figuregeometry(figurefix::character(r.ref, business), cr2.c_str(), said);
        EXPECT_EQ(g.file, "");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].file, cr2);
        EXPECT_EQ(said[0].why, r.why);
    }
    Failures said;
    FigureGeometry g = figuregeometry(business, cr2.c_str(), said);
    EXPECT_EQ(g.named, "");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].file, cr2);
    EXPECT_EQ(said[0].why, "it names no geometry (figureResFile)");
}

// A compressed character's text, as a plain one's; a damaged one refused.
TEST_F(Geometry, ReadsACompressedCharactersText) {
    std::string text = figurefix::character(":Runtime:Geometries:Man:man.obj", business);
    std::string crz = put("man.crz", foreigngzip(text, 9, "man.cr2"));
    std::string got;
    Failures said;
    ASSERT_TRUE(readposertext(crz.c_str(), got, said));
    EXPECT_EQ(got, text);
    std::string cut = foreigngzip(text, 9, "man.cr2");
    std::string damaged = put("cut.crz", cut.substr(0, cut.size() / 2));
    EXPECT_FALSE(readposertext(damaged.c_str(), got, said));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].why, "this compressed file is damaged");
    EXPECT_FALSE(readposertext((dir / "none.cr2").string().c_str(), got, said));
    EXPECT_EQ(said.back().why, "I can't open this file");
}

// The group "head" of a whole figure, plain or compressed, in either order;
// not the built-in head, nor a geometry without a group "head" (even one of
// 3502 points), nor a file that is no mesh.
TEST_F(Geometry, TellsTheFiguresOwnHead) {
    std::string model = slurp(otherhead / "other-business-model.obj");
    std::string standin = slurp(fs::path(SAMPLES_DIR) / "business-model.obj");
    // note: the head alone, 3502 points, so that only its group's name is
    // wrong
    std::string nohead = slurp(otherhead / "other-business-head.obj");
    nohead.replace(nohead.find("\ng head"), 7, "\ng skull");
    struct {
        std::string name, bytes;
        Order order;
    } rows[] = {
        {"man.obj", model, Order::business},
        {"man.obz", foreigngzip(model, 6, "man.obj"), Order::business},
        {"nude.obj", slurp(otherhead / "other-nude-model.obj"), Order::nude},
        {"standin.obj", standin, Order::none},
        {"nohead.obj", nohead, Order::none},
        {"notobj.obj", business, Order::none},
    };
    std::vector<XYZ> first;
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::string f = put(r.name, r.bytes);
        LoadedHead L;
        std::vector<XYZ> pos;
        EXPECT_EQ(geometryhead(builtin(), f.c_str(), L, pos), r.order);
        if (r.order == Order::none) continue;
        // note: Business positions whichever order the geometry has
        ASSERT_EQ(pos.size(), size_t(HEADSIZE));
        if (first.empty()) first = pos;
        for (int k = 0; k < HEADSIZE; k += 97) EXPECT_EQ(pos[size_t(k)].x, first[size_t(k)].x) << k;
    }
}

}  // namespace
