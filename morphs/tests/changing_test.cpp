// Poser files cut short by another thread while they are read: plain and
// compressed characters and the binary morph file a character names, read
// copied and in place. Each read is whole or says why; none is a fault.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "head/head.h"
#include "head/tests/headfixture.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/packing.h"
#include "morphs/tests/foreigngzip.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/told.h"
#include "morphs/write.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace {

fs::path folder() { return fs::temp_directory_path() / ("zembrako-changing-" + std::to_string(getpid())); }

fs::path put(const std::string& name, const std::string& bytes) {
    fs::create_directories(folder());
    std::ofstream(folder() / name, std::ios::binary) << bytes;
    return folder() / name;
}

// A character of n head morphs, some 90 kB each.
std::string character(int n) {
    std::string s = "{\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
    for (int m = 0; m < n; m++) {
        s += "\t\ttargetGeom M" + std::to_string(m) + "\n\t\t\t{\n\t\t\tindexes 3502\n\t\t\tnumbDeltas 3502\n\t\t\tdeltas\n\t\t\t\t{\n";
        for (int v = 0; v < HEADSIZE; v++)
            s += "\t\t\t\td " + std::to_string(v) + " 0.00" + std::to_string(v) + " " + std::to_string(m) + " 0\n";
        s += "\t\t\t\t}\n\t\t\t}\n";
    }
    return s + "\t\t}\n\t}\n}\n";
}

// A kind of file: the file read, and the file cut short (itself or the
// binary morph file it names), as they are before each read.
struct Kind {
    const char* what;
    std::string readname, cutname;
    std::string readbytes, cutbytes;
};

std::vector<Kind> kinds() {
    std::string text = character(12);
    std::string gz = foreigngzip(text, 6, "c.cr2");
    std::string named = pmdfix::text(text, "morphBinaryFile", "c.pmd", false);
    std::string pmd = pmdfix::pmd(pmdfix::targets(text), false);
    return {{"plain", "c.cr2", "c.cr2", text, text},
            {"compressed", "c.crz", "c.crz", gz, gz},
            {"binary morph file", "b.cr2", "c.pmd", named, pmd}};
}

// Puts the kind's files in place again; the path of the file read.
fs::path lay(const Kind& k) {
    fs::path read = put(k.readname, k.readbytes);
    if (k.cutname != k.readname) put(k.cutname, k.cutbytes);
    return read;
}

// The file the hook cuts short, and to what length, once.
std::string hookname;
uintmax_t hookto;
void cutonopen(const char* name) {
    if (hookname.empty() || fs::path(name).filename() != hookname) return;
    std::error_code ec;
    fs::resize_file(folder() / hookname, hookto, ec);
    hookname.clear();
}

int readas(bool inplace, Morphs& f, const fs::path& p) {
    return (inplace ? readmorphsinplace : readmorphs)(f, p.string().c_str(), said);
}

class Changing : public testing::Test {
protected:
    void SetUp() override { resetsaid(); }
    void TearDown() override {
        plat::FileOpened = nullptr;
        fs::remove_all(folder());
    }
};

// Cut short once it is open and sized, before a byte is read: the read
// stops with the box, on the file read or naming the binary morph file.
TEST_F(Changing, CutShortOnceOpenIsTold) {
    plat::FileOpened = cutonopen;
    for (const Kind& k : kinds())
        for (bool inplace : {false, true})
            for (double at : {0.0, 0.5, 0.999}) {
                SCOPED_TRACE(std::string(k.what) + (inplace ? ", in place, " : ", copied, ") + std::to_string(at));
                fs::path p = lay(k);
                hookname = k.cutname;
                hookto = uintmax_t(double(k.cutbytes.size()) * at);
                resetsaid();
                Morphs f;
                EXPECT_EQ(readas(inplace, f, p), 0);
                EXPECT_TRUE(hookname.empty());  // the hook was reached
                ASSERT_EQ(told().size(), 1u);
                EXPECT_EQ(told()[0].file, p.string());
                if (k.cutname == k.readname)
                    EXPECT_EQ(told()[0].why, CHANGED);
                else
                    EXPECT_EQ(told()[0].why,
                              "its binary morph file " + (folder() / k.cutname).string() + " changed while I read it");
                EXPECT_TRUE(f.view().empty());
            }
}

