// The output commands: files byte for byte, the mesh put back, refusals,
// cancels and failures.
#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "app/tests/apptest.h"
#include "morphs/tests/foreigngzip.h"

using namespace apptest;
using namespace plat;

namespace {

void fixtures() {
    static bool done = false;
    if (done) return;
    done = true;
    spit(path("out-b.obj"), modelObj(Order::business, 50, 48).text());
    spit(path("out-n.obj"), modelObj(Order::nude, 50, 48).text());
    spit(path("out-head.obj"), headonly("head").text());
}

// Writes the current mesh through command cmd to name; returns the proc's result.
intptr_t output(int cmd, const std::string& name) {
    rec::picks.push_back(rec::choose(name));
    return command(cmd);
}

}  // namespace

struct OrderCase {
    const char* from;  // fixture read
    int cmd;
    const char* expect;   // fixture the output must equal
    const char* offered;  // the name the save dialog offers
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.from << " by " << c.cmd; }

class Output : public App, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Output, BothOrdersFromBothHeads) {
    const OrderCase& c = GetParam();
    fixtures();
    read(path(c.from));
    ASSERT_NE(loadedmesh(), nullptr);
    forget();
    std::string out = path(std::string("written-") + c.from);
    EXPECT_EQ(output(c.cmd, out), 0);
    EXPECT_EQ(shell.wanted, c.cmd == cmdOutputB ? Order::business : Order::nude);
    EXPECT_TRUE(slurp(out) == slurp(path(c.expect))) << out;
    EXPECT_TRUE(rec::boxes.empty());
    EXPECT_EQ(rec::repaints, std::vector<Window>{w});
    ASSERT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::dialogs[0].caption, "file to write mesh to?");
    EXPECT_EQ(rec::dialogs[0].save, 1);
    EXPECT_EQ(rec::dialogs[0].owner, w);
    EXPECT_EQ(rec::dialogs[0].filter, filterlist(filterOBJ));
    // the current name, saying the order: never the file read itself
    EXPECT_EQ(rec::dialogs[0].offered, path(c.offered));
    EXPECT_EQ(std::string(shell.file), out);
    // while writing: the title says so, and the cursor is the busy one
    ASSERT_EQ(rec::cursors.size(), 2u);
    EXPECT_EQ(rec::cursors[0].w, w);
    EXPECT_EQ(rec::cursors[0].on, 1);
    EXPECT_EQ(rec::cursors[0].title, "writing .OBJ file");
    EXPECT_EQ(rec::cursors[1].on, 0);
    // the file written is the one shown, in the order written
    Order want = c.cmd == cmdOutputB ? Order::business : Order::nude;
    EXPECT_EQ(shell.headtype, want);
    send(msgPaint);
    EXPECT_EQ(rec::titles.back().text, "ZEMBRAKO: " + out + ": head " +
                                           (want == Order::business ? " is Business type" : " is Nude type") +
                                           ": shown with its own head vertexes");
}

INSTANTIATE_TEST_SUITE_P(Orders, Output,
                         ::testing::Values(OrderCase{"out-b.obj", cmdOutputN, "out-n.obj", "out-b-nude.obj"},
                                           OrderCase{"out-b.obj", cmdOutputB, "out-b.obj", "out-b-business.obj"},
                                           OrderCase{"out-n.obj", cmdOutputB, "out-b.obj", "out-n-business.obj"},
                                           OrderCase{"out-n.obj", cmdOutputN, "out-n.obj", "out-n-nude.obj"}));

// Compressed geometry reads as its OBJ file, with the same boxes and no
// word on its name; an output named .obz holds the OBJ output compressed.
TEST_F(App, CompressedGeometryIsItsOBJFile) {
    fixtures();
    spit(path("packed-b.obz"), foreigngzip(slurp(path("out-b.obj")), 9, "out-b.obj"));
    read(path("out-b.obj"));
    std::vector<rec::Box> plain = rec::boxes;
    forget();
    read(path("packed-b.obz"));
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_EQ(shell.headtype, Order::business);
    ASSERT_EQ(rec::boxes.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i++) EXPECT_EQ(rec::boxes[i].text, plain[i].text);
    EXPECT_EQ(rec::titles.back().text, "zembrako: " + shownname(path("packed-b.obz")));
    forget();
    EXPECT_EQ(output(cmdOutputN, path("packed-n.obz")), 0);
    EXPECT_TRUE(rec::boxes.empty());
    EXPECT_TRUE(gunzipped(slurp(path("packed-n.obz"))) == slurp(path("out-n.obj")));
}

