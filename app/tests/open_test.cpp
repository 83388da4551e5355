// Opening a file named from outside (the command line, a drop on the window)
// and the folder the file dialogs start in.
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdio>
#include <filesystem>

#include "app/tests/apptest.h"

using namespace apptest;
using namespace plat;

namespace {

void fixtures() {
    static bool done = false;
    if (done) return;
    done = true;
    spit(path("Open-B.obj"), modelObj(Order::business, 50, 48).text());
    spit(path("open-n.obj"), modelObj(Order::nude, 50, 48).text());
}

intptr_t drop(const char* name, intptr_t count = 1) {
    return send(msgDropFiles, reinterpret_cast<uintptr_t>(name), count);
}

// What every way of opening the Business model leaves: the read command's
// boxes and titles, the mesh loaded (unless the program has ended since),
// no dialog.
void expectBusinessOpened(Window w, bool ended = false) {
    std::string shown = shownname(path("Open-B.obj"));
    EXPECT_TRUE(rec::dialogs.empty());
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[0].owner, w);
    EXPECT_EQ(rec::boxes[0].text, otherParts);
    EXPECT_EQ(rec::boxes[0].caption, shown);
    EXPECT_EQ(rec::boxes[1].owner, nullptr);
    EXPECT_EQ(rec::boxes[1].text, isB);
    EXPECT_EQ(rec::boxes[1].caption, shown);
    ASSERT_GE(rec::titles.size(), 2u);
    EXPECT_EQ(rec::titles[rec::titles.size() - 2].text, "reading .OBJ file");
    EXPECT_EQ(rec::titles.back().text, "zembrako: " + shown);
    if (!ended) {
        ASSERT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(loadedmesh()->np, 3600);
    }
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(shell.mode, ViewMode::own);
    EXPECT_EQ(std::string(shell.chosen), path("Open-B.obj"));
    EXPECT_EQ(std::string(shell.file), shown);
}

// note: settings of their own too, or a head an earlier test kept (or a
// settings folder it broke) is what start-up finds
void startClean() {
    rec::reset();
    ResetState();
    headfix::freshsettings();
}

}  // namespace

TEST(StartUp, WithANameOpensItWithoutADialog) {
    fixtures();
    startClean();
    std::string name = path("Open-B.obj");
    char* names[] = {name.data()};
    rec::events = {{msgCommand, cmdExit, 0}};
    Window main = nullptr;
    rec::whileOpen = [&] { main = rec::window(); };
    EXPECT_EQ(AppMain(1, names), 0);
    ASSERT_NE(main, nullptr);
    expectBusinessOpened(main, true);
    // the first paint came before the boxes: the help screen under them
    EXPECT_EQ(rec::titles[0].text, "ZEMBRAKO");
    EXPECT_TRUE(rec::unscripted.empty());
    EXPECT_EQ(shell.busy, 0);
}

TEST(StartUp, OpensTheFirstNameAndSaysTheOthersAreIgnored) {
    fixtures();
    startClean();
    std::string a = path("Open-B.obj"), b = path("open-n.obj"), c = path("none.obj");
    char* names[] = {a.data(), b.data(), c.data()};
    rec::events = {{msgCommand, cmdExit, 0}};
    Window main = nullptr;
    rec::whileOpen = [&] { main = rec::window(); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(AppMain(3, names), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "zembrako: one file at a time: " + b + " ignored\nzembrako: one file at a time: " + c +
                       " ignored\n");
    // said in a box too, before the first is read
    ASSERT_FALSE(rec::boxes.empty());
    EXPECT_EQ(rec::boxes[0].text, "I open one file at a time, so I open " + a + " and leave out 2 others: " + b + ", " + c);
    EXPECT_EQ(rec::boxes[0].caption, "one file at a time");
    EXPECT_EQ(rec::boxes[0].owner, main);
    rec::boxes.erase(rec::boxes.begin());
    expectBusinessOpened(main, true);
}

// A file that cannot be read gets the read command's boxes, and the program
// goes on to its loop: here a key and the exit still arrive.
TEST(StartUp, WithAnUnreadableNameStaysOpen) {
    startClean();
    std::string name = path("Missing.obj");
    char* names[] = {name.data()};
    rec::events = {{msgKeyDown, 'H', 0}, {msgCommand, cmdExit, 0}};
    EXPECT_EQ(AppMain(1, names), 0);
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[0].caption, "I can't open this file");
    EXPECT_EQ(rec::boxes[0].text, name);
    EXPECT_EQ(rec::boxes[1].caption, "bad mesh, or this file ain't a mesh file");
    EXPECT_EQ(rec::boxes[1].text, shownname(name));
    EXPECT_EQ(rec::boxes[1].style, warn);
    EXPECT_EQ(loadedmesh(), nullptr);
    EXPECT_EQ(shell.KEYS['H'], 255);
    EXPECT_EQ(rec::quits, 1);
    EXPECT_TRUE(rec::unscripted.empty());
}

