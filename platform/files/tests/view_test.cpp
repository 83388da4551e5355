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
        fs::path p = scratchfile("shows", bytes);
        FILE* f = fopen(p.string().c_str(), "rb");
        ASSERT_TRUE(f);
        plat::FileView v;
        ASSERT_TRUE(plat::MapView(f, v));
        ASSERT_EQ(v.size, n);
        EXPECT_EQ(std::string(v.data, n), bytes);
        for (size_t i = 0; i < plat::VIEWSLACK; i++) EXPECT_EQ(v.data[n + i], 0) << i;
        EXPECT_FALSE(plat::ViewCut(v));
        plat::Unview(v);
        EXPECT_EQ(v.data, nullptr);
        fclose(f);
        fs::remove(p);
    }
}

TEST(View, EmptyOrNoFileIsNotMapped) {
    fs::path p = scratchfile("empty", "");
    FILE* f = fopen(p.string().c_str(), "rb");
    ASSERT_TRUE(f);
    plat::FileView v;
    EXPECT_FALSE(plat::MapView(f, v));
    EXPECT_EQ(v.data, nullptr);
    fclose(f);
    fs::remove(p);
    FILE* dir = fopen(fs::temp_directory_path().string().c_str(), "rb");
    if (dir) {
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
        fs::path p = scratchfile("cut", bytes);
        FILE* f = fopen(p.string().c_str(), "rb");
        ASSERT_TRUE(f);
        plat::FileView v;
        ASSERT_TRUE(plat::MapView(f, v));
        fs::resize_file(p, to);
        size_t nonzero = 0;
        EXPECT_EQ(sum(v, nonzero), (unsigned long)(to) * 'q');
        EXPECT_EQ(nonzero, to);
        // only pages wholly past the new end are lost; a page the file still
        // reaches into keeps its bytes as the system keeps them
        EXPECT_EQ(plat::ViewCut(v), (to + 4095) / 4096 < (bytes.size() + 4095) / 4096);
        plat::Unview(v);
        fclose(f);
        fs::remove(p);
    }
}

// Two views at once are told apart: a cut under one is not the other's.
TEST(View, EachViewIsToldApart) {
    std::string bytes(3 * 4096, 'z');
    fs::path a = scratchfile("a", bytes), b = scratchfile("b", bytes);
    FILE* fa = fopen(a.string().c_str(), "rb");
    FILE* fb = fopen(b.string().c_str(), "rb");
    ASSERT_TRUE(fa && fb);
    plat::FileView va, vb;
    ASSERT_TRUE(plat::MapView(fa, va));
    ASSERT_TRUE(plat::MapView(fb, vb));
    fs::resize_file(a, 10);
    size_t nonzero = 0;
    sum(va, nonzero);
    EXPECT_EQ(nonzero, 10u);
    sum(vb, nonzero);
    EXPECT_EQ(nonzero, bytes.size());
    EXPECT_TRUE(plat::ViewCut(va));
    EXPECT_FALSE(plat::ViewCut(vb));
    plat::Unview(va);
    plat::Unview(vb);
    fclose(fa);
    fclose(fb);
    fs::remove(a);
    fs::remove(b);
}

// A bus fault that is no view's ends the program as it would have (by the
// signal, or through the handler that was there before, as a sanitizer's).
TEST(ViewDeathTest, OtherBusFaultsStillEndTheProgram) {
    fs::path p = scratchfile("other", std::string(2 * 4096, 'k'));
    FILE* f = fopen(p.string().c_str(), "rb");
    ASSERT_TRUE(f);
    plat::FileView v;
    ASSERT_TRUE(plat::MapView(f, v));  // the handler is in place from now on
    EXPECT_DEATH(raise(SIGBUS), "");
    plat::Unview(v);
    fclose(f);
    fs::remove(p);
}

#else

TEST(View, NotMappedHere) {
    fs::path p = scratchfile("win", "abc");
    FILE* f = fopen(p.string().c_str(), "rb");
    ASSERT_TRUE(f);
    plat::FileView v;
    EXPECT_FALSE(plat::MapView(f, v));
    fclose(f);
    fs::remove(p);
}

#endif

}  // namespace
