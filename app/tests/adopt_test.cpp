// The read command meeting the Poser man's own head: the offer to use it as
// the reference, keeping it, and what reads say afterwards.
#include <cstdlib>
#include <filesystem>

#include "app/tests/apptest.h"
#include "head/kepthead.h"
#include "head/reference.h"

using namespace apptest;
using namespace plat;

namespace {

std::string offer(const char* order, const char* man) {
    return std::string("This head is not like my reference head, but it has every published feature of the Poser 4 "
                       "male head, in ") +
           order + " order: it seems to be the Poser " + man +
           " Man's own head. Shall I use it as my reference head from now on? I would keep it in " + keptheadfile() +
           "; to go back to the built-in head, delete that file (or say zembrako-cli reference forget).";
}
std::string other(const char* name) { return std::string(OTHERHEAD_DIR) + "/" + name; }
std::string sample(const char* name) { return std::string(SAMPLES_DIR) + "/" + name; }

std::vector<std::string> texts() {
    std::vector<std::string> t;
    for (const rec::Box& b : rec::boxes) t.push_back(b.text);
    return t;
}

}  // namespace

class Adopt : public App {
protected:
    void TearDown() override {
        App::TearDown();
        shell.ref = builtinreference();
    }
};

// Either order, answered Yes or No. The other head has the stand-in's faces,
// so when it is not kept its faces still tell its order.
TEST_F(Adopt, OffersTheRealHeadAndKeepsItOnYes) {
    struct {
        const char* file;
        Order order;
        int answer;
    } rows[] = {{"other-business-model.obj", Order::business, idYes}, {"other-nude-model.obj", Order::nude, idYes},
                {"other-business-model.obj", Order::business, idNo}, {"other-nude-model.obj", Order::nude, idNo}};
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.file) + (r.answer == idYes ? " yes" : " no"));
        freshsettings();
        forget();
        std::string f = other(r.file);
        read(f, {r.answer});
        std::string o = r.order == Order::business ? offer("Business", "Business") : offer("Nude", "Nude");
        std::vector<std::string> want = {otherParts, o};
        if (r.answer == idYes) want.push_back(r.order == Order::business ? isB : isN);
        else want.push_back(r.order == Order::business ? changedB : changedN);
        EXPECT_EQ(texts(), want);
        ASSERT_GE(rec::boxes.size(), 2u);
        EXPECT_EQ(rec::boxes[1].owner, w);
        EXPECT_EQ(rec::boxes[1].caption, shownname(f));
        EXPECT_EQ(rec::boxes[1].style, unsigned(boxYesNo | boxSecondDefault));  // Enter keeps nothing
        ASSERT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(shell.headtype, r.order);
        EXPECT_EQ(exists(keptheadfile()), r.answer == idYes);
        EXPECT_EQ(shell.ref.kind, r.answer == idYes ? refKept : refBuiltin);
        EXPECT_EQ(std::string(HelpScreen).find(keptheadfile()) != std::string::npos, r.answer == idYes);
        send(msgPaint);
        // kept, its positions tell it; not kept, its faces, and the title says so
        EXPECT_EQ(rec::titles.back().text,
                  "ZEMBRAKO: " + shownname(f) + ": head " + (r.order == Order::business ? " is Business type" : " is Nude type") +
                      (r.answer == idYes ? "" : " (by its faces)") + ": shown with its own head vertexes");
        ReleaseMesh();
        shell.ref = builtinreference();
        ComposeHelp();
    }
}

// Once kept: the other order of that head is identified without an offer,
// and the stand-in's samples are neither by position, with no offer and no
// notice (their faces, which the kept head shares, still tell the order).
TEST_F(Adopt, AfterwardsHeadsAreToldByTheKeptOne) {
    read(other("other-business-model.obj"), {idYes});
    ASSERT_EQ(shell.ref.kind, refKept);
    forget();
    read(other("other-nude-model.obj"));
    EXPECT_EQ(texts(), (std::vector<std::string>{otherParts, isN}));
    EXPECT_EQ(shell.headtype, Order::nude);
    forget();
    read(sample("business-model.obj"));
    EXPECT_EQ(texts(), (std::vector<std::string>{otherParts, changedB}));
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_NE(std::string(HelpScreen).find(" Reference head: your own, kept in " + keptheadfile()),
              std::string::npos);
}

// A head that cannot be kept is said so, and is told by its faces.
TEST_F(Adopt, FailureToKeepIsSaid) {
    std::string blocker = path("settings-blocker");
    spit(blocker, "a file where the settings folder should be");
#ifdef _WIN32
    _putenv_s("APPDATA", (blocker + "\\sub").c_str());
#else
    setenv("XDG_CONFIG_HOME", (blocker + "/sub").c_str(), 1);
#endif
    std::string f = other("other-nude-model.obj");
    read(f, {idYes});
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2].rfind("I can't keep this head as my reference head: I can't make the folder ", 0), 0u) << t[2];
    EXPECT_EQ(rec::boxes[2].style, boxOK | boxExclamation);
    EXPECT_EQ(t[3], changedN);
    EXPECT_EQ(shell.headtype, Order::nude);
    EXPECT_EQ(shell.ref.kind, refBuiltin);
}