TEST_F(App, DropOpensTheFirstFile) {
    fixtures();
    std::string name = path("Open-B.obj");
    testing::internal::CaptureStderr();
    EXPECT_EQ(drop(name.c_str(), 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "zembrako: 2 files dropped; opening only the first\n");
    expectBusinessOpened(w);
    // a name that is not ".obj" gets the read command's warning too
    forget();
    std::string bak = path("open-n.obj.bak");
    spit(bak, slurp(path("open-n.obj")));
    drop(bak.c_str());
    ASSERT_EQ(rec::boxes.size(), 3u);
    EXPECT_EQ(rec::boxes[0].caption, "this is not an .OBJ file");
    EXPECT_EQ(rec::boxes[0].text, bak);
    EXPECT_EQ(rec::boxes[2].text, isN);
}

// While a command's box or dialog is up, a drop is ignored like a command.
TEST_F(App, DropWhileACommandWaitsIsIgnored) {
    fixtures();
    std::string other = path("open-n.obj");
    rec::whileOpen = [&] { EXPECT_EQ(drop(other.c_str()), 0); };
    read(path("Open-B.obj"));
    rec::whileOpen = nullptr;
    EXPECT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(std::string(shell.chosen), path("Open-B.obj"));
}

TEST_F(App, NameTooLongKeepsTheMesh) {
    fixtures();
    read(path("Open-B.obj"));
    forget();
    std::string name = "/" + std::string(PATHCAP, 'x') + ".obj";
    drop(name.c_str());
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].owner, w);
    EXPECT_EQ(rec::boxes[0].text, name);
    EXPECT_EQ(rec::boxes[0].caption, "this file name is too long for me");
    EXPECT_EQ(rec::boxes[0].style, warn);
    EXPECT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(std::string(shell.chosen), path("Open-B.obj"));
}

TEST(Shell, FolderOf) {
    struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"", ""},
        {"head.obj", ""},
        {"/head.obj", "/"},
        {"/tmp/x/Head.OBJ", "/tmp/x/"},
        {"meshes/head.obj", "meshes/"},
        {"/tmp/x/", "/tmp/x/"},
#ifdef _WIN32
        {"C:\\MESHES\\HEAD.OBJ", "C:\\MESHES\\"},
        {"c:head.obj", "c:"},
#endif
    };
    for (const auto& c : cases) {
        char folder[256] = "junk";
        FolderOf(c.name, folder, sizeof folder);
        EXPECT_STREQ(folder, c.folder) << c.name;
    }
    char small[4] = "abc";
    FolderOf("/tmp/x/a.obj", small, sizeof small);  // does not fit
    EXPECT_STREQ(small, "");
}

