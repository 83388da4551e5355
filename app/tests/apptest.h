// Shared test setup for the application: a fresh main window on the
// recording back end, fixture OBJ files built from the reference head, and
// small readers of what the program wrote.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/paint.h"
#include "app/shell.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/head.h"
#include "mesh/mesh.h"
#include "platform/recording/recording.h"

namespace apptest {

// A lower-case temporary folder for this test program, made once.
const std::string& dir();
std::string path(const std::string& name);
std::string slurp(const std::string& file);
void spit(const std::string& file, const std::string& text);
bool exists(const std::string& file);
// The name as the program shows it: ASCII capitals lowered.
std::string lower(std::string s);

// OBJ text in the form the writer gives: "%6g" numbers, CR LF line ends,
// one "g" line per group and one "usemtl default" before the first face.
struct Obj {
    std::vector<xyz> v;
    struct Group {
        std::string name;
        std::vector<std::vector<int>> faces;  // 1-based vertex numbers
    };
    std::vector<Group> groups;
    std::string text() const;
};

// Head faces over Business vertex numbers: triangles that use all 3502.
std::vector<std::array<int, 3>> headfaces();

// A model: `before` other points, the head in the given order ('b': head
// slot h holds bv[h]; 'n': nv[h], faces renumbered through b2n), `after`
// other points; group "head" with the head faces, group "body" with faces
// over the other points and one face on Business vertexes 120 and 121.
// shift moves every head vertex along x.
Obj modelObj(char order, int before, int after, double shift = 0);
// The head alone, 3502 points in Business order, in one group named g.
Obj headonly(const std::string& g);

// The bytes of every point and the vertex index of every corner of OB.
struct MeshImage {
    std::vector<Point> points;
    std::vector<long> corners;
    bool operator==(const MeshImage& o) const;
};
MeshImage image();

// Windows-style message helpers.
inline intptr_t send(unsigned msg, uintptr_t S = 0, intptr_t L = 0) {
    return MainWinProc(rec::window(), msg, S, L);
}
inline intptr_t command(int n) { return send(plat::msgCommand, uintptr_t(n)); }

// Reads a file through menu command 256, answering the questions with ans.
void read(const std::string& file, std::vector<int> ans = {});

}  // namespace apptest

// Every test starts with a new main window on the recording back end, its
// creation's records forgotten, and ends with nothing left unscripted.
class App : public ::testing::Test {
protected:
    plat::Window w = nullptr;
    void SetUp() override;
    void TearDown() override;
    // Forgets what has been recorded so far.
    static void forget();
};