TEST_F(App, BusinessToNudeAndBack) {
    fixtures();
    read(path("out-head.obj"), {idYes});
    EXPECT_EQ(shell.headtype, Order::business);
    output(cmdOutputN, path("there.obj"));
    output(cmdOutputN, path("there-again.obj"));
    EXPECT_TRUE(slurp(path("there.obj")) == slurp(path("there-again.obj")));
    forget();
    read(path("there.obj"), {idYes});
    ASSERT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::boxes[1].text, "This model seems to have a Poser Nude Man's head");
    EXPECT_EQ(shell.headtype, Order::nude);
    output(cmdOutputB, path("back.obj"));
    EXPECT_TRUE(slurp(path("back.obj")) == slurp(path("out-head.obj")));
}

// The model samples (normals, texture coordinates, two materials, a neck
// that shares the head's vertexes): each written in the other order is the
// other sample as the program writes it, and written back it is itself again.
TEST_F(App, SampleModelsInEitherOrder) {
    const std::string s = SAMPLES_DIR;
    struct {
        const char* from;
        int cmd, back;
        const char* as;
    } rows[] = {{"business-model.obj", cmdOutputN, cmdOutputB, "nude-model.obj"},
                {"nude-model.obj", cmdOutputB, cmdOutputN, "business-model.obj"}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.from);
        std::string plain = path(std::string("as-loaded-") + r.as), mine = path(std::string("as-loaded-") + r.from);
        read(s + "/" + r.as);
        output(r.cmd, plain);
        read(s + "/" + r.from);
        output(r.back, mine);
        std::string there = path(std::string("converted-") + r.from), back = path(std::string("back-") + r.from);
        output(r.cmd, there);
        EXPECT_FALSE(slurp(there).empty());
        EXPECT_TRUE(slurp(there) == slurp(plain));
        read(there);
        EXPECT_EQ(shell.headtype, r.cmd == cmdOutputB ? Order::business : Order::nude);
        output(r.back, back);
        EXPECT_TRUE(slurp(back) == slurp(mine));
    }
}

// A morph target's order is untold until key C: both commands refuse.
TEST_F(App, UntoldRefusesWithoutDialog) {
    fixtures();
    read(path("out-head.obj"), {idNo});
    for (int cmd : {cmdOutputB, cmdOutputN}) {
        forget();
        EXPECT_EQ(command(cmd), 0);
        EXPECT_EQ(shell.wanted, cmd == cmdOutputB ? Order::business : Order::nude);
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].owner, nullptr);
        EXPECT_EQ(rec::boxes[0].text, "you haven't told me what sort of head it is: press C to tell me");
        EXPECT_EQ(rec::boxes[0].caption, shownname(path("out-head.obj")));
        EXPECT_EQ(rec::boxes[0].style, warn);
        EXPECT_TRUE(rec::dialogs.empty());
        EXPECT_TRUE(rec::repaints.empty());
    }
    // told with key C (press, release), the command writes
    rec::answers = {idNo};
    send(msgKeyDown, 'C');
    send(msgKeyUp, 'C', intptr_t(0xC0000001u));
    EXPECT_EQ(shell.headtype, Order::nude);
    output(cmdOutputB, path("told.obj"));
    EXPECT_TRUE(exists(path("told.obj")));
}

TEST_F(App, NoMeshSaysSo) {
    shell.headtype = Order::business;
    EXPECT_EQ(command(cmdOutputN), 0);
    EXPECT_EQ(shell.wanted, Order::nude);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].owner, w);
    EXPECT_EQ(rec::boxes[0].text, "there is nothing to write: read a file first");
    EXPECT_EQ(rec::boxes[0].caption, "nothing to write");
    EXPECT_EQ(rec::boxes[0].style, warn);
    EXPECT_TRUE(rec::dialogs.empty());
    EXPECT_TRUE(rec::repaints.empty());
}

TEST_F(App, CancelledSaveWritesNothing) {
    fixtures();
    read(path("out-b.obj"));
    MeshImage before = image();
    forget();
    rec::picks.push_back(rec::cancel());
    command(cmdOutputN);
    // the cancel's result is the default procedure's
    ASSERT_EQ(rec::defaults.size(), 1u);
    EXPECT_EQ(rec::defaults[0].msg, msgCommand);
    EXPECT_EQ(shell.wanted, Order::nude);
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(std::string(shell.file), shownname(path("out-b.obj")));
    EXPECT_TRUE(rec::repaints.empty());
    EXPECT_TRUE(rec::boxes.empty());
}

