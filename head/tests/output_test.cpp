// Writing a head's mesh as both programs do: what stops it, as values, and
// the material library that goes with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "head/output.h"
#include "head/tests/headfixture.h"
#include "mesh/wholefile.h"
#include "platform/recording/recording.h"

using namespace headfix;
namespace fs = std::filesystem;

namespace {

std::string file(const std::string& name, const std::string& text) {
    std::string f = path(name);
    fs::create_directories(fs::path(f).parent_path());
    spit(f, text);
    return f;
}

// A Business model named at name, loaded into L.
void load(LoadedHead& L, const std::string& name, const std::string& text, bool whole = false) {
    ASSERT_EQ(loadhead(headfix::builtin(), L, file(name, text).c_str(), whole), headFound) << name;
}

}  // namespace

// Each thing that stops an output: nothing takes the target's place (an old
// file there stays), and what stopped it comes back as a value.
TEST(Output, WhatStopsAnOutputLeavesTheTarget) {
    const std::string model = modelObj(Order::business, 3, 4).text(), head = headonly("Head").text();
    struct {
        const char* name;
        const std::string& text;
        bool whole;       // read as a whole-object head
        HeadOutput o;
        const char* out;  // under the test folder
        OutputStop stop;
        Order told;
    } rows[] = {
        // said to be in Nude order already, so written as it is: it reads
        // back Business, and the check catches it
        {"renumbering skipped", model, false, {Order::nude, Order::nude}, "stop/skipped.obj", outputOtherOrder,
         Order::business},
        // the user's word against the head's is taken on trust
        {"taken on trust", model, false, {Order::nude, Order::nude, nullptr, false}, "stop/trust.obj", outputWritten,
         Order::business},
        // a whole-object head read back as a model has no head group
        {"no head group", head, true, {Order::business, Order::nude}, "stop/nogroup.obj", outputNotReadBack,
         Order::none},
        {"no folder", model, false, {Order::business, Order::nude}, "stop/none/x.obj", outputNotWritten, Order::none},
        {"written", model, false, {Order::business, Order::nude}, "stop/written.obj", outputWritten, Order::nude},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        LoadedHead L, R;
        load(L, std::string("stop-in/") + r.out + ".in.obj", r.text, r.whole);
        std::string out = r.stop == outputNotWritten ? path(r.out) : file(r.out, "old\n");
        Failures said;
        OutputResult got = writehead(headfix::builtin(), L, r.o, out.c_str(), R, said);
        EXPECT_EQ(got.stop, r.stop);
        EXPECT_EQ(got.told, r.told);
        EXPECT_EQ(got.readback, r.stop == outputNotReadBack ? noHeadGroup : headFound);
        if (r.stop == outputNotWritten) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].file, out);
            EXPECT_EQ(said[0].why, CANTWRITE);
            EXPECT_EQ(said[0].sys, "no such folder");
            EXPECT_FALSE(exists(out));
        } else {
            EXPECT_TRUE(said.empty());
            EXPECT_EQ(slurp(out) == "old\n", r.stop != outputWritten);
        }
        // what was written is what was read back
        if (r.stop == outputWritten) {
            EXPECT_EQ(R.type, r.told);
            EXPECT_EQ(R.m.np, L.m.np);
        }
    }
}

// No memory for the renumbering: a memory failure, never an exception, and
// nothing written.
TEST(Output, NoMemoryIsAFailure) {
    LoadedHead L, R;
    load(L, "mem.obj", modelObj(Order::business, 0, 0).text());
    std::string out = path("mem-out.obj");
    auto* old = MemRealloc;
    MemRealloc = [](void*, size_t) -> void* { return nullptr; };
    Failures said;
    OutputResult got = writehead(headfix::builtin(), L, {Order::business, Order::nude}, out.c_str(), R, said);
    MemRealloc = old;
    EXPECT_EQ(got.stop, outputNotWritten);
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.back().memory());
    EXPECT_FALSE(exists(out));
}

// The material library an output names goes with it to another folder,
// never over a file there, and a copy that fails leaves the output written.
TEST(Output, TheMaterialLibraryGoesWithTheOutput) {
    std::string text = "mtllib skin.mtl\r\n" + modelObj(Order::business, 3, 4).text();
    std::string sub = "mtllib mats/skin.mtl\r\n" + modelObj(Order::business, 3, 4).text();
    struct {
        const char* name;
        const std::string& text;
        const char* out;       // under the test folder
        const char* there;     // the library's contents there before, "" for none
        const char* material;  // what it says was copied, under the test folder; "" for nothing
        bool copied;
    } rows[] = {
        {"another folder", text, "mtl-out/a.obj", "", "mtl-out/skin.mtl", true},
        {"beside the input", text, "mtl-in/b.obj", nullptr, "", false},
        {"one there already", text, "mtl-kept/c.obj", "theirs\n", "", false},
        {"a folder that is not there", sub, "mtl-sub/d.obj", "", "mtl-sub/mats/skin.mtl", false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(fs::path(path(r.out)).parent_path());
        std::string in = file(std::string("mtl-in/") + fs::path(r.out).stem().string() + "-in.obj", r.text);
        file("mtl-in/skin.mtl", "newmtl skin\n");
        file("mtl-in/mats/skin.mtl", "newmtl skin\n");
        std::string out = path(r.out), lib = (fs::path(out).parent_path() / "skin.mtl").string();
        fs::create_directories(fs::path(out).parent_path());
        if (r.there && *r.there) spit(lib, r.there);
        LoadedHead L, R;
        ASSERT_EQ(loadhead(headfix::builtin(), L, in.c_str(), false), headFound);
        HeadOutput o{Order::business, Order::nude};
        o.input = in.c_str();
        Failures said;
        OutputResult got = writehead(headfix::builtin(), L, o, out.c_str(), R, said);
        EXPECT_EQ(got.stop, outputWritten);
        EXPECT_TRUE(exists(out));
        // the OBJ text names the library as it was
        EXPECT_EQ(slurp(out).rfind(r.text.substr(0, r.text.find('\n') + 1), 0), 0u);
        EXPECT_EQ(got.material, *r.material ? path(r.material) : "");
        EXPECT_EQ(got.materialcopied, r.copied);
        if (r.copied) {
            EXPECT_EQ(slurp(path(r.material)), "newmtl skin\n");
        }
        if (r.there && *r.there) {
            EXPECT_EQ(slurp(lib), r.there);
        }
        if (*r.material && !r.copied) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].file, path(r.material));
            EXPECT_EQ(said[0].sys, "no such folder");
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
}
