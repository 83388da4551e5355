// Writing a Poser file's head morphs in an order, as both programs do: what
// stops it comes back as a value, and nothing is written over a file read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "head/head.h"
#include "head/tests/headfixture.h"
#include "morphs/output.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/posergen.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

const std::string business = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2");
const std::string nude = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");

class PoserOutput : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zembrako-poseroutput-" + std::to_string(getpid()));
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }

    std::string put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Reads file into p and tells its head morphs.
    void read(Package& p, std::vector<PackageMorph>& morphs, const std::string& file) {
        Failures said;
        ASSERT_EQ(readpackage(p, file.c_str(), said), 1);
        ASSERT_TRUE(tellpackage(headfix::builtin(), p, morphs, said));
        ASSERT_TRUE(said.empty());
    }
};

}  // namespace

// The morphs that can't be renumbered stop the plan, all of one kind named;
// a mixed one before an unsure one, which --from or a key settles.
TEST_F(PoserOutput, PlanStopsOnMorphsItCantRenumber) {
    Package p;
    std::vector<PackageMorph> told;
    read(p, told, put("b.cr2", business));
    ASSERT_EQ(told.size(), 2u);
    struct {
        const char* what;
        Order first, second;
        PoserStop stop;
        std::vector<size_t> which;
    } rows[] = {
        {"both told", Order::business, Order::either, poserGoes, {}},
        {"one unsure", Order::business, Order::unsure, poserUnsure, {1}},
        {"both unsure", Order::unsure, Order::unsure, poserUnsure, {0, 1}},
        {"unsure and mixed", Order::unsure, Order::mixed, poserMixed, {1}},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<PackageMorph> m = told;
        m[0].m.order = r.first, m[1].m.order = r.second;
        Failures said;
        PoserPlan plan = planposer(p, m, Order::nude, said);
        EXPECT_EQ(plan.stop, r.stop);
        EXPECT_EQ(plan.which, r.which);
        EXPECT_EQ(plan.tables.size(), r.stop == poserGoes ? p.files.size() : 0u);
        EXPECT_TRUE(said.empty());
    }
    // a package with a file found nowhere is not planned at all
    posergen::package(dir / "pkg", business, nude, true);
    Package q;
    std::vector<PackageMorph> qm;
    read(q, qm, (dir / "pkg" / posergen::pkgdir / "Load All.pz2").string());
    Failures said;
    EXPECT_EQ(planposer(q, qm, Order::nude, said).stop, poserUnfound);
}

// A file with its binary morph file: written beside the output, or stopped
// before anything is written when one of the two would go over a file read.
TEST_F(PoserOutput, NothingGoesOverAFileRead) {
    std::string in = put("x/Bob.cr2", pmdfix::text(business, "morphBinaryFile", "Bob.pmd", false));
    std::string pmd = put("x/Bob.pmd", pmdfix::pmd(pmdfix::targets(business), false));
    std::string other = put("w/other.pmd", "someone's\n");
    fs::create_directories(dir / "w");
    struct {
        const char* what;
        std::string out;
        PoserStop stop;
        std::string over, read;  // (overread)
        bool pmdover;
    } rows[] = {
        {"its own binary morph file as the output", pmd, poserOverRead, pmd, pmd, false},
        {"the new binary morph file over an input", (dir / "w/other.cr2").string(), poserOverRead, other, other, true},
        {"the new binary morph file as the output", (dir / "w/n.pmd").string(), poserOverRead,
         (dir / "w/n.pmd").string(), (dir / "w/n.pmd").string(), true},
        {"no such folder", (dir / "none/n.cr2").string(), poserFailed, "", "", false},
        {"written", (dir / "w/n.cr2").string(), poserGoes, "", "", false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        Package p;
        std::vector<PackageMorph> told;
        read(p, told, in);
        Failures said;
        PoserPlan plan = planposer(p, told, Order::nude, said);
        ASSERT_EQ(plan.stop, poserGoes);
        std::vector<std::string> inputs = {in, other};
        PoserWritten W = writeposer(headfix::builtin(), p, plan, Order::nude, r.out.c_str(), inputs, said);
        EXPECT_EQ(W.stop, r.stop);
        // note: names as paths, which on Windows may join with either slash
        EXPECT_EQ(fs::path(W.over).make_preferred(), fs::path(r.over).make_preferred());
        EXPECT_EQ(fs::path(W.read).make_preferred(), fs::path(r.read).make_preferred());
        EXPECT_EQ(W.pmdover, r.pmdover);
        EXPECT_EQ(slurp(pmd), pmdfix::pmd(pmdfix::targets(business), false));
        EXPECT_EQ(slurp(other), "someone's\n");
        if (r.stop == poserFailed) {
            // the binary morph file, written first, is the one that failed
            EXPECT_EQ(W.failed, (dir / "none/n.pmd").string());
            ASSERT_FALSE(said.empty());
            EXPECT_EQ(said.back().file, W.failed);
            EXPECT_EQ(said.back().why, CANTWRITE);
            EXPECT_EQ(said.back().sys, "no such folder");
        } else {
            EXPECT_TRUE(said.empty());
        }
        bool written = r.stop == poserGoes;
        EXPECT_EQ(fs::exists(r.out), written || r.out == pmd);
        if (written) {
            EXPECT_EQ(W.counts.renumbered, 2);
            EXPECT_EQ(fs::path(W.pmdout), dir / "w/n.pmd");
            EXPECT_TRUE(fs::exists(W.pmdout));
        }
    }
}
