// The reference head in use: telling the Poser 4 man's own head, keeping a
// user's head, and setting the reference up at start from what is kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "head/kepthead.h"
#include "head/realhead.h"
#include "head/reference.h"
#include "head/tests/headfixture.h"
#include "head/workflow.h"
#include "platform/recording/recording.h"

using namespace headfix;

namespace {

std::string other(const char* name) { return std::string(OTHERHEAD_DIR) + "/" + name; }

std::vector<std::string> flines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (l.rfind("f ", 0) == 0) out.push_back(l);
    return out;
}

struct ReferenceHead : testing::Test {
    void SetUp() override {
        freshsettings();
        rec::reset();
    }

    // Keeps the head of file, told real in the given order, as the reference.
    static void keepfrom(const std::string& file, Order order) {
        LoadedHead L;
        ASSERT_EQ(loadhead(builtin(), L, file.c_str(), false), headFound);
        std::vector<XYZ> pos;
        std::vector<std::string> why;
        ASSERT_EQ(realhead(L, pos, why), order);
        ASSERT_EQ(keephead(L, order, pos), "");
    }
};

}  // namespace

// The Poser man's own head in either order is told by the facts alone; the
// stand-in meets them too but is the built-in head; a moved head meets none.
TEST_F(ReferenceHead, TellsTheRealHeadAndItsOrder) {
    struct {
        std::string file;
        Order order;
        bool builtin;
    } rows[] = {
        {other("other-business-head.obj"), Order::business, false}, {other("other-nude-model.obj"), Order::nude, false},
        {std::string(SAMPLES_DIR) + "/nude-head.obj", Order::nude, true},
        {std::string(SAMPLES_DIR) + "/business-model.obj", Order::business, true},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.file);
        LoadedHead L;
        ASSERT_EQ(loadhead(builtin(), L, r.file.c_str(), false), headFound);
        std::vector<XYZ> pos;
        std::vector<std::string> why;
        EXPECT_EQ(realhead(L, pos, why), r.order);
        EXPECT_TRUE(why.empty());
        EXPECT_EQ(isbuiltinhead(L), r.builtin);
        EXPECT_EQ(L.type, r.builtin ? r.order : Order::none);  // the stand-in tells only itself
    }
    std::string shifted = path("shifted.obj");
    spit(shifted, modelObj(Order::business, 0, 0, 0.01).text());
    LoadedHead S;
    ASSERT_EQ(loadhead(builtin(), S, shifted.c_str(), false), headFound);
    std::vector<XYZ> pos;
    std::vector<std::string> why;
    EXPECT_EQ(realhead(S, pos, why), Order::none);
    ASSERT_FALSE(why.empty());
    EXPECT_EQ(why.front(), "in Business order: x runs from -0.02856 to 0.04856, not from -0.03856 to 0.03856");
    EXPECT_EQ(why.back().rfind("in Nude order: ", 0), 0u);
}

// Kept from a head in Nude order: the Business positions with the file's
// own digits, the faces renumbered to match, read back and used at start.
TEST_F(ReferenceHead, KeptHeadIsBusinessOrderAndUsedAtStart) {
    ASSERT_NO_FATAL_FAILURE(keepfrom(other("other-nude-model.obj"), Order::nude));

    std::string kept = keptheadfile();
#ifdef _WIN32
    EXPECT_EQ(kept, path("settings") + "\\ZEMBRAKO\\reference-head.obj");
#else
    EXPECT_EQ(kept, path("settings") + "/zembrako/reference-head.obj");
#endif
    std::string text = slurp(kept), business = slurp(other("other-business-head.obj"));
    EXPECT_EQ(flines(text), flines(business));
    EXPECT_NE(text.find("\nv -0.020263 0.704144 0.032351\n"), std::string::npos);

    std::string said;
    Reference ref = startreference(said);
    EXPECT_EQ(said, "");
    EXPECT_EQ(ref.kind, refKept);
    EXPECT_EQ(ref.file, kept);
    LoadedHead B;
    ASSERT_EQ(loadhead(ref, B, other("other-business-model.obj").c_str(), false), headFound);
    EXPECT_EQ(B.type, Order::business);
    LoadedHead S;
    ASSERT_EQ(loadhead(ref, S, (std::string(SAMPLES_DIR) + "/business-model.obj").c_str(), false), headFound);
    EXPECT_EQ(S.type, Order::none);
    // the built-in head is a value of its own, untouched by the kept one
    LoadedHead T;
    ASSERT_EQ(loadhead(builtin(), T, (std::string(SAMPLES_DIR) + "/business-model.obj").c_str(), false), headFound);
    EXPECT_EQ(T.type, Order::business);

    EXPECT_EQ(forgethead(), "");
    EXPECT_FALSE(exists(kept));
    EXPECT_EQ(startreference(said).kind, refBuiltin);
    EXPECT_EQ(said, "");
}

// A damaged kept head is not used, and the message names the file and the
// check that failed; a missing one is silently not used.
TEST_F(ReferenceHead, DamagedKeptHeadFallsBack) {
    ASSERT_NO_FATAL_FAILURE(keepfrom(other("other-business-head.obj"), Order::business));
    std::string kept = keptheadfile(), good = slurp(kept);
    size_t v2 = good.find("\nv ", good.find("\nv ") + 1) + 1;  // vertex 2's line
    std::string moved = good.substr(0, v2) + "v -0.020403 0.706367 0.032112" + good.substr(good.find('\n', v2));
    struct {
        const char* name;
        std::string text;  // empty: a folder in the file's place
        const char* says;
    } rows[] = {
        {"one position moved", moved, "it has been changed since it was kept"},
        {"cut short", good.substr(0, good.size() / 2), "is not a position of three numbers"},
        {"cut at a line end", good.substr(0, v2), "1 vertexes, not 3502"},
        {"without its check sum", good.substr(0, good.find("# sum")), "its check sum differs"},
        {"unreadable", "", "it cannot be read"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove_all(kept);
        if (r.text.empty()) std::filesystem::create_directory(kept);
        else spit(kept, r.text);
        std::string said;
        Reference ref = startreference(said);
        EXPECT_EQ(said.rfind("I can't use the reference head kept in " + kept + " (", 0), 0u) << said;
        EXPECT_NE(said.find(r.says), std::string::npos) << said;
        EXPECT_NE(said.find("), so I use my built-in head instead"), std::string::npos) << said;
        EXPECT_EQ(ref.kind, refBuiltin);
        EXPECT_EQ(ref.bv[1].z, builtinbv[1].z);
    }
    std::filesystem::remove_all(kept);
    std::string said = "not cleared";
    EXPECT_EQ(startreference(said).kind, refBuiltin);
    EXPECT_EQ(said, "");
}

#ifndef _WIN32
// The settings folder: XDG_CONFIG_HOME when absolute, else ~/.config; no
// home at all leaves the built-in head in use without a word.
TEST_F(ReferenceHead, WhereTheHeadIsKept) {
    std::string xdg = getenv("XDG_CONFIG_HOME"), home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(keptheadfile(), xdg + "/zembrako/reference-head.obj");
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(keptheadfile(), "/home/someone/.config/zembrako/reference-head.obj");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(keptheadfile(), "/home/someone/.config/zembrako/reference-head.obj");
    unsetenv("HOME");
    EXPECT_EQ(keptheadfile(), "");
    std::string said;
    EXPECT_EQ(startreference(said).kind, refBuiltin);
    EXPECT_EQ(said, "");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}
#endif
