// OBJ files, plain and compressed, cut short by another thread while they
// are read. Each read is whole or says why; none is a fault.
#include <atomic>
#include <random>
#include <thread>

#include "mesh/gzip.h"
#include "mesh/tests/meshtest.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

namespace {

// A grid of n by n vertexes in quads, some 1.5 MB for n = 200.
std::string grid(int n) {
    std::string s = "g grid\n";
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) s += "v " + std::to_string(x) + ".125 " + std::to_string(y) + ".5 0.0625\n";
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            int a = y * n + x + 1;
            s += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + n + 1) + " " +
                 std::to_string(a + n) + "\n";
        }
    return s;
}

std::string packed(const std::string& text) {
    std::string gz;
    EXPECT_EQ(gzip(text, GzipHeader{}, gz), 1);
    return gz;
}

// The file the hook cuts short, and to what length, once.
fs::path hookfile;
uintmax_t hookto;
void cutonopen(const char* name) {
    if (hookfile.empty() || fs::path(name) != hookfile) return;
    std::error_code ec;
    fs::resize_file(hookfile, hookto, ec);
    hookfile.clear();
}

class Changing : public testing::Test {
protected:
    void TearDown() override { plat::FileOpened = nullptr; }
};

// Cut short once it is open and sized, before a byte is read: readwhole
// says so, data as it was, and compressed geometry stops with the box.
TEST_F(Changing, CutShortOnceOpenIsTold) {
    fs::path dir = scratch();
    std::string text = grid(60), gz = packed(text);
    plat::FileOpened = cutonopen;
    for (double at : {0.0, 0.5, 0.999}) {
        SCOPED_TRACE(at);
        fs::path p = putfile(dir / "in.obz", gz);
        hookfile = p;
        hookto = uintmax_t(double(gz.size()) * at);
        std::string data = "kept";
        EXPECT_EQ(readwhole(p.string().c_str(), data), readChanged);
        EXPECT_EQ(data, "kept");
        EXPECT_TRUE(hookfile.empty());

        putfile(p, gz);
        hookfile = p;
        OwnedMesh m;
        EXPECT_EQ(readobj(m, p.string()), 0);
        EXPECT_TRUE(hookfile.empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].file, p.string());
        EXPECT_EQ(told[0].why, CHANGED);
    }
}

// Cut short at any moment while it is read, to any length, plain or
// compressed, on one worker or several: the read is whole, or it stops with
// a box that says why.
TEST_F(Changing, CutShortWhileReadIsWholeOrTold) {
    fs::path dir = scratch();
    std::string text = grid(200);
    struct {
        const char* name;
        std::string bytes;
        unsigned spins;  // the most turns before the cut: about as long as the file's read
    } kinds[] = {{"in.obj", text, 200000}, {"in.obz", packed(text), 4000}};
    std::mt19937 rnd(20240105);
    for (auto& k : kinds)
        for (Split s : {splits[0], Split{4, size_t(1) << 16}})
            for (int i = 0; i < 30; i++) {
                fs::path p = putfile(dir / k.name, k.bytes);
                unsigned spins = rnd() % k.spins;
                uintmax_t to = rnd() % k.bytes.size();
                SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(s.workers) + " workers, spins " +
                             std::to_string(spins) + ", to " + std::to_string(to));
                SplitAs as(s);
                std::thread cutter([&] {
                    std::atomic<unsigned> n{0};
                    while (n.fetch_add(1, std::memory_order_relaxed) < spins) {
                    }
                    std::error_code ec;
                    fs::resize_file(p, to, ec);
                });
                OwnedMesh m;
                int r = readobj(m, p.string());
                cutter.join();
                if (r) {
                    EXPECT_TRUE(told.empty());
                    continue;
                }
                ASSERT_FALSE(told.empty());
                std::string why = told[0].why;
                bool clear = why == CHANGED || why == "this compressed file is damaged" || told[0].line > 0;
                EXPECT_TRUE(clear) << why;
            }
}

}  // namespace
