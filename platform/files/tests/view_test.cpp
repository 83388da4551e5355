// A file mapped whole: its bytes, the zeros after them, and a file cut short
// or grown under the view, which is told, never a fault.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/files.h"

namespace fs = std::filesystem;

namespace {

fs::path scratchfile(const std::string& name, const std::string& bytes) {
    static const std::string run = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path p = fs::temp_directory_path() / ("zembrako-view-" + run + "-" + name);
    FILE* f = fopen(p.string().c_str(), "wb");
    EXPECT_TRUE(f);
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return p;
}

// A scratch file holding bytes, open for reading, and its view when mapped;
// all three go with it.
struct Viewed {
    fs::path path;
    FILE* f = nullptr;
    plat::FileView v;
    bool mapped = false;

    Viewed(const std::string& name, const std::string& bytes) : path(scratchfile(name, bytes)) {
        f = fopen(path.string().c_str(), "rb");
        EXPECT_TRUE(f);
        mapped = f && plat::MapView(f, v);
    }
    ~Viewed() {
        plat::Unview(v);
        if (f) fclose(f);
        fs::remove(path);
    }
    Viewed(const Viewed&) = delete;
    Viewed& operator=(const Viewed&) = delete;
};

#ifdef __linux__

// Sums every byte the view shows, the zeros after it too, so that every
// page is read.
unsigned long sum(const plat::FileView& v, size_t& nonzero) {
    unsigned long s = 0;
    nonzero = 0;
    for (size_t i = 0; i < v.size + plat::VIEWSLACK; i++) {
        s += static_cast<unsigned char>(v.data[i]);
        nonzero += v.data[i] != 0;
    }
    return s;
}

TEST(View, ShowsTheBytesThenZeros) {
    // sizes at and about page ends: the zeros after the file may lie on a
    // page of their own
    for (size_t n : {size_t(1), size_t(100), size_t(4096 - 64), size_t(4096 - 1), size_t(4096), size_t(3 * 4096 + 7)}) {
        SCOPED_TRACE(n);
        std::string bytes(n, 'x');
        for (size_t i = 0; i < n; i++) bytes[i] = char('a' + i % 26);
        Viewed w("shows", bytes);
        ASSERT_TRUE(w.mapped);
        ASSERT_EQ(w.v.size, n);
        EXPECT_EQ(std::string(w.v.data, n), bytes);
        for (size_t i = 0; i < plat::VIEWSLACK; i++) EXPECT_EQ(w.v.data[n + i], 0) << i;
        EXPECT_FALSE(plat::ViewCut(w.v));
        plat::Unview(w.v);
        EXPECT_EQ(w.v.data, nullptr);
    }
}

TEST(View, EmptyOrNoFileIsNotMapped) {
    Viewed w("empty", "");
    EXPECT_FALSE(w.mapped);
    EXPECT_EQ(w.v.data, nullptr);
    FILE* dir = fopen(fs::temp_directory_path().string().c_str(), "rb");
    if (dir) {
        plat::FileView v;
        EXPECT_FALSE(plat::MapView(dir, v));
        fclose(dir);
    }
}

// Cut short under the view, to any length: what it lost reads as zeros and
// the view says it was cut; what is left reads as it was.
TEST(View, CutShortReadsZerosAndIsTold) {
    std::string bytes(5 * 4096 + 300, 'q');
    for (size_t to : {size_t(0), size_t(1), size_t(4096), size_t(2 * 4096 + 5), bytes.size() - 1}) {
        SCOPED_TRACE(to);
        Viewed w("cut", bytes);
        ASSERT_TRUE(w.mapped);
        fs::resize_file(w.path, to);
        size_t nonzero = 0;
        EXPECT_EQ(sum(w.v, nonzero), (unsigned long)(to) * 'q');
        EXPECT_EQ(nonzero, to);
        // only pages wholly past the new end are lost; a page the file still
        // reaches into keeps its bytes as the system keeps them
        EXPECT_EQ(plat::ViewCut(w.v), (to + 4095) / 4096 < (bytes.size() + 4095) / 4096);
    }
}

// Two views at once are told apart: a cut under one is not the other's.
TEST(View, EachViewIsToldApart) {
    std::string bytes(3 * 4096, 'z');
    Viewed a("a", bytes), b("b", bytes);
    ASSERT_TRUE(a.mapped && b.mapped);
    fs::resize_file(a.path, 10);
    size_t nonzero = 0;
    sum(a.v, nonzero);
    EXPECT_EQ(nonzero, 10u);
    sum(b.v, nonzero);
    EXPECT_EQ(nonzero, bytes.size());
    EXPECT_TRUE(plat::ViewCut(a.v));
    EXPECT_FALSE(plat::ViewCut(b.v));
}

// A bus fault that is no view's ends the program as it would have (by the
// signal, or through the handler that was there before, as a sanitizer's).
TEST(ViewDeathTest, OtherBusFaultsStillEndTheProgram) {
    Viewed w("other", std::string(2 * 4096, 'k'));
    ASSERT_TRUE(w.mapped);  // the handler is in place from now on
    EXPECT_DEATH(raise(SIGBUS), "");
}

#else

TEST(View, NotMappedHere) {
    Viewed w("win", "abc");
    EXPECT_FALSE(w.mapped);
}

#endif

}  // namespace
