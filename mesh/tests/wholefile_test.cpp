// Writing a file whole: a scratch file beside the target, committed in its
// place or abandoned, and nothing left behind on any way out.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <vector>

#include "mesh/tests/meshtest.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Failures for a write whose failure the test does not look at (each call
// another, empty).
Failures& unheard() {
    static Failures said;
    said.clear();
    return said;
}

// The names in folder d.
std::set<std::string> names(const fs::path& d) {
    std::set<std::string> s;
    for (const auto& e : fs::directory_iterator(d)) s.insert(e.path().filename().string());
    return s;
}

// Scratch files of target name base in the temporary folder.
int intemp(const std::string& base) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
        n += e.path().filename().string().rfind("." + base + ".zembrako-", 0) == 0;
    return n;
}

// Scratch files with no name, or named ones (as where the system makes none
// without) for its lifetime.
struct Named {
    explicit Named(bool named) { UnnamedScratch = !named; }
    ~Named() { UnnamedScratch = true; }
};

// Whether a scratch file has no name in any folder.
bool unnamed(const std::string& scratch) { return scratch.rfind("/proc/self/fd/", 0) == 0; }

TEST(WholeFile, CommitPutsTheFileInPlace) {
    fs::path d = scratch(), t = d / "t.obj";
    wholefile w;
    {
        Named n(true);
        ASSERT_EQ(w.begin(t.string().c_str()), 1);
        EXPECT_EQ(fs::path(w.scratch).parent_path(), d);  // beside the target, so that a rename puts it in place
        EXPECT_EQ(w.commit(), 1);
    }
    ASSERT_EQ(w.begin(t.string().c_str()), 1);
#ifdef __linux__
    EXPECT_TRUE(unnamed(w.scratch)) << w.scratch;
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});  // nothing named while it is written
#endif
    fputs("new\n", w.f);
    EXPECT_EQ(w.commit(), 1);
    EXPECT_EQ(slurp(t), "new\n");
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});

    // an existing file is replaced, keeping its permissions
    fs::permissions(t, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::perms kept = fs::status(t).permissions();  // as far as the system holds them
    ASSERT_EQ(w.begin(t.string().c_str()), 1);
    fputs("newer\n", w.f);
    ASSERT_EQ(w.close(), 1);
    EXPECT_EQ(slurp(w.scratch), "newer\n");  // readable between close and commit
    EXPECT_EQ(slurp(t), "new\n");
    EXPECT_EQ(w.commit(), 1);
    EXPECT_EQ(slurp(t), "newer\n");
    EXPECT_EQ(fs::status(t).permissions(), kept);
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
}

// Two writers of one file at once each get a scratch file of their own.
TEST(WholeFile, TwoWritersAtOnce) {
    fs::path d = scratch(), t = d / "t.obj";
    wholefile a, b;
    ASSERT_EQ(a.begin(t.string().c_str()), 1);
    ASSERT_EQ(b.begin(t.string().c_str()), 1);
    EXPECT_NE(a.scratch, b.scratch);
    fputs("a\n", a.f);
    fputs("b\n", b.f);
    EXPECT_EQ(a.commit(), 1);
    EXPECT_EQ(b.commit(), 1);
    EXPECT_EQ(slurp(t), "b\n");
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
}

TEST(WholeFile, AbandonLeavesTheTargetAsItWas) {
    fs::path d = scratch(), t = putfile(d / "t.obj", "old\n");
    {
        wholefile w;  // dropped while writing
        ASSERT_EQ(w.begin(t.string().c_str()), 1);
        fputs("new\n", w.f);
    }
    {
        wholefile w;  // dropped after closing
        ASSERT_EQ(w.begin(t.string().c_str()), 1);
        fputs("new\n", w.f);
        ASSERT_EQ(w.close(), 1);
    }
    wholefile w;
    ASSERT_EQ(w.begin(t.string().c_str()), 1);
    w.abandon();
    EXPECT_EQ(w.commit(), 0);  // nothing left to commit
    EXPECT_EQ(slurp(t), "old\n");
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
}

