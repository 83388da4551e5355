// zembrako-cli ended part way: by SIGINT, SIGTERM, SIGHUP and SIGKILL at
// seeded moments of a write (convert, convert-morphs with its binary morph
// file) and of unpacking compressed geometry (identify of an .obz), with
// scratch files named or not. Nothing of the program's is left (after
// SIGKILL, once the next write in the folder has swept what is stale), and
// each target is its old file or its new one whole; a file and its binary
// morph file are the old pair or the new one.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/tests/clifolder.h"
#include "morphs/tests/foreigngzip.h"
#include "morphs/tests/pmdfixture.h"

namespace fs = std::filesystem;

namespace {

class Kills : public CliFolder {
protected:
    fs::path tmp;

    void SetUp() override {
        CliFolder::SetUp();
        tmp = dir / "tmp";
        fs::create_directory(tmp);
    }

    // Starts the program in the test's folder, its temporary folder tmp;
    // the tests' own build with fault, when given.
    pid_t start(const std::vector<std::string>& args, const char* fault = nullptr) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        if (chdir(dir.c_str()) != 0) _exit(125);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        if (fault) setenv("ZEMBRAKO_CLI_FAULT", fault, 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1), dup2(null, 2);
        std::vector<char*> argv;
        const char* cli = fault ? FAULTY_CLI_PATH : CLI_PATH;
        argv.push_back(const_cast<char*>(cli));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(cli, argv.data());
        _exit(126);
    }
    static int finish(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Runs the program to its end: its exit status.
    int complete(const std::vector<std::string>& args, bool named = false) {
        int s = finish(start(args, named ? "named-scratch" : nullptr));
        return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    }

    // The program's scratch files in folder d.
    static std::vector<std::string> scratchin(const fs::path& d) {
        std::vector<std::string> v;
        for (const auto& e : fs::directory_iterator(d)) {
            std::string n = e.path().filename().string();
            if (n.find(".zembrako-") != std::string::npos && n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0)
                v.push_back(n);
        }
        return v;
    }
    // Makes the scratch files in folder d as old as a killed run's left
    // there long ago.
    static void age(const fs::path& d) {
        for (const std::string& n : scratchin(d))
            fs::last_write_time(d / n, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    // Runs args, killed after a seeded wait up to as long as a whole run
    // takes, once for each signal with scratch files named and not; after
    // each, check says whether the targets are whole, and again is the next
    // write into the folder written, which sweeps what SIGKILL left.
    template <class Check, class Before>
    void killed(const std::vector<std::string>& args, const fs::path& folder, Before before, Check check,
                const std::vector<std::string>& again, unsigned seed) {
        before();
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(complete(args), 0);
        auto whole = std::chrono::steady_clock::now() - t0;
        std::mt19937 random(seed);
        int cut = 0;
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL})
            for (bool named : {false, true}) {
                SCOPED_TRACE("signal " + std::to_string(sig) + (named ? ", named" : ""));
                before();
                std::uniform_int_distribution<long> wait(0, long(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()));
                pid_t pid = start(args, named ? "named-scratch" : nullptr);
                std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
                kill(pid, sig);
                int s = finish(pid);
                cut += WIFSIGNALED(s);
                EXPECT_TRUE(WIFSIGNALED(s) ? WTERMSIG(s) == sig : WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
                check(sig);
                if (sig == SIGKILL) {
                    age(folder);
                    ASSERT_EQ(complete(again, named), 0);
                }
                EXPECT_EQ(scratchin(folder), std::vector<std::string>{});
                EXPECT_EQ(scratchin(tmp), std::vector<std::string>{});
            }
        // note: at least some of the kills must land before the end
        EXPECT_GT(cut, 0);
    }
};

// A head with enough other vertexes that writing it takes a while.
std::string bigobj() {
    std::string s = slurp(fs::path(SAMPLES_DIR) / "business-head.obj");
    for (int i = 0; i < 400000; i++) s += "v " + std::to_string(i) + ".5 1.25 -3.75\n";
    return s;
}

TEST_F(Kills, Convert) {
    write("big.obj", bigobj());
    ASSERT_EQ(complete({"convert", "--to", "nude", "big.obj", "new.obj"}), 0);
    const std::string made = read("new.obj");
    killed(
        {"convert", "--to", "nude", "big.obj", "out.obj"}, dir, [&] { write("out.obj", "old\n"); },
        [&](int) {
            std::string got = read("out.obj");
            EXPECT_TRUE(got == "old\n" || got == made) << got.size();
        },
        {"convert", "--to", "nude", "big.obj", "next.obj"}, 1);
}

TEST_F(Kills, IdentifyCompressed) {
    write("big.obz", foreigngzip(bigobj(), 1, nullptr));
    killed({"identify", "big.obz"}, tmp, [] {}, [](int) {}, {"identify", "big.obz"}, 2);
}

// The character's text grows by a long actor the program keeps as it is;
// its head morphs are in a binary morph file beside it.
std::string character(const char* morphs, const char* filler) {
    std::string t = pmdfix::text(slurp(fs::path(SAMPLES_DIR) / morphs), "morphBinaryFile", "\"in.pmd\"", true);
    std::string actor = "actor lFoot:1\n\t{\n";
    for (int i = 0; i < 300000; i++) actor += std::string("\t") + filler + " " + std::to_string(i) + "\n";
    actor += "\t}\n";
    size_t at = t.find("actor ");
    return t.insert(at, actor);
}

TEST_F(Kills, ConvertMorphsWithItsBinaryFile) {
    const std::string bm = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2");
    fs::create_directories(dir / "a"), fs::create_directories(dir / "b");
    write("a/in.cr2", character("business-morphs.cr2", "oldfiller"));
    write("b/in.cr2", character("nude-morphs.cr2", "newfiller"));
    write("a/in.pmd", pmdfix::pmd(pmdfix::targets(bm), true));
    write("b/in.pmd", pmdfix::pmd(pmdfix::targets(slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2")), true));
    const std::vector<std::string> args = {"convert-morphs", "--to", "nude", "b/in.cr2", "out.cr2"};
    ASSERT_EQ(complete(args), 0);
    const std::string newtext = read("out.cr2"), newpmd = read("out.pmd");
    ASSERT_EQ(complete({"convert-morphs", "--to", "business", "a/in.cr2", "out.cr2"}), 0);
    const std::string oldtext = read("out.cr2"), oldpmd = read("out.pmd");
    ASSERT_NE(oldtext, newtext);
    ASSERT_NE(oldpmd, newpmd);
    killed(
        args, dir,
        [&] {
            write("out.cr2", oldtext);
            write("out.pmd", oldpmd);
        },
        [&](int sig) {
            std::string t = read("out.cr2"), p = read("out.pmd");
            EXPECT_TRUE(t == oldtext || t == newtext) << t.size();
            EXPECT_TRUE(p == oldpmd || p == newpmd) << p.size();
            // note: SIGKILL between the two renames leaves the new binary
            // file beside the old text
            if (sig != SIGKILL) {
                EXPECT_EQ(t == newtext, p == newpmd);
            }
        },
        {"convert-morphs", "--to", "nude", "b/in.cr2", "next.cr2"}, 3);

    // a signal that comes between the renames waits for the second
    write("out.cr2", oldtext);
    write("out.pmd", oldpmd);
    int s = finish(start(args, "term-between-renames"));
    EXPECT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGTERM) << s;
    EXPECT_EQ(read("out.cr2"), newtext);
    EXPECT_EQ(read("out.pmd"), newpmd);
    EXPECT_EQ(scratchin(dir), std::vector<std::string>{});
}

}  // namespace
