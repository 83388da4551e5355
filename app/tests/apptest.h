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
#include "head/tests/headfixture.h"
#include "mesh/mesh.h"
#include "platform/recording/recording.h"

namespace apptest {

using namespace headfix;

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