// Every failure leaves the target as it was and no scratch file anywhere,
// and says why.
TEST(WholeFile, FailuresLeaveNothingBehind) {
    fs::path d = scratch();
    wholefile w;
    // a folder that is not there: nothing can be made
    EXPECT_EQ(w.begin((d / "none" / "t.obj").string().c_str()), 0);
    EXPECT_EQ(w.f, nullptr);
    EXPECT_TRUE(names(d).empty());
    EXPECT_EQ(writereason(w.error), "no such folder");

    // the target became a folder while being written: the rename fails
    fs::path t = d / "t.obj";
    ASSERT_EQ(w.begin(t.string().c_str()), 1);
    EXPECT_EQ(w.error, 0);
    fs::create_directories(t / "inside");
    EXPECT_EQ(w.commit(), 0);
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
    EXPECT_EQ(names(t), std::set<std::string>{"inside"});
    EXPECT_NE(w.error, 0);

    // a folder, or no name at all, as the target: refused at once
    fs::path f = d / "folder.obj";
    fs::create_directory(f);
    EXPECT_EQ(w.begin(f.string().c_str()), 0);
    EXPECT_EQ(writereason(w.error), "this is a folder");
    EXPECT_EQ(intemp("folder.obj"), 0);
    EXPECT_TRUE(fs::is_directory(f));
    EXPECT_EQ(w.begin(""), 0);
    EXPECT_EQ(writereason(w.error), "the name is empty");
    EXPECT_EQ(names(d), (std::set<std::string>{"folder.obj", "t.obj"}));
}

// Bytes put into the scratch file a piece at a time: a writer that fails
// part way, on the disk or on its own, leaves the old file and no scratch
// file; of a pair, neither file is replaced.
TEST(WholeFile, PiecesThatFailPartWayLeaveTheOldFiles) {
    fs::path d = scratch(), t = putfile(d / "t.cr2", "old\n"), p = putfile(d / "t.pmd", "old pmd\n");
    const std::string piece(1 << 16, 'x');
    int pieces = 8;
    auto write = [&](FILE* f) {
        for (int i = 0; i < pieces; i++)
            if (fwrite(piece.data(), 1, piece.size(), f) != piece.size()) return false;
        return true;
    };
    auto unchanged = [&] {
        EXPECT_EQ(slurp(t), "old\n");
        EXPECT_EQ(slurp(p), "old pmd\n");
        EXPECT_EQ(names(d), (std::set<std::string>{"t.cr2", "t.pmd"}));
    };
#ifndef _WIN32
    {
        // note: a file size limit makes the third piece's write fail
        rlimit was, small;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        small = was;
        small.rlim_cur = 2 * piece.size() + 100;
        auto sigxfsz = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        Failures said;
        int one = writewhole(t.string().c_str(), write, said);
        int pair = writewholepair(p.string().c_str(), "new pmd\n", t.string().c_str(), write, said);
        setrlimit(RLIMIT_FSIZE, &was);
        signal(SIGXFSZ, sigxfsz);
        EXPECT_EQ(one, 0);
        EXPECT_EQ(pair, -1);
        // each failure names the file that failed, with the system's reason
        ASSERT_EQ(said.size(), 2u);
        for (const Failure& f : said) {
            EXPECT_EQ(f.file, t.string());
            EXPECT_EQ(f.why, CANTWRITE);
            EXPECT_EQ(f.sys, writereason(EFBIG));
        }
        unchanged();
    }
#endif
    // a writer that gives up (its bytes could not be made)
    pieces = 3;
    auto giveup = [&](FILE* f) { return !write(f); };
    Failures said;
    EXPECT_EQ(writewhole(t.string().c_str(), giveup, said), 0);
    EXPECT_EQ(writewholepair(p.string().c_str(), "new pmd\n", t.string().c_str(), giveup, said), -1);
    EXPECT_EQ(said.size(), 2u);
    unchanged();
    // and whole: both written, nothing said
    said.clear();
    EXPECT_EQ(writewholepair(p.string().c_str(), "new pmd\n", t.string().c_str(), write, said), 1);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(slurp(t), std::string(3 * piece.size(), 'x'));
    EXPECT_EQ(slurp(p), "new pmd\n");
}

