// Small helpers for the mesh tests: files in a scratch folder, reading a text
// into a mesh, and a mesh's OBJ text.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "mesh/mesh.h"
#include "mesh/objread.h"
#include "platform/recording/recording.h"

namespace fs = std::filesystem;

// A scratch folder of this test, emptied at the start. Named by the build
// folder too, so that two checkouts testing at once keep apart.
inline fs::path scratch() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : leaf)
        if (c == '/') c = '_';
    fs::path d = fs::temp_directory_path() / "zembrako-tests" /
                 std::to_string(std::hash<std::string>{}(fs::current_path().string())) / leaf;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline fs::path putfile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// What the last read of a test found wrong.
inline Failures told;
inline void tell(const Failures& said) { told = said; }

// Reads file into m, what went wrong into told.
inline int readobj(mesh& m, const std::string& file) {
    Failures said;
    int r = m.readOBJ(file.c_str(), said);
    tell(said);
    return r;
}

// Reads text as a file named name in folder dir.
inline int readtext(mesh& m, const fs::path& dir, const std::string& text, const char* name = "in.obj") {
    fs::path p = putfile(dir / name, text);
    return readobj(m, p.string());
}

// The mesh as the writer writes it.
inline std::string objtext(mesh& m, const fs::path& dir) {
    fs::path p = dir / "out.obj";
    EXPECT_EQ(m.writeOBJ(p.string().c_str(), 0), 1);
    return slurp(p);
}

// How the reader splits a file: workers at once and the block size.
struct Split {
    int workers;
    size_t block;
};
// One worker on whole blocks, and several on blocks so small that lines,
// bad lines and names straddle them.
inline const Split splits[] = {{1, size_t(1) << 20}, {1, 5}, {2, 1}, {2, 7}, {2, 64}, {7, 3}, {7, 16}};

// Reads with split s for its lifetime.
struct SplitAs {
    int workers = OBJWorkers;
    size_t block = OBJBlockSize;
    explicit SplitAs(Split s) {
        OBJWorkers = s.workers;
        OBJBlockSize = s.block;
    }
    ~SplitAs() {
        OBJWorkers = workers;
        OBJBlockSize = block;
    }
};
inline std::string str(Split s) { return std::to_string(s.workers) + " workers, blocks of " + std::to_string(s.block); }

// Records boxes from a clean slate, and fails the test when a question went
// unanswered.
struct RecordingTest : testing::Test {
    void SetUp() override {
        rec::reset();
        told.clear();
    }
    void TearDown() override { EXPECT_TRUE(rec::unscripted.empty()) << rec::unscripted.front(); }
};