// The dialogs start in the current file's folder, else in the folder last
// used in this run, else in the working folder; both offer the current name.
TEST_F(App, DialogsStartInTheRightFolder) {
    fixtures();
    shell.lastfolder[0] = 0;
    rec::picks.push_back(rec::cancel());
    command(cmdRead);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].folder, "");
    EXPECT_EQ(rec::dialogs[0].offered, "");

    read(path("Open-B.obj"));
    rec::picks.push_back(rec::cancel());
    command(cmdOutputN);
    ASSERT_EQ(rec::dialogs.size(), 3u);
    EXPECT_EQ(rec::dialogs[2].folder, dir() + "/");
    EXPECT_EQ(rec::dialogs[2].offered, path("Open-B-nude.obj"));  // the name read, saying the order

    // a failed read leaves the file that was open, and the dialog with it
    read("/nowhere/at/all.obj");
    forget();
    rec::picks.push_back(rec::cancel());
    command(cmdRead);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].folder, dir() + "/");
    EXPECT_EQ(rec::dialogs[0].offered, path("Open-B.obj"));

    // a file opened from outside by a bare name lies in the working folder
    spit("open-here.obj", slurp(path("open-n.obj")));
    drop("open-here.obj");
    std::remove("open-here.obj");
    forget();
    rec::picks.push_back(rec::cancel());
    command(cmdOutputB);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].folder, "");
    EXPECT_EQ(rec::dialogs[0].offered, "open-here-business.obj");
}

// Whole paths as long as the system allows, as deep folders give, are taken;
// a longer one is said to be too long, never taken for a cancel, and changes
// nothing.
TEST_F(App, LongNamesInDialogs) {
    fixtures();
    std::string folders = path(std::string(200, 'a') + "/" + std::string(200, 'b'));
    std::filesystem::create_directories(folders);
    std::string deep = folders + "/" + std::string(200, 'd') + ".obj";
    ASSERT_GT(deep.size(), 600u);
    spit(deep, slurp(path("Open-B.obj")));
    read(deep);
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(std::string(shell.chosen), deep);
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].cap, PATHCAP);
    std::string written = folders + "/" + std::string(240, 'w') + ".obj";
    rec::picks.push_back(rec::choose(written));
    EXPECT_EQ(command(cmdOutputN), 0);
    EXPECT_TRUE(exists(written));
    EXPECT_EQ(std::string(shell.chosen), written);

    std::string bare = std::string(200, 'L') + ".obj", toolong = path(std::string(PATHCAP, 'f') + "/" + bare);
    for (int cmd : {cmdRead, cmdOutputB}) {
        SCOPED_TRACE(cmd);
        forget();
        rec::picks.push_back(rec::choose(toolong));
        command(cmd);
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].owner, w);
        EXPECT_EQ(rec::boxes[0].text, shownname(bare));
        EXPECT_EQ(rec::boxes[0].caption, "this file name is too long for me");
        EXPECT_EQ(rec::boxes[0].style, warn);
        EXPECT_TRUE(rec::defaults.empty());  // not the cancel's result
        EXPECT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(std::string(shell.chosen), written);
        EXPECT_EQ(std::string(shell.file), shownname(written));
    }
}

// Only a regular file is read: a folder, or a pipe that would block the
// window until something writes to it, gets a box and leaves nothing loaded.
TEST_F(App, OpensRegularFilesOnly) {
    fixtures();
    std::vector<std::string> names = {dir()};
#ifndef _WIN32
    std::string fifo = path("pipe.obj");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    names.push_back(fifo);
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        read(path("Open-B.obj"));
        forget();
        drop(name.c_str());
        ASSERT_GE(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes.back().owner, w);
        EXPECT_EQ(rec::boxes.back().text, shownname(name));
        EXPECT_EQ(rec::boxes.back().caption, "this is not a file I can read");
        EXPECT_EQ(rec::boxes.back().style, warn);
        // the file that was open stays open
        EXPECT_NE(loadedmesh(), nullptr);
        EXPECT_EQ(std::string(shell.file), shownname(path("Open-B.obj")));
    }
#ifndef _WIN32
    std::remove(fifo.c_str());
#endif
}