// Several files all or none: one that fails while written leaves every
// file as it was; one that fails to take its place takes the new files put
// in place before it away again (a file replaced can't be had back).
TEST(WholeFile, AllOrNone) {
    fs::path d = scratch(), b = putfile(d / "b.pz2", "old\n");
    auto bytes = [](const char* s) { return [s](FILE* f) { return fputs(s, f) >= 0; }; };
    std::string a = (d / "a.pz2").string(), c = (d / "c.pz2").string();
    Failures said;
    EXPECT_EQ(writewholeall({{a, bytes("a\n")}, {b.string(), bytes("b\n")}, {c, [](FILE*) { return false; }}}, said), 2);
    EXPECT_EQ(names(d), (std::set<std::string>{"b.pz2"}));
    EXPECT_EQ(slurp(b), "old\n");
    // note: a folder made where c goes, after its scratch file was begun,
    // makes its rename fail
    auto blocked = [&](FILE* f) {
        fs::create_directories(fs::path(c) / "inside");
        return fputs("c\n", f) >= 0;
    };
    said.clear();
    EXPECT_EQ(writewholeall({{a, bytes("a\n")}, {b.string(), bytes("b\n")}, {c, blocked}}, said), 2);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].file, c);
#ifdef _WIN32
    EXPECT_EQ(said[0].sys, writereason(EACCES));  // Windows refuses a rename over a folder so
#else
    EXPECT_EQ(said[0].sys, writereason(EISDIR));
#endif
    EXPECT_EQ(names(d), (std::set<std::string>{"b.pz2", "c.pz2"}));
    EXPECT_EQ(slurp(b), "b\n");
    fs::remove_all(c);
    EXPECT_EQ(writewholeall({{a, bytes("a\n")}, {c, bytes("c\n")}}, said), -1);
    EXPECT_EQ(slurp(a), "a\n");
    EXPECT_EQ(slurp(fs::path(c)), "c\n");
}

// A name too long to have the scratch file's tag added (233 to 255 bytes)
// gets a short scratch name, and is written.
TEST(WholeFile, LongestNamesAreWritten) {
    fs::path d = scratch();
    for (bool named : {false, true})
    for (size_t n : {232u, 233u, 255u}) {
        SCOPED_TRACE(std::to_string(n) + (named ? ", named" : ""));
        Named as(named);
        std::string base(n - 4, 'a');
        base += ".obj";
        fs::path t = d / base;
        wholefile w;
        ASSERT_EQ(w.begin(t.string().c_str()), 1) << writereason(w.error);
        EXPECT_LE(fs::path(w.scratch).filename().string().size(), 255u);
        fputs("new\n", w.f);
        EXPECT_EQ(w.commit(), 1);
        EXPECT_EQ(slurp(t), "new\n");
        EXPECT_EQ(names(d), std::set<std::string>{base});
        fs::remove(t);
    }
}

// The reason in the program's words: its own for the common ones, else the
// system's, lower-cased.
TEST(WholeFile, ReasonsInTheProgramsWords) {
    EXPECT_EQ(writereason(0), "");
    EXPECT_EQ(writereason(ENOSPC), "no space left on device");
    EXPECT_EQ(writereason(EACCES), "permission denied");
    std::string other = writereason(EMFILE);
    ASSERT_FALSE(other.empty());
    EXPECT_FALSE(other[0] >= 'A' && other[0] <= 'Z') << other;
}

// The sync steps seen by a test, and what the target held at each; the
// real syncs are still made unless a failure is asked for.
struct Syncs {
    static inline std::vector<std::string> steps;
    static inline fs::path target;
    static inline bool fail = false;
    Syncs(const fs::path& t) {
        steps.clear();
        target = t;
        fail = false;
        FileSync = [](FILE* f) {
            steps.push_back("file, target " + slurp(target));
            if (!fail) return plat::FlushFile(f);
            errno = EIO;
            return 0;
        };
        FolderSync = [](const char* dir) {
            steps.push_back("folder " + std::string(dir) + ", target " + slurp(target));
            plat::FlushFolder(dir);
        };
    }
    ~Syncs() {
        FileSync = plat::FlushFile;
        FolderSync = plat::FlushFolder;
    }
};

// The scratch file's data is on the disk before it replaces the target, and
// the folder, with the rename, after.
TEST(WholeFile, OnTheDiskBeforeAndAfterTheRename) {
    fs::path d = scratch(), t = putfile(d / "t.obj", "old\n");
    Syncs s(t);
    EXPECT_EQ(writewhole(t.string().c_str(), "new\n", 4, unheard()), 1);
    EXPECT_EQ(Syncs::steps, (std::vector<std::string>{"file, target old\n", "folder " + d.string() + ", target new\n"}));
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
}