// A file that cannot be made: a box names it, and the mesh is back as it
// was before the box appears (a paint under it sees the loaded order).
TEST_F(App, FailedWriteWarnsAndRestores) {
    fixtures();
    read(path("out-b.obj"));
    MeshImage before = image();
    std::string folder = shell.lastfolder;
    send(msgPaint);
    std::string title = rec::titles.back().text;
    forget();
    bool restored = false;
    rec::whileOpen = [&] { restored = image() == before; };
    std::string bad = path("No-Such-Folder/X.obj");
    output(cmdOutputN, bad);
    ASSERT_EQ(rec::boxes.size(), 1u);
    EXPECT_EQ(rec::boxes[0].owner, w);
    EXPECT_EQ(rec::boxes[0].text, shownname(bad) + "\nno such folder");  // and why, on a line of its own
    EXPECT_EQ(rec::boxes[0].caption, "I can't write this file");
    EXPECT_EQ(rec::boxes[0].style, warn);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(rec::repaints, std::vector<Window>{w});
    // the file shown, its title and the dialogs' folder are as they were
    EXPECT_EQ(std::string(shell.file), shownname(path("out-b.obj")));
    EXPECT_EQ(std::string(shell.lastfolder), folder);
    send(msgPaint);
    EXPECT_EQ(rec::titles.back().text, title);
}

// While the save dialog or the box of key C is up, commands, keys and
// closing are ignored: nothing can replace or free the mesh being written.
TEST_F(App, DialogsHoldOffCommands) {
    fixtures();
    read(path("out-b.obj"));
    forget();
    int open = 0;
    rec::whileOpen = [&] {
        open++;
        EXPECT_EQ(command(cmdRead), 0);
        EXPECT_EQ(command(cmdOutputB), 0);
        EXPECT_EQ(command(cmdHelp), 0);
        send(msgClose);
        send(msgKeyDown, 'C');
        send(msgKeyUp, 'C', intptr_t(0xC0000001u));
    };
    output(cmdOutputN, path("held-off.obj"));
    // the file shown is now the one written, in Nude order: Business
    // against its positions is asked again, and Yes
    rec::answers = {idYes, idYes};
    send(msgKeyDown, 'C');
    send(msgKeyUp, 'C', intptr_t(0xC0000001u));
    EXPECT_EQ(open, 3);
    EXPECT_EQ(rec::dialogs.size(), 1u);
    EXPECT_EQ(rec::boxes.size(), 2u);
    EXPECT_EQ(rec::destroyed, 0);
    EXPECT_EQ(shell.wanted, Order::nude);
    EXPECT_EQ(shell.mode, ViewMode::own);
    EXPECT_EQ(shell.headtype, Order::business);
    ASSERT_NE(loadedmesh(), nullptr);
    EXPECT_TRUE(slurp(path("held-off.obj")) == slurp(path("out-n.obj")));
}

// A name that is not an OBJ file's is asked about before anything is
// written: Yes writes it under the name as chosen, No writes nothing.
TEST_F(App, NotObjNameAskedBeforeWriting) {
    fixtures();
    for (int answer : {idNo, idYes}) {
        SCOPED_TRACE(answer);
        read(path("out-b.obj"));
        forget();
        std::string name = path(answer == idYes ? "Written.Obj.Bak" : "Unwritten.Obj.Bak");
        rec::answers = {answer};
        output(cmdOutputB, name);
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].owner, w);
        EXPECT_EQ(rec::boxes[0].text, "this name doesn't end in .obj or .obz: write an OBJ file under it all the same?");
        EXPECT_EQ(rec::boxes[0].caption, shownname(name));
        EXPECT_EQ(rec::boxes[0].style, boxYesNo);
        EXPECT_EQ(exists(name), answer == idYes);
        if (answer == idYes) {
            EXPECT_TRUE(slurp(name) == slurp(path("out-b.obj")));  // written under the name as chosen
        }
        EXPECT_EQ(std::string(shell.file), answer == idYes ? shownname(name) : shownname(path("out-b.obj")));
    }
}

