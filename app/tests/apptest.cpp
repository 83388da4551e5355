#include "app/tests/apptest.h"

#include <cstring>

namespace apptest {

bool MeshImage::operator==(const MeshImage& o) const {
    return points.size() == o.points.size() && corners == o.corners &&
           std::memcmp(points.data(), o.points.data(), points.size() * sizeof(Point)) == 0;
}

MeshImage image() {
    MeshImage m;
    if (!OB) return m;
    m.points.assign(OB->point, OB->point + OB->np);
    for (int c = 0; c < OB->nq; c++) m.corners.push_back(OB->pts[c].p ? long(OB->pts[c].p - OB->point) : -1);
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
    EXPECT_EQ(busy, 0);
    ReleaseMesh();
}

void App::forget() {
    rec::boxes.clear();
    rec::dialogs.clear();
    rec::titles.clear();
    rec::repaints.clear();
    rec::cursors.clear();
    rec::draws.clear();
    rec::defaults.clear();
    rec::begins = rec::ends = 0;
}