// A sync that fails is a failed write: the target as it was, no scratch
// file, no rename to sync.
TEST(WholeFile, AFailedSyncLeavesTheTarget) {
    fs::path d = scratch(), t = putfile(d / "t.obj", "old\n");
    Syncs s(t);
    Syncs::fail = true;
    Failures said;
    EXPECT_EQ(writewhole(t.string().c_str(), "new\n", 4, said), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].file, t.string());  // a failed sync is a failed write
    EXPECT_EQ(Syncs::steps, std::vector<std::string>{"file, target old\n"});
    EXPECT_EQ(slurp(t), "old\n");
    EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
#ifndef _WIN32
    // a device has no disk to sync: written all the same, nothing left over
    Syncs::steps.clear();
    EXPECT_EQ(writewhole("/dev/null", "new\n", 4, unheard()), 1);
    EXPECT_TRUE(Syncs::steps.empty());
    EXPECT_EQ(intemp("null"), 0);
#endif
}

#ifndef _WIN32
// Stale scratch files that killed runs left are swept when the program next
// writes in their folder: only of its own naming, this user's, and old.
TEST(WholeFile, StaleScratchIsSweptAndNothingElse) {
    struct Case {
        const char* name;
        bool stale, swept;
    };
    const Case cases[] = {
        {".t.obj.zembrako-0123abcd.tmp", true, true},
        {".zembrako-89abcdef.tmp", true, true},  // a long name's
        {".other name.obj.zembrako-00000000.tmp", true, true},
        {".u.obj.zembrako-0123abcd.tmp", false, false},  // a live writer's, maybe
        {".t.obj.zembrako-0123ABCD.tmp", true, false},
        {".t.obj.zembrako-0123abc.tmp", true, false},
        {".t.obj.zembrako-0123abcde.tmp", true, false},
        {"t.obj.zembrako-0123abcd.tmp", true, false},
        {".t.obj.zembrako-0123abcd.tmp~", true, false},
        {".t.obj.zembrako-0123abcd.temp", true, false},
        {"..zembrako-0123abcd.tmp", true, false},
        {".t.obj.zembrako_0123abcd.tmp", true, false},
        {"t.obj", true, false},
    };
    fs::path d = scratch();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::set<std::string> kept;
    for (const Case& c : cases) {
        putfile(d / c.name, "left\n");
        if (c.stale) fs::last_write_time(d / c.name, old);
        if (!c.swept) kept.insert(c.name);
    }
    // a link and a folder of the naming, and a file of someone else's
    putfile(d / "linked", "kept\n");
    fs::last_write_time(d / "linked", old);
    fs::create_symlink("linked", d / ".l.obj.zembrako-0123abcd.tmp");
    fs::create_directory(d / ".d.obj.zembrako-0123abcd.tmp");
    fs::last_write_time(d / ".d.obj.zembrako-0123abcd.tmp", old);
    kept.insert({"linked", ".l.obj.zembrako-0123abcd.tmp", ".d.obj.zembrako-0123abcd.tmp"});
    if (geteuid() == 0) {
        fs::path theirs = putfile(d / ".s.obj.zembrako-0123abcd.tmp", "theirs\n");
        ASSERT_EQ(chown(theirs.c_str(), 12345, 12345), 0);
        fs::last_write_time(theirs, old);
        kept.insert(theirs.filename().string());
    }
    EXPECT_EQ(writewhole((d / "t.obj").string().c_str(), "new\n", 4, unheard()), 1);
    EXPECT_EQ(names(d), kept);
    EXPECT_EQ(slurp(d / "t.obj"), "new\n");
    EXPECT_EQ(slurp(d / "linked"), "kept\n");
}

// How a run ends part way: by a signal, or by an error the program does not
// survive.
enum class Cut { writing, betweenRenames };

// The child of a death test: scratch files as asked, the handler in place.
void prepare(bool named) {
    UnnamedScratch = !named;
    plat::RemoveScratchOnSignals();
}