#ifndef _WIN32
// As a user who may not write everything (nobody, when the tests run as
// root, in a child process): a read-only target is refused with the box and
// left as it was; a writable one in a folder that takes no new files is
// written. Neither leaves a scratch file beside it.
TEST_F(App, WritePermissionsKept) {
    namespace fs = std::filesystem;
    fixtures();
    read(path("out-b.obj"));
    forget();
    std::string open = path("perm-open"), closed = path("perm-closed");
    std::string ro = open + "/ro.obj", wr = closed + "/w.obj";
    fs::create_directory(open);
    fs::create_directory(closed);
    spit(ro, "old\n");
    spit(wr, "old\n");
    bool root = geteuid() == 0;
    if (root) {
        for (const std::string& p : {open, ro, closed, wr}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0) << p;
    }
    chmod(ro.c_str(), 0444);
    chmod(wr.c_str(), 0644);
    chmod(closed.c_str(), 0555);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        output(cmdOutputN, ro);
        bool refused = rec::boxes.size() == 1 && rec::boxes[0].caption == "I can't write this file" &&
                       rec::boxes[0].text == ro + "\npermission denied";
        output(cmdOutputN, wr);
        bool written = rec::boxes.size() == 1;
        _exit((refused ? 0 : 1) | (written ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(closed.c_str(), 0755);  // so that the folder can be removed
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot become the unprivileged user nobody";
    EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the read-only target got no box";
    EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the writable target got a box";
    EXPECT_EQ(slurp(ro), "old\n");
    struct stat st;
    ASSERT_EQ(stat(ro.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(slurp(wr) == slurp(path("out-n.obj")));
    ASSERT_EQ(stat(wr.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    for (const std::string& d : {open, closed})
        EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1) << d;
}

#endif

static size_t failSize;
static void* failing(void* p, size_t n) { return n == failSize ? nullptr : realloc(p, n); }

TEST_F(App, NoMemoryForSnapshotsWritesNothing) {
    fixtures();
    read(path("out-b.obj"));
    MeshImage before = image();
    for (size_t n : {size_t(loadedmesh()->np) * sizeof(Point), size_t(loadedmesh()->nq) * sizeof(int32_t)}) {
        SCOPED_TRACE(n);
        forget();
        std::string out = path("never-" + std::to_string(n) + ".obj");
        failSize = n;
        auto was = MemRealloc;
        MemRealloc = failing;
        output(cmdOutputN, out);
        MemRealloc = was;
        ASSERT_EQ(rec::boxes.size(), 1u);
        EXPECT_EQ(rec::boxes[0].text, "I can't get enough memory");
        EXPECT_EQ(rec::boxes[0].caption, "farmalloc");
        EXPECT_FALSE(exists(out));
        EXPECT_TRUE(image() == before);
    }
}

// An output in another folder than its input takes the material library
// along, said in a box; one there already is left as it is.
TEST_F(App, TheMaterialLibraryGoesWithTheOutput) {
    namespace fs = std::filesystem;
    std::string folder = path("mtl-window");
    fs::remove_all(folder);
    fs::create_directories(folder);
    read(std::string(SAMPLES_DIR) + "/business-model.obj");
    for (bool there : {false, true}) {
        SCOPED_TRACE(there);
        forget();
        std::string out = folder + (there ? "/again.obj" : "/first.obj"), lib = folder + "/model.mtl";
        output(cmdOutputN, out);
        EXPECT_TRUE(exists(out));
        EXPECT_EQ(slurp(lib), slurp(std::string(SAMPLES_DIR) + "/model.mtl"));
        if (there) {
            EXPECT_TRUE(rec::boxes.empty());
        } else {
            ASSERT_EQ(rec::boxes.size(), 1u);
            EXPECT_EQ(rec::boxes[0].text, "I copied its material library beside it, as " + lib);
            EXPECT_EQ(rec::boxes[0].caption, out);
            EXPECT_EQ(rec::boxes[0].style, boxOK);
        }
    }
}

static int failAt;  // how many more blocks of failSize to give before one fails
static void* failingLater(void* p, size_t n) { return n == failSize && failAt-- == 0 ? nullptr : realloc(p, n); }

// What is written is read back and checked before it is kept: a file that
// does not read back (here: no memory for its points the second time) is
// not written, said in the box for a write that failed, and the file shown
// stays as it was.
TEST_F(App, WhatDoesNotReadBackIsNotKept) {
    fixtures();
    read(path("out-b.obj"));
    MeshImage before = image();
    forget();
    std::string out = path("unchecked.obj");
    failSize = size_t(loadedmesh()->np) * sizeof(Point);
    failAt = 1;  // the snapshot's block is had; the read-back's is not
    auto was = MemRealloc;
    MemRealloc = failingLater;
    output(cmdOutputN, out);
    MemRealloc = was;
    ASSERT_FALSE(rec::boxes.empty());
    const rec::Box& last = rec::boxes.back();
    EXPECT_EQ(last.owner, w);
    EXPECT_EQ(last.text, out + "\nthe converted mesh does not read back (bad mesh, or this file ain't a mesh file)");
    EXPECT_EQ(last.caption, "I can't write this file");
    EXPECT_EQ(rec::boxes.front().text, "I can't get enough memory");
    EXPECT_FALSE(exists(out));
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(shell.headtype, Order::business);
    EXPECT_EQ(std::string(shell.file), shownname(path("out-b.obj")));
}
