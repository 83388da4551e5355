#include "app/tests/apptest.h"

#include <cstring>

#include "head/workflow.h"

namespace apptest {

size_t loadedsize() { return sizeof(LoadedHead); }

bool MeshImage::operator==(const MeshImage& o) const {
    return points.size() == o.points.size() && corners == o.corners &&
           std::memcmp(points.data(), o.points.data(), points.size() * sizeof(Point)) == 0;
}

mesh* loadedmesh() { return shell.loaded ? &shell.loaded->m : nullptr; }
const int* loadedHP() { return shell.loaded ? shell.loaded->HP.data() : nullptr; }
const int* loadedPH() { return shell.loaded ? shell.loaded->PH.data() : nullptr; }
int loadedgroup() { return shell.loaded ? shell.loaded->head : -2; }

MeshImage image() {
    MeshImage m;
    const mesh* M = loadedmesh();
    if (!M) return m;
    m.points.assign(M->point, M->point + M->np);
    for (int c = 0; c < M->nq; c++) m.corners.push_back(long(M->pts[c].p) - 1);
    return m;
}

void read(const std::string& file, std::vector<int> ans) {
    rec::picks.push_back(rec::choose(file));
    rec::answers = ans;
    command(cmdRead);
}

}  // namespace apptest

void App::SetUp() {
    ResetState();
    headfix::freshsettings();
    rec::reset();
    ASSERT_TRUE(plat::RegisterMainClass(progname, MainWinProc));
    w = plat::NewWindow(progname, progname, 1);
    ASSERT_NE(w, nullptr);
    forget();
}

void App::TearDown() {
    EXPECT_TRUE(rec::unscripted.empty()) << rec::unscripted.front();
    EXPECT_TRUE(rec::answers.empty()) << "answers left over";
    EXPECT_TRUE(rec::picks.empty()) << "dialog answers left over";
    EXPECT_TRUE(rec::listpicks.empty()) << "list answers left over";
    EXPECT_EQ(shell.busy, 0);
    ReleaseMesh();
}

void App::forget() {
    rec::boxes.clear();
    rec::dialogs.clear();
    rec::titles.clear();
    rec::statuses.clear();
    rec::lists.clear();
    rec::repaints.clear();
    rec::cursors.clear();
    rec::draws.clear();
    rec::defaults.clear();
    rec::begins = rec::ends = 0;
}