// A signal that ends the program while it writes takes the scratch file
// with it, named or not, beside the target or in the temporary folder; the
// target stays as it was. SIGKILL can't be handled: a named scratch file it
// leaves is swept once it is old, an unnamed one goes with the program.
TEST(WholeFileDeathTest, ASignalTakesTheScratchFileWithIt) {
    fs::path top = scratch();
    int k = 0;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL})
    for (bool named : {false, true}) {
        SCOPED_TRACE(std::to_string(sig) + (named ? ", named" : ""));
        fs::path d = top / std::to_string(k++), t = d / "t.obj";
        fs::create_directory(d);
        putfile(t, "old\n");
        std::string base = "k" + std::to_string(getpid()) + "-" + std::to_string(k) + ".obz";
        EXPECT_EXIT(
            {
                prepare(named);
                writewhole(t.string().c_str(), [&](FILE* f) {
                    fputs("new\n", f);
                    fflush(f);
                    raise(sig);
                    return true;
                }, unheard());
                exit(0);
            },
            testing::KilledBySignal(sig), "");
        EXPECT_EXIT(
            {
                prepare(named);
                tempfile u;
                if (!u.open(base.c_str())) exit(1);
                fputs("unpacked\n", u.f);
                fflush(u.f);
                raise(sig);
                exit(0);
            },
            testing::KilledBySignal(sig), "");
        EXPECT_EQ(slurp(t), "old\n");
        if (sig != SIGKILL || !named) {
            EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
            EXPECT_EQ(intemp(base), 0);
            continue;
        }
        ASSERT_EQ(names(d).size(), 2u);
        EXPECT_EQ(intemp(base), 1);
        auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& e : fs::directory_iterator(d)) fs::last_write_time(e.path(), old);
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("." + base + ".zembrako-", 0) == 0) fs::last_write_time(e.path(), old);
        EXPECT_EQ(writewhole(t.string().c_str(), "new\n", 4, unheard()), 1);
        EXPECT_EQ(names(d), std::set<std::string>{"t.obj"});
        Named as(named);
        tempfile u;
        ASSERT_EQ(u.open(base.c_str()), 1);
        EXPECT_EQ(intemp(base), 1);  // its own
    }
}

// A signal that comes while files written together take their places waits
// until all have: the old files or the new ones, never some of each.
TEST(WholeFileDeathTest, ASignalWaitsForFilesWrittenTogether) {
    fs::path d = scratch(), t = putfile(d / "t.cr2", "old\n"), p = putfile(d / "t.pmd", "old pmd\n"),
             q = putfile(d / "u.cr2", "old u\n");
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        auto between = [named] {
            prepare(named);
            // note: the folder is synced after each rename
            FolderSync = [](const char*) { raise(SIGTERM); };
        };
        EXPECT_EXIT(
            {
                between();
                writewholepair(p.string().c_str(), "new pmd\n", t.string().c_str(), "new\n", unheard());
                exit(0);
            },
            testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(slurp(t), "new\n");
        EXPECT_EQ(slurp(p), "new pmd\n");
        auto bytes = [](const char* s) { return [s](FILE* f) { return fputs(s, f) >= 0; }; };
        EXPECT_EXIT(
            {
                between();
                writewholeall({{t.string(), bytes("all\n")}, {p.string(), bytes("all pmd\n")}, {q.string(), bytes("all u\n")}}, unheard());
                exit(0);
            },
            testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(slurp(t), "all\n");
        EXPECT_EQ(slurp(p), "all pmd\n");
        EXPECT_EQ(slurp(q), "all u\n");
        EXPECT_EQ(names(d), (std::set<std::string>{"t.cr2", "t.pmd", "u.cr2"}));
        putfile(t, "old\n"), putfile(p, "old pmd\n"), putfile(q, "old u\n");
    }
}
#endif

}  // namespace

// A regular file is mapped and copied in pieces; one of each size around a
// piece's comes back byte for byte after what data held, an empty one as
// nothing, and a missing one is not opened.
TEST(WholeFile, ReadBackWhole) {
    fs::path d = scratch();
    const size_t piece = size_t(1) << 22;
    for (size_t n : {size_t(0), size_t(1), size_t(4095), piece, piece + 1, 2 * piece + 4097}) {
        std::string bytes(n, '\0');
        for (size_t i = 0; i < n; i++) bytes[i] = char(i * 131 + i / 4096);
        std::string name = (d / ("r" + std::to_string(n))).string();
        FILE* f = plat::Fopen(name.c_str(), "wb");
        ASSERT_TRUE(f);
        ASSERT_EQ(fwrite(bytes.data(), 1, n, f), n);
        fclose(f);
        std::string data = "had";
        ASSERT_EQ(readwhole(name.c_str(), data), readDone) << n;
        EXPECT_TRUE(data == "had" + bytes) << n;
    }
    std::string data;
    EXPECT_EQ(readwhole((d / "none").string().c_str(), data), readNotOpened);
}