// Cut short at any moment while it is read, to any length: the read is
// whole, or it stops with a box that says why.
TEST_F(Changing, CutShortWhileReadIsWholeOrTold) {
    std::mt19937 rnd(20240105);
    for (const Kind& k : kinds())
        for (bool inplace : {false, true})
            for (int i = 0; i < 40; i++) {
                fs::path p = lay(k);
                unsigned spins = rnd() % 60000;
                uintmax_t to = rnd() % k.cutbytes.size();
                SCOPED_TRACE(std::string(k.what) + (inplace ? ", in place" : ", copied") + ", spins " +
                             std::to_string(spins) + ", to " + std::to_string(to));
                resetsaid();
                Morphs f;
                std::thread cutter([&] {
                    std::atomic<unsigned> s{0};
                    while (s.fetch_add(1, std::memory_order_relaxed) < spins) {
                    }
                    std::error_code ec;
                    fs::resize_file(folder() / k.cutname, to, ec);
                });
                int r = readas(inplace, f, p);
                cutter.join();
                if (r) {
                    EXPECT_TRUE(told().empty());
                    continue;
                }
                ASSERT_FALSE(told().empty());
                std::string why = told()[0].why;
                bool clear = why == CHANGED || why == "this compressed file is damaged" || told()[0].line > 0 ||
                             why.rfind("its binary morph file ", 0) == 0;
                EXPECT_TRUE(clear) << why;
            }
}

// A compressed file read in place lets its bytes go once unpacked: cut
// short before the same text is written back as them, nothing is written.
TEST_F(Changing, CompressedCutShortBeforeItIsWrittenBack) {
    Kind k = kinds()[1];
    fs::path p = lay(k), out = folder() / "out.crz";
    Morphs f;
    ASSERT_EQ(readmorphsinplace(f, p.string().c_str(), said), 1);
    fs::resize_file(p, k.cutbytes.size() / 2);
    std::vector<const int16_t*> none(f.channels.size(), nullptr);
    MorphCounts c;
    std::string text;
    ASSERT_EQ(renumbermorphs(f, none, text, c, said), 1);
    ASSERT_TRUE(c.same);
    EXPECT_EQ(packmorphs(f, c, text, said), 0);
    EXPECT_EQ(writemorphs(f, none, out.string().c_str(), "", "", c, said), morphsNotMade);
    EXPECT_FALSE(fs::exists(out));
    ASSERT_EQ(told().size(), 2u);
    for (const Failure& b : told()) {
        EXPECT_EQ(b.file, p.string());
        EXPECT_EQ(b.why, CHANGED);
    }
    // as it was, the same bytes are written
    resetsaid();
    fs::path again = lay(k);
    ASSERT_EQ(readmorphsinplace(f, again.string().c_str(), said), 1);
    EXPECT_EQ(writemorphs(f, none, out.string().c_str(), "", "", c, said), morphsWritten);
    std::ifstream in(out, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == k.cutbytes);
}

#ifdef __linux__
// A plain file read in place is mapped: cut short once read, before its
// morphs are told or written, no verdict stands and nothing is written,
// each said once as the file changed.
TEST_F(Changing, PlainCutShortUnderItsMappingIsTold) {
    Kind k = kinds()[0];
    fs::path out = folder() / "out.cr2";
    for (uintmax_t to : {uintmax_t(0), uintmax_t(k.cutbytes.size() / 2), uintmax_t(k.cutbytes.size() - 1)}) {
        SCOPED_TRACE(to);
        fs::path p = lay(k);
        resetsaid();
        Morphs f;
        ASSERT_EQ(readmorphsinplace(f, p.string().c_str(), said), 1);
        ASSERT_TRUE(f.text.empty());  // the text is the file's own bytes
        fs::resize_file(p, to);
        std::vector<MorphOrder> verdicts;
        EXPECT_FALSE(tellmorphs(headfix::builtin(), f, verdicts, said));
        EXPECT_TRUE(verdicts.empty());
        std::vector<const int16_t*> all(f.channels.size(), b2n);
        MorphCounts c;
        EXPECT_EQ(writemorphs(f, all, out.string().c_str(), "", "", c, said), morphsNotMade);
        EXPECT_FALSE(fs::exists(out));
        ASSERT_EQ(told().size(), 2u);
        for (const Failure& b : told()) {
            EXPECT_EQ(b.file, p.string());
            EXPECT_EQ(b.why, CHANGED);
        }
    }
}
#endif

}  // namespace
