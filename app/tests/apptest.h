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
#include "app/farmalloc.h"
#include "app/filename.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/head.h"
#include "head/tests/headfixture.h"
#include "mesh/mesh.h"
#include "platform/recording/recording.h"

namespace apptest {

using namespace headfix;

// The style of a warning box, and the read command's texts as its boxes
// show them.
inline constexpr unsigned warn = plat::boxOK | plat::boxExclamation;
inline constexpr const char* morphQ =
    "This object hasn't got a group named `head', but it has 3502 vertexes. Is it a Poser Man head morph target?";
inline constexpr const char* onlyQ = "This object is only a head :: is it a model (Y) or a head morph target (N)?";
inline constexpr const char* otherParts = "This object has other parts as well as a head :: I assume that it is a model";
inline constexpr const char* noHead = "this object hasn't got a group named `head'";
inline constexpr const char* not3502 = "This object's head hasn't got 3502 vertexes, so it isn't a Poser male head";
inline constexpr const char* isB = "This model seems to have a Poser Business Man's head";
inline constexpr const char* isN = "This model seems to have a Poser Nude Man's head";
inline constexpr const char* neither =
    "This model's head seems to me neither Poser Business Man's nor Poser Nude Man's, although it may have been "
    "derived from either";
inline constexpr const char* morphB = "This morph target seems to have been made on a Poser Business Man's head";
inline constexpr const char* morphN = "This morph target seems to have been made on a Poser Nude Man's head";
inline constexpr const char* changedB =
    "This model's head is changed, so its positions are neither Poser Business Man's nor Poser Nude Man's, but its "
    "faces fit the Business Man's vertex order";
inline constexpr const char* changedN =
    "This model's head is changed, so its positions are neither Poser Business Man's nor Poser Nude Man's, but its "
    "faces fit the Nude Man's vertex order";
inline constexpr const char* badMesh = "bad mesh, or this file ain't a mesh file";
inline constexpr const char* standin =
    "My reference head is a stand-in, not the Poser head, so a real Poser head seems to me neither. Read your own "
    "Poser 4 Business Man's or Nude Man's head once (exported from Poser as an OBJ file), answer Yes, and I will "
    "know the real heads from then on.";

// The bytes of every point and the vertex index of every corner of the
// loaded mesh.
struct MeshImage {
    std::vector<Point> points;
    std::vector<long> corners;
    bool operator==(const MeshImage& o) const;
};
MeshImage image();
// The loaded mesh, its head's maps (HP, PH) and its head group; null (and
// -2 for the group) when none is loaded.
mesh* loadedmesh();
const int* loadedHP();
const int* loadedPH();
int loadedgroup();

// The size of the block that holds a loaded file (see LoadHead), for
// failing it.
size_t loadedsize();

// A dialog's filter list as the recording back end keeps it: description,
// pattern, ...
inline std::vector<std::string> filterlist(const char* f) {
    std::vector<std::string> v;
    for (; *f; f += v.back().size() + 1) v.push_back(f);
    return v;
}

// A file's name as the window shows it: lower-cased on Windows, as it is
// elsewhere.
inline std::string shownname(std::string s) {
#ifdef _WIN32
    return lower(s);
#else
    return s;
#endif
}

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
