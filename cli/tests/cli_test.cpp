// zembrako-cli through its executable: output lines, messages and exit
// statuses of every command, on the samples and on copies made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "cli/tests/clifolder.h"
#include "morphs/tests/foreigngzip.h"

namespace fs = std::filesystem;

namespace {

// The samples, copied into each test's folder under these short names.
const char* const samples[][2] = {
    {"business-head.obj", "bh.obj"},   {"nude-head.obj", "nh.obj"},
    {"business-model.obj", "bm.obj"},  {"nude-model.obj", "nm.obj"},
    {"business-morph.obj", "bt.obj"},  {"nude-morph.obj", "nt.obj"},
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::string l;
    for (char c : text) {
        if (c == '\n') v.push_back(l), l.clear();
        else if (c != '\r') l += c;
    }
    if (!l.empty()) v.push_back(l);
    return v;
}

// Line k of the text (-1: the last), "" when it has none.
std::string line(const std::string& text, int k) {
    std::vector<std::string> v = lines(text);
    size_t i = k < 0 ? v.size() - size_t(-k) : size_t(k);
    return i < v.size() ? v[i] : "";
}

// The text with every "v" line's position passed through f.
std::string mapv(const std::string& text, const std::function<void(int, double&, double&, double&)>& f) {
    std::string out;
    int k = 0;
    for (const std::string& l : lines(text)) {
        double x, y, z;
        if (l.rfind("v ", 0) == 0 && sscanf(l.c_str() + 2, "%lf %lf %lf", &x, &y, &z) == 3) {
            f(k++, x, y, z);
            char b[128];
            snprintf(b, sizeof b, "v %.9g %.9g %.9g", x, y, z);
            out += b;
        } else {
            out += l;
        }
        out += "\n";
    }
    return out;
}

// The text with every face's vertex number v (of a head alone, 1 to 3502)
// made 7v mod 3502: the same vertexes, faces that fit neither order.
std::string unfaced(const std::string& text) {
    std::string out;
    for (const std::string& l : lines(text)) {
        if (l.rfind("f ", 0) != 0) {
            out += l + "\n";
            continue;
        }
        std::istringstream in(l.substr(2));
        out += "f";
        for (long v; in >> v;) out += " " + std::to_string((v - 1) * 7 % 3502 + 1);
        out += "\n";
    }
    return out;
}

// The "v" lines of a file, in order.
std::vector<std::string> vlines(const std::string& text) {
    std::vector<std::string> v;
    for (const std::string& l : lines(text))
        if (l.rfind("v ", 0) == 0) v.push_back(l);
    return v;
}

// The positions of the "v" lines, in single precision as the reader keeps them.
std::vector<std::array<float, 3>> positions(const std::string& text) {
    std::vector<std::array<float, 3>> v;
    for (const std::string& l : vlines(text)) {
        double x = 0, y = 0, z = 0;
        sscanf(l.c_str() + 2, "%lf %lf %lf", &x, &y, &z);
        v.push_back({float(x), float(y), float(z)});
    }
    return v;
}

// Corners of the faces of the group named "head" (of every face when no
// group has that name).
int headcorners(const std::string& text) {
    int all = 0, inhead = 0;
    bool ishead = false, anyhead = false;
    for (const std::string& l : lines(text)) {
        if (l.rfind("g ", 0) == 0) {
            ishead = l == "g head";
            anyhead |= ishead;
        } else if (l.rfind("f ", 0) == 0) {
            std::istringstream s(l.substr(2));
            std::string t;
            int n = 0;
            while (s >> t) n++;
            all += n;
            if (ishead) inhead += n;
        }
    }
    return anyhead ? inhead : all;
}

// A mesh of n points in a strip of triangles, all in group "head".
std::string strip(int n) {
    std::string s = "g head\n";
    for (int i = 0; i < n; i++) s += "v " + std::to_string(i % 7) + " " + std::to_string(i / 7) + " 0\n";
    for (int i = 1; i + 2 <= n; i++)
        s += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return s;
}

// The line under a head of neither order while the stand-in is the reference.
const std::string standinline =
    "  the reference head is the built-in stand-in, so a real Poser head is neither: see 'zembrako-cli reference use'";
// The line under a placement told while the stand-in is the reference.
const std::string grossonly = "  the reference head is the built-in stand-in, so only a gross placement of a real Poser "
                              "head is told: see 'zembrako-cli reference use'";
const std::string moved05 = "  this head is moved by (0.5, 0, 0); convert --align puts it back in place";

class Cli : public CliFolder {
protected:
    void SetUp() override {
        CliFolder::SetUp();
        for (const auto& s : samples) fs::copy_file(fs::path(SAMPLES_DIR) / s[0], dir / s[1]);
    }
    // A morph-target sample with its change from the head made three times as
    // large: too far from either order to be identified by position.
    std::string amplified(const char* morph, const char* base) {
        std::vector<std::array<float, 3>> b = positions(read(base));
        return mapv(read(morph), [&](int k, double& x, double& y, double& z) {
            x += 2 * (x - b[k][0]), y += 2 * (y - b[k][1]), z += 2 * (z - b[k][2]);
        });
    }
    std::set<std::string> files() {
        std::set<std::string> s;
        for (const auto& e : fs::directory_iterator(dir)) s.insert(e.path().filename().string());
        return s;
    }
};

const char* const badmesh = "bad mesh, or this file ain't a mesh file";
const char* const nohead = "this object hasn't got a group named `head'";
const char* const not3502 = "This object's head hasn't got 3502 vertexes, so it isn't a Poser male head";

// A usage error is one line naming what is wrong, and exit status 2; help
// and the version go to standard output.
TEST_F(Cli, UsageErrorsHelpAndVersion) {
    const std::string help = "; try 'zembrako-cli --help'\n";
    struct Case {
        const char* args;
        int status;
        const char* out;  // start of standard output; usage errors print nothing there
        std::string err;
    } cases[] = {
        {"", 2, "", "zembrako-cli: error: no command given" + help},
        {"--help", 0, "usage: zembrako-cli COMMAND", ""},
        {"identify --help", 0, "usage: zembrako-cli COMMAND", ""},
        {"--version", 0, "zembrako-cli 1.0.0\n", ""},
        {"frobnicate bh.obj", 2, "", "zembrako-cli: error: unknown command frobnicate" + help},
        {"identify", 2, "", "zembrako-cli: error: identify takes at least one FILE" + help},
        {"identify --to nude bh.obj", 2, "", "zembrako-cli: error: identify takes no --to" + help},
        {"identify --verbose=yes bh.obj", 2, "", "zembrako-cli: error: --verbose takes no value" + help},
        {"rewrite bh.obj", 2, "", "zembrako-cli: error: rewrite takes IN and OUT" + help},
        {"convert bh.obj out.obj", 2, "", "zembrako-cli: error: convert needs --to business or --to nude" + help},
        {"convert --to nude bh.obj nh.obj out.obj", 2, "",
         "zembrako-cli: error: convert takes IN and OUT, or --out-dir DIR and IN..." + help},
        {"convert --to nude --out-dir . bh.obj ./bh.obj", 2, "",
         "./bh.obj: error: two inputs would be written to this one file\n"},
        {"convert --to", 2, "", "zembrako-cli: error: --to needs a value" + help},
        {"render --size 0x300 bh.obj out.svg", 2, "", "zembrako-cli: error: bad value for --size: 0x300" + help},
        {"render --view w bh.obj out.svg", 2, "", "zembrako-cli: error: bad value for --view: w" + help},
        {"render --mode=h bh.obj out.svg", 2, "", "zembrako-cli: error: bad value for --mode: h" + help},
        {"render bh.obj", 2, "", "zembrako-cli: error: render takes IN and OUT.svg or OUT.png" + help},
        {"render --morph 'head:1 Smile' bh.obj out.svg", 2, "",
         "bh.obj: error: --morph names a head morph of a Poser file, and this is none\n"},
        {"convert-morphs --to nude --order 'head:1 A=nude' --order 'head:1 A=business' a.cr2 out.cr2", 2, "",
         "zembrako-cli: error: the order of head:1 A is given twice" + help},
        {"convert-morphs --to nude --order 'head:1 A' a.cr2 out.cr2", 2, "",
         "zembrako-cli: error: bad value for --order: head:1 A" + help},
        // an option given twice: which one was meant?
        {"convert --to nude --to business bh.obj out.obj", 2, "", "zembrako-cli: error: --to is given twice" + help},
        {"identify --verbose --verbose bh.obj", 2, "", "zembrako-cli: error: --verbose is given twice" + help},
        {"render --size=10x10 --size 20x20 bh.obj out.svg", 2, "", "zembrako-cli: error: --size is given twice" + help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_FALSE(exists("out.obj"));
    EXPECT_FALSE(exists("out.svg"));
}

// --help names every kind of file the readers take.
TEST_F(Cli, HelpNamesEveryKindOfFileRead) {
    Result r = run("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* ending : {".obj", ".obz", ".cr2", ".crz", ".pz2", ".p2z", ".pz3", ".pzz", ".fc2", ".fcz", ".pmd",
                               ".png", "--morph"}) {
        SCOPED_TRACE(ending);
        EXPECT_NE(r.out.find(ending), std::string::npos);
    }
}

TEST_F(Cli, RewriteWritesTheMeshAsTheWriterDoes) {
    write("in.obj", "# a triangle\nv 0.5 0 -1.25\nv 1 0 0\r\nv 0 1 0\nvt 0 1\nf 1/1 2/1 3/1\n");
    Result r = run("rewrite in.obj out.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(read("out.obj"),
              "v    0.5      0  -1.25\r\nv      1      0      0\r\nv      0      1      0\r\nvt      0      1\r\n"
              "g default\r\nusemtl default\r\nf 1/1 2/1 3/1\r\n");

    write("empty.obj", "");
    r = run("rewrite empty.obj empty-out.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(exists("empty-out.obj"));
    EXPECT_EQ(read("empty-out.obj"), "");
}

// Every failure of every command is one line, "FILE: error: REASON" (on
// standard output for identify, whose results they are), with the exit
// status for it: a missing file, a folder, a bad line, a bad value, an
// unknown option, for each command.
TEST_F(Cli, EveryFailureIsOneLine) {
    write("bad.obj", "v 0 0 0\nv 1 2\nf 1 1 1\n");
    write("bad.obz", foreigngzip(read("bad.obj"), 6, "bad.obj"));
    std::string packed = foreigngzip(read("bh.obj"), 6, "bh.obj");
    write("cut.obz", packed.substr(0, packed.size() / 2));
    write("broken.cr2", "{\nactor head\n{\n");
    fs::create_directory(dir / "folder");
    const std::string help = "; try 'zembrako-cli --help'\n";
    const std::string kept = "  nothing was kept; the reference head stays the built-in stand-in head, which is not "
                             "the Poser head: a real Poser head is reported as neither\n";
    const std::string badline = "bad.obj: error: line 2 is bad: <3 args (\"v 1 2\")\n";
    struct Case {
        const char* args;
        int status;
        std::string out, err;
    } cases[] = {
        // a missing file
        {"rewrite missing.obj out.obj", 1, "", "missing.obj: error: no such file\n"},
        {"identify missing.obj", 1, "missing.obj: error: no such file\n", ""},
        {"convert --to nude missing.obj out.obj", 1, "", "missing.obj: error: no such file\n"},
        {"render missing.obj out.svg", 1, "", "missing.obj: error: no such file\n"},
        {"convert-morphs --to nude missing.cr2 out.cr2", 1, "",
         "missing.cr2: error: no such file, so out.cr2 was not written\n"},
        {"reference use missing.obj", 1, "", "missing.obj: error: no such file\n" + kept},
        {"identify --reference missing.obj bh.obj", 1, "", "missing.obj: error: no such file\n"},
        // a folder
        {"rewrite folder out.obj", 1, "", "folder: error: this is a folder\n"},
        {"identify folder", 1, "folder: error: this is a folder\n", ""},
        {"convert --to nude folder out.obj", 1, "", "folder: error: this is a folder\n"},
        {"render folder out.svg", 1, "", "folder: error: this is a folder\n"},
        {"convert-morphs --to nude folder out.cr2", 1, "",
         "folder: error: this is a folder, so out.cr2 was not written\n"},
        {"reference use folder", 1, "", "folder: error: this is a folder\n" + kept},
        // a bad line: its number, its fault and its text
        {"rewrite bad.obj out.obj", 1, "", badline},
        {"identify bad.obj", 1, badline, ""},
        {"convert --to nude bad.obj out.obj", 1, "", badline},
        {"render bad.obj out.png", 1, "", badline},
        {"convert-morphs --to nude broken.cr2 out.cr2", 1, "",
         "broken.cr2: error: line 3 is bad: the file ends before this { is closed (\"{\"), so out.cr2 was not "
         "written\n"},
        {"identify broken.cr2", 1,
         "broken.cr2: error: line 3 is bad: the file ends before this { is closed (\"{\")\n", ""},
        {"reference use bad.obj", 1, "", badline + kept},
        // compressed geometry: its text's lines, or the stream's damage
        {"identify bad.obz", 1, "bad.obz: error: line 2 is bad: <3 args (\"v 1 2\")\n", ""},
        {"identify cut.obz", 1, "cut.obz: error: this compressed file is damaged\n", ""},
        // a bad value
        {"identify --reference= bh.obj", 2, "", "zembrako-cli: error: bad value for --reference: " + help},
        {"convert --to sideways bh.obj out.obj", 2, "", "zembrako-cli: error: bad value for --to: sideways" + help},
        {"render --size 10x bh.obj out.svg", 2, "", "zembrako-cli: error: bad value for --size: 10x" + help},
        {"convert-morphs --to nude --from either broken.cr2 out.cr2", 2, "",
         "zembrako-cli: error: bad value for --from: either" + help},
        {"convert --to nude --out-dir= bh.obj", 2, "", "zembrako-cli: error: bad value for --out-dir: " + help},
        // an unknown option, never taken for another
        {"rewrite --x bh.obj out.obj", 2, "", "zembrako-cli: error: unknown option --x" + help},
        {"identify --outdir=folder bh.obj", 2, "", "zembrako-cli: error: unknown option --outdir" + help},
        {"convert --to nude --x folder bh.obj", 2, "", "zembrako-cli: error: unknown option --x" + help},
        {"render -x bh.obj out.svg", 2, "", "zembrako-cli: error: unknown option -x" + help},
        {"convert-morphs --to nude --morph-target broken.cr2 out.cr2", 2, "",
         "zembrako-cli: error: convert-morphs takes no --morph-target" + help},
        {"reference --out-dir folder use bh.obj", 2, "", "zembrako-cli: error: reference takes no --out-dir" + help},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // A pipe is refused before it is opened, which would hold the program
    // until something wrote to it (a hold is the guard's exit status, 124).
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    const std::string pipe = "pipe: error: this is not a file I can read\n";
    const Case pipes[] = {
        {"rewrite pipe out.obj", 1, "", pipe},
        {"identify pipe bh.obj", 1, pipe + "bh.obj: business\n", ""},
        {"convert --to nude pipe out.obj", 1, "", pipe},
        {"render pipe out.svg", 1, "", pipe},
        {"convert-morphs --to nude pipe out.cr2", 1, "",
         "pipe: error: this is not a file I can read, so out.cr2 was not written\n"},
        {"reference use pipe", 1, "", pipe + kept},
        {"identify --reference pipe bh.obj", 1, "", pipe},
    };
    for (const Case& c : pipes) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args, "timeout 60");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    for (const char* name : {"out.obj", "out.svg", "out.png", "out.cr2", "folder/bh.obj", "config"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(exists(name));
    }
    // A failed write names the input, the output and why.
    for (const char* args : {"rewrite bh.obj nowhere/out.obj", "convert --to nude bh.obj nowhere/out.obj",
                             "render bh.obj nowhere/out.obj"}) {
        SCOPED_TRACE(args);
        Result r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bh.obj: error: I can't write nowhere/out.obj: no such folder\n");
    }
}

// --out-dir makes a folder that is missing, with the folders it lies in, or
// says in one line why it can't.
TEST_F(Cli, OutDirIsMadeWhenMissing) {
    write("plain", "not a folder\n");
    Result r = run("convert --to nude --out-dir new/deeper bh.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(run("identify new/deeper/bh.obj").out, "new/deeper/bh.obj: nude\n");
    struct Case {
        const char* args;
        std::string err;
    } cases[] = {
        {"convert --to nude --out-dir plain bh.obj", "plain: error: this is not a folder\n"},
        {"convert --to nude --out-dir plain/sub bh.obj",
         "plain/sub: error: I can't make this folder: a part of the name is not a folder\n"},
        {"convert-morphs --to nude --out-dir plain x.cr2", "plain: error: this is not a folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(read("plain"), "not a folder\n");
}

// A failed write says why, on a line of its own under the box's lines, and
// leaves nothing behind; the longest names a folder takes are written.
TEST_F(Cli, WriteFailuresSayWhy) {
    fs::create_directory(dir / "folder");
    const std::string longest = std::string(251, 'n') + ".obj";  // 255 bytes
    struct Case {
        std::string args;
        int status;
        std::string err;
    } cases[] = {
        {"convert --to nude bh.obj " + longest, 0, ""},
        {"rewrite bh.obj " + std::string(229, 'm') + ".obj", 0, ""},  // 233 bytes
        {"rewrite bh.obj folder", 1, "bh.obj: error: I can't write folder: this is a folder\n"},
        {"render bh.obj ''", 1, "bh.obj: error: I can't write : the name is empty\n"},
        {"convert --to nude bh.obj /dev/full", 1, "bh.obj: error: I can't write /dev/full: no space left on device\n"},
        {"convert-morphs --to nude --from business m.cr2 nowhere/m.cr2", 1,
         "m.cr2: error: I can't write nowhere/m.cr2: no such folder\n"},
    };
    write("m.cr2", "actor head\n{\n}\n");
    std::set<std::string> before = files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
    std::set<std::string> after = files();
    EXPECT_EQ(after.size(), before.size() + 2);  // the two long names, and nothing else
    EXPECT_TRUE(exists(longest.c_str()));
    EXPECT_EQ(run("identify " + longest).out, longest + ": nude\n");

    // A full disk, where a small file system can be made for the test: the
    // scratch file beside the target does not fit, and goes.
    fs::create_directory(dir / "small");
    std::string small = "unshare -m sh -c \"mount -t tmpfs -o size=64k none small && '" CLI_PATH
                        "' rewrite bm.obj small/out.obj; echo \\$? >status; ls -A small >left\"";
    if (std::system((here() + small + " 2>err.txt").c_str()) != 0 || read("status").empty())
        GTEST_SKIP() << "no small file system can be made here: " << read("err.txt");
    EXPECT_EQ(read("status"), "1\n");
    EXPECT_EQ(read("err.txt"), "bm.obj: error: I can't write small/out.obj: no space left on device\n");
    EXPECT_EQ(read("left"), "");
}

// An output copied in from the temporary folder (a device) blames that
// folder when no scratch file can be made or written there.
TEST_F(Cli, AFailedScratchFileBlamesTheTemporaryFolder) {
    write("m.cr2", "actor head\n{\n}\n");
    write("plain", "not a folder\n");
    const std::string d = dir.string();
    struct {
        std::string args, tmpdir, err;
    } rows[] = {
        {"convert --to nude bh.obj /dev/null", d + "/missing",
         "bh.obj: error: I can't write /dev/null: I can't make a scratch file in the temporary folder " + d +
             "/missing: no such folder\n"},
        {"rewrite bh.obj /dev/zero", d + "/plain",
         "bh.obj: error: I can't write /dev/zero: I can't make a scratch file in the temporary folder " + d +
             "/plain: a part of the name is not a folder\n"},
        {"convert-morphs --to nude --from business m.cr2 /dev/null", d + "/missing",
         "m.cr2: error: I can't write /dev/null: I can't make a scratch file in the temporary folder " + d +
             "/missing: no such folder\n"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.args + ", TMPDIR=" + r.tmpdir);
        Result got = run(r.args, "TMPDIR='" + r.tmpdir + "'");
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, r.err);
    }

    // A full temporary folder, where a small file system can be made for
    // the test.
    fs::create_directory(dir / "small");
    std::string small = "unshare -m sh -c \"mount -t tmpfs -o size=16k none small && TMPDIR=" + d + "/small '" CLI_PATH
                        "' rewrite bm.obj /dev/null; echo \\$? >status; ls -A small >left\"";
    if (std::system((here() + small + " 2>err.txt").c_str()) != 0 || read("status").empty())
        GTEST_SKIP() << "no small file system can be made here: " << read("err.txt");
    EXPECT_EQ(read("status"), "1\n");
    EXPECT_EQ(read("err.txt"), "bm.obj: error: I can't write /dev/null: I can't make a scratch file in the temporary "
                               "folder " + d + "/small: no space left on device\n");
    EXPECT_EQ(read("left"), "");
}

TEST_F(Cli, IdentifiesSeveralFilesAtOnce) {
    write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write("short.obj", strip(3501));
    Result r = run("identify bh.obj nh.obj bm.obj nm.obj bt.obj tri.obj short.obj missing.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("bh.obj: business\nnh.obj: nude\nbm.obj: business\nnm.obj: nude\n") +
                         "bt.obj: error: " + nohead +
                         "\n  it has 3502 vertexes: if it is a head morph target, say --morph-target\n"
                         "tri.obj: error: " + nohead + "\n" +
                         "short.obj: error: " + not3502 +
                         "\n  the head group has 3501 vertexes, not 3502; exports that weld vertexes or "
                         "subdivide the mesh change the count\n" +
                         "missing.obj: error: no such file\n");
    EXPECT_EQ(r.err, "");

    r = run("identify bh.obj nm.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bh.obj: business\nnm.obj: nude\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Cli, VerboseGivesTheEvidence) {
    // Vertexes that the two orders place alike: the positions both heads share.
    std::vector<std::array<float, 3>> b = positions(read("bh.obj")), n = positions(read("nh.obj"));
    ASSERT_EQ(b.size(), 3502u);
    ASSERT_EQ(n.size(), 3502u);
    int same = 0;
    for (size_t i = 0; i < b.size(); i++) same += b[i] == n[i];

    Result r = run("identify --verbose bh.obj nh.obj");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 8u) << r.out;
    std::regex ev("  (business|nude): distance (\\S+), (\\d+) of 3502 vertexes exactly in place, "
                  "(\\d+) of (\\d+) edges the reference's");
    for (int f = 0; f < 2; f++) {
        EXPECT_EQ(out[4 * f], f == 0 ? "bh.obj: business" : "nh.obj: nude");
        // the reference fitted onto the head: nothing to undo, the distances rounding
        std::smatch fit;
        ASSERT_TRUE(std::regex_match(out[4 * f + 3], fit,
                                     std::regex("  fit of the reference: scale 1, not turned, offset \\(0, 0, 0\\); "
                                                "distance (\\S+) as it lies, (\\S+) after the fit")))
            << out[4 * f + 3];
        EXPECT_LT(std::stod(fit[1]), 1e-9);
        EXPECT_LT(std::stod(fit[2]), 1e-9);
        for (int k = 0; k < 2; k++) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(out[4 * f + 1 + k], m, ev)) << out[4 * f + 1 + k];
            EXPECT_EQ(m[1], k == 0 ? "business" : "nude");
            bool own = k == f;
            double d = std::stod(m[2]);
            EXPECT_TRUE(own ? d < 0.0001 : d > 0.0001) << d;
            EXPECT_EQ(std::stoi(m[3]), own ? 3502 : same);
            // the renumbered vertexes' edges: about a seventh
            EXPECT_EQ(std::stoi(m[5]), 8670);
            EXPECT_EQ(std::stoi(m[4]), own ? 8670 : 7466);
        }
    }
}

// A head whose faces tell nothing, lying as a reference head placed: said in
// the words of every placement.
TEST_F(Cli, DiagnosesPlacedHeadsOfNeitherOrder) {
    struct Case {
        const char* from;
        std::function<void(int, double&, double&, double&)> f;
        const char* says;
    } cases[] = {
        {"bh.obj", [](int, double& x, double&, double&) { x = -x; }, "the Business head mirrored in x"},
        {"nh.obj", [](int, double& x, double& y, double& z) { x *= 2.54, y *= 2.54, z *= 2.54; },
         "the Nude head 2.54 times the Poser head's size"},
        {"bh.obj", [](int, double& x, double& y, double&) { x += 0.01, y -= 0.25; },
         "the Business head moved by (0.01, -0.25, 0)"},
        {"nh.obj", [](int, double& x, double& y, double& z) { x = -100 * x, y = 100 * y + 3, z *= 100; },
         "the Nude head 100 times the Poser head's size, moved by (0, 3, 0) and mirrored in x"},
        {"bh.obj", [](int, double&, double& y, double& z) { std::swap(y, z); },
         "the Business head turned: Y and Z swapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        write("copy.obj", unfaced(mapv(read(c.from), c.f)));
        Result r = run("identify copy.obj");
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> out = lines(r.out);
        ASSERT_EQ(out.size(), 4u) << r.out;
        EXPECT_EQ(out[0], "copy.obj: neither");
        EXPECT_EQ(out[1], std::string("  looks like ") + c.says);
        EXPECT_EQ(out[2].rfind("  of 389 moved vertexes: ", 0), 0u) << out[2];
        EXPECT_EQ(out[3], standinline);
    }
    write("long.obj", strip(3503));
    Result r = run("identify long.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("long.obj: error: ") + not3502 +
                         "\n  the head group has 3503 vertexes, not 3502; exports that weld vertexes or "
                         "subdivide the mesh change the count\n");
}

// Over the moved indexes, count the vertexes nearer each order; "probably"
// only with 90% of the decided ones on one side.
TEST_F(Cli, SuggestsAnOrderForHeadsInNeither) {
    std::regex sug("  of 389 moved vertexes: (\\d+) nearer business, (\\d+) nearer nude(: probably (\\w+))?");
    auto suggestion = [&](const char* args, std::smatch& m, std::string& text) {
        Result r = run(args);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> out = lines(r.out);
        EXPECT_EQ(out.size(), 3u) << r.out;
        EXPECT_TRUE(out.size() > 2 && out[2] == standinline) << r.out;
        text = out.size() > 1 ? out[1] : "";
        EXPECT_TRUE(out.size() > 0 && out[0].size() > 9 && out[0].substr(out[0].size() - 9) == ": neither")
            << r.out;
        return std::regex_match(text, m, sug);
    };
    std::smatch m;
    std::string text;
    // The morph-target samples, made from one head or the other; their faces
    // renumbered, so that they can't tell the order.
    write("bt3.obj", unfaced(amplified("bt.obj", "bh.obj")));
    write("nt3.obj", unfaced(amplified("nt.obj", "nh.obj")));
    ASSERT_TRUE(suggestion("identify --morph-target bt3.obj", m, text)) << text;
    EXPECT_EQ(m[4], "business");
    ASSERT_TRUE(suggestion("identify --morph-target nt3.obj", m, text)) << text;
    EXPECT_EQ(m[4], "nude");

    // A Business head with every vertex nudged: still nearer its own order.
    write("nudged.obj", unfaced(mapv(read("bh.obj"), [](int k, double& x, double& y, double& z) {
        double d = 0.0004 * ((k * 7919) % 11 - 5) / 5;
        x += d, y -= d, z += d / 2;
    })));
    ASSERT_TRUE(suggestion("identify nudged.obj", m, text)) << text;
    EXPECT_EQ(m[4], "business");
    EXPECT_GE(std::stoi(m[1]) * 10, 9 * (std::stoi(m[1]) + std::stoi(m[2])));

    // Half of the moved vertexes from each order: no verdict.
    std::vector<std::string> b = vlines(read("bh.obj")), n = vlines(read("nh.obj"));
    std::string mixed;
    int moved = 0;
    for (size_t i = 0; i < b.size(); i++) mixed += (b[i] != n[i] && moved++ % 2 ? n[i] : b[i]) + "\n";
    for (const std::string& l : lines(read("bh.obj")))
        if (l.rfind("v ", 0) != 0) mixed += l + "\n";
    write("mixed.obj", unfaced(mixed));
    ASSERT_TRUE(suggestion("identify mixed.obj", m, text)) << text;
    EXPECT_EQ(m[3], "");
    EXPECT_GT(std::stoi(m[1]), 150);
    EXPECT_GT(std::stoi(m[2]), 150);

    // At the edge: 351 of the 389 moved vertexes on the Business side is
    // 90.2%, 350 is 89.97%. The Nude places go to the vertexes that move
    // farthest, so that the head is in neither order.
    std::vector<std::array<float, 3>> bp = positions(read("bh.obj")), np = positions(read("nh.obj"));
    auto d2 = [&](size_t i) {
        double s = 0;
        for (int k = 0; k < 3; k++) s += double(bp[i][k] - np[i][k]) * (bp[i][k] - np[i][k]);
        return s;
    };
    std::vector<size_t> far;
    for (size_t i = 0; i < b.size(); i++)
        if (b[i] != n[i]) far.push_back(i);
    ASSERT_EQ(far.size(), 389u);
    std::sort(far.begin(), far.end(), [&](size_t i, size_t j) { return d2(i) > d2(j); });
    for (size_t k : {38u, 39u}) {
        SCOPED_TRACE(k);
        std::vector<std::string> v = b;
        for (size_t i = 0; i < k; i++) v[far[i]] = n[far[i]];
        std::string edge;
        for (const std::string& l : v) edge += l + "\n";
        for (const std::string& l : lines(read("bh.obj")))
            if (l.rfind("v ", 0) != 0) edge += l + "\n";
        write("edge.obj", unfaced(edge));
        ASSERT_TRUE(suggestion("identify edge.obj", m, text)) << text;
        EXPECT_EQ(std::stoul(m[1]), 389 - k);
        EXPECT_EQ(std::stoul(m[2]), k);
        EXPECT_EQ(m[4], k == 38 ? "business" : "");
    }
}

TEST_F(Cli, ConvertsBothWaysAndSeveralFilesAtOnce) {
    Result r = run("convert --to nude bh.obj n.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(run("identify n.obj").out, "n.obj: nude\n");
    r = run("convert --to business n.obj b.obj");
    EXPECT_EQ(r.status, 0);
    run("rewrite bh.obj bh-rewritten.obj");
    EXPECT_EQ(read("b.obj"), read("bh-rewritten.obj"));
    run("rewrite nh.obj nh-rewritten.obj");
    EXPECT_EQ(read("n.obj"), read("nh-rewritten.obj"));

    fs::create_directory(dir / "out");
    r = run("convert --to nude --out-dir out bh.obj nm.obj bm.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    r = run("identify out/bh.obj out/nm.obj out/bm.obj");
    EXPECT_EQ(r.out, "out/bh.obj: nude\nout/nm.obj: nude\nout/bm.obj: nude\n");
    run("convert --to nude nm.obj nm-again.obj");
    EXPECT_EQ(read("out/nm.obj"), read("nm-again.obj"));

    // A morph target converts when it is told its order.
    r = run("convert --to business --from nude --morph-target nt.obj bt-made.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    auto same = [](int, double&, double&, double&) {};
    EXPECT_EQ(vlines(mapv(read("bt-made.obj"), same)), vlines(mapv(read("bt.obj"), same)));
}

// An output in another folder takes the material library its text names
// along, never over one there; one that can't go is said, the output kept.
TEST_F(Cli, TheMaterialLibraryGoesWithTheOutput) {
    spit(dir / "model.mtl", "newmtl skin\n");
    fs::create_directories(dir / "mats");
    spit(dir / "mats" / "model.mtl", "newmtl skin\n");
    std::string bm = read("bm.obj");
    spit(dir / "sub.obj", "mtllib mats/model.mtl\n" + bm.substr(bm.find('\n') + 1));
    fs::create_directories(dir / "out");
    struct {
        const char* args;
        int status;
        const char* err;
    } rows[] = {
        {"convert --to nude bm.obj beside.obj", 0, ""},
        {"convert --to nude --out-dir out bm.obj nm.obj", 0,
         "bm.obj: its material library copied beside out/bm.obj, as out/model.mtl\n"},
        {"convert --to nude sub.obj out/sub.obj", 1,
         "sub.obj: error: I can't copy its material library to out/mats/model.mtl: no such folder; out/sub.obj is "
         "written without it\n"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.args);
        Result got = run(r.args);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.err, r.err);
    }
    EXPECT_EQ(read("out/model.mtl"), "newmtl skin\n");
    EXPECT_EQ(run("identify out/sub.obj").out, "out/sub.obj: nude\n");
    // one there already stays as it is
    spit(dir / "out" / "model.mtl", "theirs\n");
    EXPECT_EQ(run("convert --to business --out-dir out nm.obj").err, "");
    EXPECT_EQ(read("out/model.mtl"), "theirs\n");
}

// Heads moved far from the reference, whose faces still fit one order.
// Compressed geometry (a gzip stream of an OBJ file) reads as its OBJ file,
// known by its bytes; an output named .obz is written compressed, the same
// text as the OBJ output, the same bytes each time.
TEST_F(Cli, CompressedGeometryIsItsOBJFile) {
    write("m.obz", foreigngzip(read("bm.obj"), 9, "bm.obj"));
    write("packed.obj", read("m.obz"));
    Result r = run("identify m.obz packed.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "m.obz: business\npacked.obj: business\n");
    EXPECT_EQ(r.err, "");

    fs::create_directory(dir / "out");
    struct {
        const char* args;
        const char* out;   // the output
        const char* same;  // the OBJ output whose text it holds
    } cases[] = {
        {"convert --to nude m.obz n.obz", "n.obz", "n.obj"},
        {"convert --to nude bm.obj n2.OBZ", "n2.OBZ", "n.obj"},
        {"convert --to nude --out-dir out m.obz", "out/m.obz", "n.obj"},
        {"rewrite m.obz r.obz", "r.obz", "r.obj"},
    };
    ASSERT_EQ(run("convert --to nude bm.obj n.obj").status, 0);
    ASSERT_EQ(run("rewrite bm.obj r.obj").status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out + r.err, "");
        std::string got = read(c.out);
        ASSERT_EQ(got.compare(0, 2, "\x1f\x8b"), 0);
        EXPECT_EQ(got[3], 0);  // no name, no comment
        EXPECT_EQ(got.substr(4, 4), std::string(4, '\0'));  // no time
        EXPECT_EQ(gunzipped(got), read(c.same));
    }
    EXPECT_EQ(read("n.obz"), read("n2.OBZ"));
    EXPECT_EQ(run("identify n.obz").out, "n.obz: nude\n");
    // written plain under any other name, whatever was read
    ASSERT_EQ(run("rewrite m.obz plain.obj").status, 0);
    EXPECT_EQ(read("plain.obj"), read("r.obj"));
}

TEST_F(Cli, TellsChangedHeadsByTheirFaces) {
    write("bt3.obj", amplified("bt.obj", "bh.obj"));
    write("nt3.obj", amplified("nt.obj", "nh.obj"));
    write("shifted.obj", mapv(read("nm.obj"), [](int, double& x, double&, double&) { x += 0.5; }));
    const char* byfaces = "  told by its faces: its positions are not the reference head's in either order, but its "
                          "faces are in %s numbering";
    char b[256], n[256];
    snprintf(b, sizeof b, byfaces, "Business");
    snprintf(n, sizeof n, byfaces, "Nude");
    Result r = run("identify --morph-target bt3.obj nt3.obj shifted.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(lines(r.out), (std::vector<std::string>{"bt3.obj: business", b, "nt3.obj: nude", n,
                                                       "shifted.obj: nude", n, moved05, grossonly}));

    // Converted as the faces say, and checked by them when read back.
    r = run("convert --to nude --morph-target bt3.obj n3.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "bt3.obj: its positions are not the reference head's, but its faces are in Business numbering\n");
    EXPECT_EQ(run("identify --morph-target n3.obj").out, std::string("n3.obj: nude\n") + n + "\n");
    r = run("convert --to business --from nude shifted.obj b.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "shifted.obj: this head is moved by (0.5, 0, 0); --align puts it back in place\n");
    r = run("convert --to nude --from business shifted.obj x.obj");
    EXPECT_EQ(r.err, "shifted.obj: warning: by its faces this head is nude, not business; converting it as told\n"
                     "shifted.obj: this head is moved by (0.5, 0, 0); --align puts it back in place\n");
}

// Heads placed as other programs export them: told under the verdict, and
// put back by convert --align, the sculpt kept.
TEST_F(Cli, TellsPlacementsAndPutsThemBack) {
    using F = std::function<void(int, double&, double&, double&)>;
    struct Case {
        F f;
        const char* words;
    } cases[] = {
        {[](int, double& x, double& y, double& z) { x *= 100, y *= 100, z *= 100; }, "100 times the Poser head's size"},
        {[](int, double&, double& y, double& z) { std::swap(y, z); }, "turned: Y and Z swapped"},
        {[](int, double& x, double& y, double& z) { x *= 100, y *= 100, z *= 100, std::swap(y, z); },
         "100 times the Poser head's size and turned: Y and Z swapped"},
        {[](int, double& x, double& y, double& z) {
             double t = y;
             y = -2.54 * z, z = 2.54 * t, x *= -2.54;
         },
         "2.54 times the Poser head's size and mirrored in x and turned 90 degrees about x"},
        {[](int, double& x, double& y, double&) {
             double t = x;
             x = -y + 0.0381, y = t;
         },
         "moved by (0.0381, 0, 0) and turned 90 degrees about z"},
    };
    // the heads alone, and the morph targets whose puffed cheek is their sculpt
    struct Head {
        const char* file;
        const char* order;
        bool sculpted;
    } heads[] = {{"bh.obj", "business", false}, {"nh.obj", "nude", false}, {"bt.obj", "business", true},
                 {"nt.obj", "nude", true}};
    auto distance = [&](const std::string& file, const char* order) {
        Result r = run("identify --verbose --morph-target " + file);
        std::smatch m;
        std::regex d(std::string("  ") + order + ": distance (\\S+),.*");
        for (const std::string& l : lines(r.out))
            if (std::regex_match(l, m, d)) return std::stod(m[1]);
        ADD_FAILURE() << r.out;
        return 0.0;
    };
    for (const Head& h : heads) {
        double own = distance(h.file, h.order);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(h.file) + ": " + c.words);
            write("placed.obj", mapv(read(h.file), c.f));
            Result r = run("identify --morph-target placed.obj");
            EXPECT_EQ(r.status, 0);
            std::vector<std::string> out = lines(r.out);
            ASSERT_EQ(out.size(), 4u) << r.out;
            EXPECT_EQ(out[0], std::string("placed.obj: ") + h.order);
            EXPECT_EQ(out[2], std::string("  this head is ") + c.words + "; convert --align puts it back in place");
            EXPECT_EQ(out[3], grossonly);

            // put back, in the other order: within the sculpt's own distance
            const char* to = h.order[0] == 'b' ? "nude" : "business";
            r = run(std::string("convert --align --morph-target --to ") + to + " placed.obj back.obj");
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(line(r.err, -1), std::string("placed.obj: this head is ") + c.words + "; putting it back in place");
            r = run("identify --morph-target back.obj");
            if (h.sculpted) {
                EXPECT_EQ(line(r.out, 0), std::string("back.obj: ") + to);
                EXPECT_LE(distance("back.obj", to), own * 1.001);
            } else {
                EXPECT_EQ(r.out, std::string("back.obj: ") + to + "\n");  // by position
            }
        }
    }
    // Without --align the head is written where it lies, and said so.
    write("big.obj", mapv(read("bm.obj"), cases[2].f));
    Result r = run("convert --to nude big.obj big-nude.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(line(r.err, -1),
              "big.obj: this head is 100 times the Poser head's size and turned: Y and Z swapped; --align puts it "
              "back in place");
    EXPECT_EQ(line(run("identify big-nude.obj").out, 2),
              "  this head is 100 times the Poser head's size and turned: Y and Z swapped; convert --align puts it "
              "back in place");
    // With --out-dir: every file put back, the model whole; a head in place
    // is written as it is.
    fs::create_directory(dir / "out");
    r = run("convert --to business --align --morph-target --out-dir out big.obj placed.obj bm.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run("identify --morph-target out/big.obj out/placed.obj out/bm.obj").out,
              "out/big.obj: business\nout/placed.obj: business\nout/bm.obj: business\n");
    run("rewrite bm.obj bm-rewritten.obj");
    EXPECT_TRUE(read("out/bm.obj") == read("bm-rewritten.obj"));
    std::vector<std::array<float, 3>> a = positions(read("out/big.obj")), b = positions(read("bm.obj"));
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); k++)
        for (int i = 0; i < 3; i++) ASSERT_NEAR(a[k][i], b[k][i], 2e-6) << k;
}

TEST_F(Cli, ConvertRefusesAHeadOfUnknownOrder) {
    write("shifted.obj", unfaced(mapv(read("bh.obj"), [](int, double& x, double&, double&) { x += 0.5; })));
    fs::create_directory(dir / "out");
    Result r = run("convert --to nude --out-dir out bh.obj shifted.obj");
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> err = lines(r.err);
    ASSERT_EQ(err.size(), 4u) << r.err;
    EXPECT_EQ(err[0], "shifted.obj: error: you haven't told me what sort of head it is: say --from business or --from "
                      "nude");
    EXPECT_EQ(err[1], "  looks like the Business head moved by (0.5, 0, 0)");
    EXPECT_EQ(err[3], standinline);
    EXPECT_TRUE(exists("out/bh.obj"));
    EXPECT_FALSE(exists("out/shifted.obj"));

    r = run("convert --to nude --from business shifted.obj out/shifted.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "shifted.obj: this head is moved by (0.5, 0, 0); --align puts it back in place\n");
    EXPECT_TRUE(exists("out/shifted.obj"));

    // Told an order that its positions deny: done as told, with a warning.
    r = run("convert --to business --from business nh.obj told.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "nh.obj: warning: by position this head is nude, not business; converting it as told\n");
    EXPECT_TRUE(exists("told.obj"));
}

// An output that is one of the inputs, by any name, is refused before
// anything is read: the writer would drop what it does not keep.
TEST_F(Cli, RefusesToWriteOverAnInput) {
    fs::create_symlink("bm.obj", dir / "link.obj");
    fs::create_hard_link(dir / "bm.obj", dir / "hard.obj");
    fs::create_directory(dir / "sub");
    fs::copy_file(dir / "bm.obj", dir / "sub" / "bm.obj");
    const std::string before = read("bm.obj");
    struct Case {
        const char* args;
        const char* out;  // as the message names it
    } cases[] = {
        {"convert --to nude bm.obj bm.obj", "bm.obj"},
        {"convert --to nude bm.obj ./link.obj", "./link.obj"},
        {"rewrite bm.obj hard.obj", "hard.obj"},
        {"render bm.obj link.obj", "link.obj"},
        {"convert-morphs --to nude --from business bm.obj bm.obj", "bm.obj"},
        {"convert --to nude --out-dir sub nm.obj sub/bm.obj", "sub/bm.obj"},
        {"convert --to nude --out-dir . bm.obj", "./bm.obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(c.out) + ": error: I won't write over an input file\n");
        EXPECT_EQ(read("bm.obj"), before);
        EXPECT_EQ(read("sub/bm.obj"), before);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.obj"));
    EXPECT_FALSE(exists("sub/nm.obj"));  // refused before the first file
}

TEST_F(Cli, SelfCheckCatchesARenumberingFault) {
    write("out.obj", "keep me\n");
    std::set<std::string> before = files();
    // Also when --from tells the order that the positions show.
    for (const char* args :
         {"convert --to nude bh.obj out.obj", "convert --to nude --from business bh.obj out.obj"}) {
        SCOPED_TRACE(args);
        Result r = run(args, "ZEMBRAKO_CLI_FAULT=skip-renumbering", FAULTY_CLI_PATH);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "bh.obj: error: the converted head reads back as business, not nude, so out.obj was not written\n");
        EXPECT_EQ(read("out.obj"), "keep me\n");
        EXPECT_EQ(files(), before);
    }
    // The program users get has no such hook: the same conversion passes
    // its check, and what it wrote reads as the Nude head.
    EXPECT_EQ(run("convert --to nude bh.obj out.obj", "ZEMBRAKO_CLI_FAULT=skip-renumbering").status, 0);
    EXPECT_EQ(run("identify out.obj").out, "out.obj: nude\n");
}

TEST_F(Cli, RendersTheWindowsPicture) {
    struct Case {
        const char* args;
        const char* in;
        const char* title;
    } cases[] = {
        {"render bh.obj out.svg", "bh.obj",
         "ZEMBRAKO: bh.obj: head  is Business type: shown with its own head vertexes"},
        {"render --mode n --view z --size 300x500 bh.obj out.svg", "bh.obj",
         "ZEMBRAKO: bh.obj: head  is Business type: shown with Nude Man's head vertexes"},
        {"render --mode b --view y NM.OBJ out.svg", "nm.obj",
         "ZEMBRAKO: nm.obj: head  is Nude type: shown with Business Man's head vertexes"},
        {"render --morph-target bt.obj out.svg", "bt.obj",
         "ZEMBRAKO: bt.obj: head  is Business type: shown with its own head vertexes"},
        {"render --morph-target bt3.obj out.svg", "bt3.obj",
         "ZEMBRAKO: bt3.obj: head  is Business type: shown with its own head vertexes"},
        {"render --morph-target bu3.obj out.svg", "bu3.obj",
         "ZEMBRAKO: bu3.obj: head  type unknown: shown with its own head vertexes"},
        {"render --morph-target --from nude bu3.obj out.svg", "bu3.obj",
         "ZEMBRAKO: bu3.obj: head  is Nude type: shown with its own head vertexes"},
    };
    fs::copy_file(dir / "nm.obj", dir / "NM.OBJ");
    write("bt3.obj", amplified("bt.obj", "bh.obj"));  // told by its faces
    write("bu3.obj", unfaced(amplified("bt.obj", "bh.obj")));  // by nothing
    std::regex line("<line x1=\"(-?\\d+)\" y1=\"(-?\\d+)\" x2=\"(-?\\d+)\" y2=\"(-?\\d+)\"/>");
    std::regex size("<svg [^>]*width=\"(\\d+)\" height=\"(\\d+)\"");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string svg = read("out.svg");
        EXPECT_NE(svg.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << svg.substr(0, 400);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(svg, m, size));
        int W = std::stoi(m[1]), H = std::stoi(m[2]);
        int n = 0;
        for (auto i = std::sregex_iterator(svg.begin(), svg.end(), line); i != std::sregex_iterator(); ++i, ++n)
            for (int k = 1; k <= 4; k++) {
                int v = std::stoi((*i)[k]);
                ASSERT_GE(v, 0);
                ASSERT_LE(v, k % 2 ? W : H);
            }
        EXPECT_EQ(n, headcorners(read(c.in)));
    }

    // The view: the picture has the proportions of the head seen along that
    // axis (x: z across and y up; y: x across and z up; z: x across and y up).
    std::vector<std::array<float, 3>> p = positions(read("bh.obj"));
    float lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto& q : p)
        for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
    const int across[3] = {2, 0, 0}, up[3] = {1, 2, 1};
    for (int a = 0; a < 3; a++) {
        std::string args = std::string("render --view ") + "xyz"[a] + " --size 1000x1000 bh.obj out.svg";
        SCOPED_TRACE(args);
        ASSERT_EQ(run(args).status, 0);
        std::string svg = read("out.svg");
        int x0 = 1 << 30, x1 = -x0, y0 = x0, y1 = -x0;
        for (auto i = std::sregex_iterator(svg.begin(), svg.end(), line); i != std::sregex_iterator(); ++i)
            for (int k : {1, 3}) {
                int x = std::stoi((*i)[k]), y = std::stoi((*i)[k + 1]);
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GT(y1, y0);
        double want = (hi[across[a]] - lo[across[a]]) / (hi[up[a]] - lo[up[a]]);
        EXPECT_NEAR(double(x1 - x0) / (y1 - y0), want, 0.01);
    }
}

// A PNG file taken apart: its size, its title, and its pixels (three bytes
// each, row by row), every chunk's check sum checked; ok false otherwise.
struct Png {
    bool ok = false;
    int w = 0, h = 0;
    std::string title;
    std::vector<unsigned char> rgb;
};

uint32_t be32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; k++) v = v << 8 | static_cast<unsigned char>(s[at + k]);
    return v;
}

Png unpng(const std::string& f) {
    Png p;
    if (f.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return p;
    std::string idat;
    bool ended = false;
    for (size_t at = 8; at + 12 <= f.size() && !ended;) {
        uint32_t n = be32(f, at);
        if (at + 12 + n > f.size()) return p;
        std::string type = f.substr(at + 4, 4), data = f.substr(at + 8, n);
        uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(f.data() + at + 4), n + 4));
        if (crc != be32(f, at + 8 + n)) return p;
        if (type == "IHDR") {
            p.w = int(be32(data, 0)), p.h = int(be32(data, 4));
            if (data.substr(8) != std::string("\x08\x02\x00\x00\x00", 5)) return p;
        }
        if (type == "iTXt" && data.rfind(std::string("Title\0\0\0\0\0", 10), 0) == 0) p.title = data.substr(10);
        if (type == "IDAT") idat += data;
        ended = type == "IEND";
        at += 12 + n;
    }
    size_t row = size_t(p.w) * 3;
    std::vector<unsigned char> raw((row + 1) * size_t(p.h));
    uLongf got = uLongf(raw.size());
    if (!ended ||
        uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
        got != raw.size())
        return p;
    for (int y = 0; y < p.h; y++) {
        if (raw[size_t(y) * (row + 1)] != 0) return p;  // filter: none
        auto from = raw.begin() + long(size_t(y) * (row + 1) + 1);
        p.rgb.insert(p.rgb.end(), from, from + long(row));
    }
    p.ok = true;
    return p;
}

// The pixel at x, y as 0xRRGGBB.
uint32_t pixel(const Png& p, int x, int y) {
    const unsigned char* c = &p.rgb[(size_t(y) * size_t(p.w) + size_t(x)) * 3];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

// The line elements of an SVG picture, and its title.
std::vector<std::array<int, 4>> svglines(const std::string& svg) {
    std::regex line("<line x1=\"(-?\\d+)\" y1=\"(-?\\d+)\" x2=\"(-?\\d+)\" y2=\"(-?\\d+)\"/>");
    std::vector<std::array<int, 4>> v;
    for (auto i = std::sregex_iterator(svg.begin(), svg.end(), line); i != std::sregex_iterator(); ++i)
        v.push_back({std::stoi((*i)[1]), std::stoi((*i)[2]), std::stoi((*i)[3]), std::stoi((*i)[4])});
    return v;
}
std::string svgtitle(const std::string& svg) {
    size_t a = svg.find("<title>"), b = svg.find("</title>");
    return a == std::string::npos || b == std::string::npos ? "" : svg.substr(a + 7, b - a - 7);
}

// A name ending in .png gets a PNG picture of what the SVG one shows: the
// same title, a black pixel at each end of every line, red marks, white
// elsewhere.
TEST_F(Cli, RendersPNGForAPNGName) {
    fs::copy_file(fs::path(SAMPLES_DIR) / "nude-morphs.cr2", dir / "nm.cr2");
    for (const char* in : {"bm.obj", "nm.cr2"}) {
        for (const char* view : {"x", "z"}) {
            std::string args = std::string("render --mode b --view ") + view + " --size 321x234 " + in;
            SCOPED_TRACE(args);
            ASSERT_EQ(run(args + " out.svg").status, 0);
            Result r = run(args + " OUT.PNG");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out + r.err, "");
            std::string svg = read("out.svg");
            Png p = unpng(read("OUT.PNG"));
            ASSERT_TRUE(p.ok);
            EXPECT_EQ(p.w, 321);
            EXPECT_EQ(p.h, 234);
            EXPECT_EQ(p.title, svgtitle(svg));
            std::vector<std::array<int, 4>> ls = svglines(svg);
            ASSERT_FALSE(ls.empty());
            int black = 0, red = 0, white = 0, ends = 0;
            for (const auto& l : ls)
                for (int k : {0, 2})
                    if (l[k] >= 0 && l[k + 1] >= 0 && l[k] < p.w && l[k + 1] < p.h) {
                        uint32_t c = pixel(p, l[k], l[k + 1]);
                        EXPECT_TRUE(c == 0 || c == 0xff0000) << l[k] << "," << l[k + 1];
                        ends++;
                    }
            EXPECT_GT(ends, int(ls.size()));
            for (int y = 0; y < p.h; y++)
                for (int x = 0; x < p.w; x++) {
                    uint32_t c = pixel(p, x, y);
                    black += c == 0, red += c == 0xff0000, white += c == 0xffffff;
                }
            EXPECT_EQ(black + red + white, p.w * p.h);
            EXPECT_GT(black, p.w);
            EXPECT_GT(white, black);
            // the marks of a morph: a square each where the SVG has one
            size_t marks = 0;
            for (size_t at = svg.find("fill=\"red\""); at != std::string::npos; at = svg.find("fill=\"red\"", at + 1))
                marks++;
            EXPECT_EQ(red > 0, marks > 0);
            EXPECT_EQ(marks > 0, std::string(in) == "nm.cr2");
        }
    }
}

// A Poser file is drawn as the window draws it: the reference head with the
// first head morph (or the one --morph names), its deltas read as the mode
// says, the title naming the morph and its order.
TEST_F(Cli, RendersAPoserFilesHeadMorph) {
    fs::copy_file(fs::path(SAMPLES_DIR) / "nude-morphs.cr2", dir / "nm.cr2");
    fs::copy_file(fs::path(SAMPLES_DIR) / "business-morphs.cr2", dir / "bm.cr2");
    write("none.cr2", "{\nversion\n{\n}\nactor lEye:1\n{\n}\n}\n");
    const std::string tail = " times their size";
    struct Case {
        const char* args;
        std::string title;
    } cases[] = {
        {"render nm.cr2 out.svg", "ZEMBRAKO: nm.cr2: head morph head:1 Cheek, 1 of 2: made in Nude order: deltas read "
                                  "as Nude numbers, drawn 10" + tail},
        {"render --mode b nm.cr2 out.svg", "ZEMBRAKO: nm.cr2: head morph head:1 Cheek, 1 of 2: made in Nude order: "
                                           "deltas read as Business numbers, drawn 10" + tail},
        {"render --morph 'head:1 BrowUp' bm.cr2 out.svg",
         "ZEMBRAKO: bm.cr2: head morph head:1 BrowUp, 2 of 2: made in Business order: deltas read as Business numbers, "
         "drawn 10" + tail},
        {"render --from business nm.cr2 out.svg",
         "ZEMBRAKO: nm.cr2: head morph head:1 Cheek, 1 of 2: made in Business order (as you told me): deltas read as "
         "Business numbers, drawn 10" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        std::string svg = read("out.svg");
        EXPECT_EQ(svgtitle(svg), c.title);
        EXPECT_EQ(int(svglines(svg).size()), headcorners(read("bh.obj")));  // the reference head's faces
    }
    // The same morph made on either head, each read in its own order, is one
    // picture; read in the other's numbering it is not.
    auto lines = [&](const std::string& args) {
        EXPECT_EQ(run(args + " out.svg").status, 0);
        return svglines(read("out.svg"));
    };
    EXPECT_EQ(lines("render nm.cr2"), lines("render bm.cr2"));
    EXPECT_EQ(lines("render --mode n nm.cr2"), lines("render --mode b bm.cr2"));
    EXPECT_NE(lines("render --mode b nm.cr2"), lines("render --mode b bm.cr2"));
    EXPECT_NE(lines("render --morph 'head:1 BrowUp' nm.cr2"), lines("render nm.cr2"));

    struct Refusal {
        const char* args;
        std::string err;
    } refusals[] = {
        {"render --morph 'head:1 Smile' nm.cr2 out.svg", "nm.cr2: error: no head morph of it is named head:1 Smile\n"},
        {"render none.cr2 out.svg",
         "none.cr2: error: this file has no head morph (a channel of the head with 3502 deltas)\n"},
    };
    fs::remove(dir / "out.svg");
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(exists("out.svg"));
    }
}

// Outputs go where the writer puts them: through a symbolic link into the
// file that it names, keeping that file's permissions, and into a pipe.
TEST_F(Cli, WritesThroughLinksAndIntoPipes) {
    const fs::perms rw_r = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    write("real.obj", "old\n");
    fs::permissions(dir / "real.obj", rw_r);
    fs::create_symlink("real.obj", dir / "link.obj");
    Result r = run("convert --to nude bh.obj link.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.obj"));
    EXPECT_EQ(run("identify real.obj").out, "real.obj: nude\n");
    EXPECT_EQ(fs::status(dir / "real.obj").permissions(), rw_r);

    // A pipe named the way /dev/stdout names one: a link to a descriptor.
    fs::create_symlink("/proc/self/fd/3", dir / "out");
    for (const char* command : {"render", "rewrite"}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(run(std::string(command) + " bh.obj file").status, 0);
        std::string cmd = here() + "{ '" CLI_PATH "' " + command +
                          " bh.obj out; echo $? >status; } 3>&1 | cat >got";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        EXPECT_EQ(read("status"), "0\n");
        EXPECT_TRUE(fs::is_symlink(dir / "out"));
        EXPECT_EQ(read("got"), read("file"));
    }
}

// As a user who may not write everything (nobody, when the tests run as
// root): a read-only output is refused and left as it was; a writable one in
// a folder that takes no new files is written all the same. Neither leaves a
// scratch file anywhere.
TEST_F(Cli, KeepsWritePermissions) {
    std::string as;
    std::string cli = CLI_PATH;
    if (geteuid() == 0) {
        if (std::system("setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv is missing, so the test cannot run as an unprivileged user";
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
        // note: a copy in the test's folder, which nobody can reach
        cli = (dir / "cli").string();
        fs::copy_file(CLI_PATH, cli);
    }
    const fs::perms r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rw = r | fs::perms::owner_write;
    const fs::perms rx = r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::create_directory(dir / "open");
    fs::create_directory(dir / "closed");
    write("open/ro.obj", "old\n");
    write("closed/w.obj", "old\n");
    if (geteuid() == 0) {
        for (const char* p : {"open", "open/ro.obj", "closed", "closed/w.obj"})
            ASSERT_EQ(chown((dir / p).c_str(), 65534, 65534), 0) << p;
    }
    fs::permissions(dir / "open/ro.obj", r);
    fs::permissions(dir / "closed/w.obj", rw);
    fs::permissions(dir / "closed", rx);
    fs::create_directory(dir / "sticky");
    fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
    write("sticky/o.obj", "");
    fs::permissions(dir / "sticky/o.obj", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::group_write | fs::perms::others_read |
                                              fs::perms::others_write);
    auto leftovers = [] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            n += e.path().filename().string().find(".w.obj.zembrako-") == 0;
        return n;
    };

    for (const char* command : {"convert --to nude bh.obj", "rewrite bh.obj", "render bh.obj"}) {
        SCOPED_TRACE(command);
        Result want = run(std::string(command) + " plain.obj");
        ASSERT_EQ(want.status, 0) << want.err;
        Result ro = run(std::string(command) + " open/ro.obj", as, cli.c_str());
        EXPECT_EQ(ro.status, 1);
        EXPECT_EQ(ro.err, "bh.obj: error: I can't write open/ro.obj: permission denied\n");
        EXPECT_EQ(read("open/ro.obj"), "old\n");
        EXPECT_EQ(fs::status(dir / "open/ro.obj").permissions(), r);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "open"), fs::directory_iterator()), 1);

        Result w = run(std::string(command) + " closed/w.obj", as, cli.c_str());
        EXPECT_EQ(w.status, 0) << w.err;
        EXPECT_EQ(read("closed/w.obj"), read("plain.obj"));
        EXPECT_EQ(fs::status(dir / "closed/w.obj").permissions(), rw);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "closed"), fs::directory_iterator()), 1);
        EXPECT_EQ(leftovers(), 0);

        // someone else's file that this user may write, in a folder where
        // only a file's owner may replace it: written in place
        if (as.empty()) continue;
        write("sticky/o.obj", "old\n");
        Result o = run(std::string(command) + " sticky/o.obj", as, cli.c_str());
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(read("sticky/o.obj"), read("plain.obj"));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sticky"), fs::directory_iterator()), 1);
    }
    fs::permissions(dir / "closed", rx | fs::perms::owner_write);  // so that the folder can be removed
}

}  // namespace

// The reference command and --reference, with another head that meets every
// published fact (a user's own Poser head, as far as the program can tell).
TEST_F(Cli, ReferenceUseForgetAndForOneRun) {
    for (const char* f : {"other-business-model.obj", "other-nude-model.obj", "other-nude-head.obj"})
        fs::copy_file(fs::path(OTHERHEAD_DIR) / f, dir / f);
    const std::string standin =
        "reference head: the built-in stand-in head, which is not the Poser head: a real Poser head is reported "
        "as neither\n";
    const std::string kept = (dir / "config" / "zembrako" / "reference-head.obj").string();

    Result r = run("reference");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, standin);

    // For one run: the other head tells the orders, and nothing is kept.
    r = run("identify --reference other-nude-head.obj other-business-model.obj bm.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0], "other-business-model.obj: business");
    EXPECT_EQ(out[1], "bm.obj: business");  // by its faces, which the other head shares
    EXPECT_EQ(r.out.find(standinline), std::string::npos);
    EXPECT_FALSE(fs::exists(kept));

    // Refused: the stand-in itself, a moved head, a head of the wrong size.
    write("moved.obj", mapv(read("bh.obj"), [](int, double& x, double&, double&) { x += 0.001; }));
    struct {
        const char* args;
        const char* says;
    } refused[] = {
        {"reference use bh.obj", "bh.obj: error: this is the built-in head; to use it, say 'zembrako-cli reference forget'"},
        {"reference use moved.obj", "moved.obj: error: this head is not the Poser 4 male head:"},
        {"identify --reference moved.obj bm.obj", "moved.obj: error: this head is not the Poser 4 male head:"},
    };
    for (auto& c : refused) {
        SCOPED_TRACE(c.args);
        r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lines(r.err).at(0), c.says) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(kept));
    }
    EXPECT_NE(run("reference use moved.obj").err.find("\n  in Business order: x runs from -0.03756 to 0.03956"),
              std::string::npos);

    // Kept: given in Nude order, kept in Business order, used from then on.
    r = run("reference use other-nude-model.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "other-nude-model.obj: given in nude order, kept as the reference head\n"
                     "reference head: your own head, kept in " + kept + "\n");
    EXPECT_TRUE(fs::exists(kept));
    r = run("identify other-business-model.obj other-nude-model.obj bm.obj");
    EXPECT_EQ(r.out, "other-business-model.obj: business\nother-nude-model.obj: nude\nbm.obj: business\n"
                     "  told by its faces: its positions are not the reference head's in either order, but its faces "
                     "are in Business numbering\n");
    r = run("convert --to nude other-business-model.obj made.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run("identify made.obj").out, "made.obj: nude\n");
    // A refusal keeps the earlier choice.
    r = run("reference use moved.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err).back(), "  nothing was kept; the reference head stays your own head, kept in " + kept);

    // Damaged: said on standard error, and the built-in head answers.
    std::string good = slurp(kept);
    spit(kept, good.substr(0, good.size() / 3));
    r = run("identify nm.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nm.obj: nude\n");
    EXPECT_EQ(r.err.rfind("zembrako-cli: I can't use the reference head kept in " + kept + " (", 0), 0u) << r.err;
    spit(kept, good);

    r = run("reference forget");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, standin);
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(run("identify bm.obj").out, "bm.obj: business\n");

    for (const char* bad : {"reference use", "reference keep x.obj", "reference forget now"}) {
        SCOPED_TRACE(bad);
        r = run(bad);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err,
                  "zembrako-cli: error: reference takes nothing, use FILE, or forget; try 'zembrako-cli --help'\n");
    }
}

namespace {

// The OBJ text with its vertexes numbered by walk: old vertex i (0-based)
// becomes walk[i] + 1, its v line moved there, every face renumbered.
std::string renumbered(const std::string& text, const std::vector<int>& walk) {
    std::vector<std::string> v = vlines(text), moved(v.size());
    for (size_t i = 0; i < v.size(); i++) moved[size_t(walk[i])] = v[i];
    std::string out;
    size_t k = 0;
    for (const std::string& l : lines(text)) {
        if (l.rfind("v ", 0) == 0) {
            out += moved[k++] + "\n";
        } else if (l.rfind("f ", 0) == 0) {
            std::istringstream in(l.substr(2));
            out += "f";
            for (long c; in >> c;) out += " " + std::to_string(walk[size_t(c - 1)] + 1);
            out += "\n";
        } else {
            out += l + "\n";
        }
    }
    return out;
}

// The OBJ text split at seams: each of the first n vertexes given a copy at
// the end, which every other face using it takes instead.
std::string split(const std::string& text, int n) {
    std::vector<std::string> v = vlines(text);
    std::vector<int> uses(v.size(), 0);
    std::string out, faces;
    for (const std::string& l : lines(text)) {
        if (l.rfind("f ", 0) != 0) {
            out += l + "\n";
            continue;
        }
        std::istringstream in(l.substr(2));
        faces += "f";
        for (long c; in >> c;) {
            bool copy = c <= n && uses[size_t(c - 1)]++ % 2;
            faces += " " + std::to_string(copy ? long(v.size()) + c : c);
        }
        faces += "\n";
    }
    for (int i = 0; i < n; i++) out += v[size_t(i)] + "\n";
    return out + faces;
}

}  // namespace

// A morph target that another program numbered its own way is matched to the
// reference by its positions and faces and written back in either order; one
// split at seams is welded; one whose faces were changed too is never
// renumbered by the tables.
TEST_F(Cli, PutsBackAHeadNumberedSomeOtherWay) {
    std::vector<int> walk(3502);
    for (int i = 0; i < 3502; i++) walk[size_t(i)] = i;
    std::mt19937 rng(7);
    std::shuffle(walk.begin(), walk.end(), rng);
    write("shuffled.obj", renumbered(read("bt.obj"), walk));
    Result r = run("identify --morph-target shuffled.obj");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 2u) << r.out;
    EXPECT_EQ(out[0].rfind("shuffled.obj: numbered some other way: ", 0), 0u) << out[0];
    EXPECT_NE(out[0].find(" of 3502 vertexes matched by position, the rest by their faces"), std::string::npos);
    EXPECT_EQ(out[1], "  convert --to business or --to nude writes it in that order");
    for (const char* to : {"business", "nude"}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(run(std::string("convert --morph-target --to ") + to + " bt.obj want.obj").status, 0);
        r = run(std::string("convert --morph-target --to ") + to + " shuffled.obj got.obj");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("; written in ") + (to[0] == 'b' ? "Business" : "Nude") + " order\n"),
                  std::string::npos) << r.err;
        EXPECT_EQ(read("got.obj"), read("want.obj"));
    }
    // --from can't speak for it: its faces do
    r = run("convert --morph-target --to nude --from nude shuffled.obj got.obj");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning: its numbering is neither order's"), std::string::npos) << r.err;
    ASSERT_EQ(run("convert --morph-target --to nude bt.obj want.obj").status, 0);
    EXPECT_EQ(read("got.obj"), read("want.obj"));

    // Split at seams, numbered its own way or not: welded and put back.
    for (int n : {20, 200}) {
        SCOPED_TRACE(n);
        write("seams.obj", split(read("shuffled.obj"), n));
        r = run("identify --morph-target seams.obj");
        EXPECT_NE(lines(r.out)[0].find("; " + std::to_string(n) + " vertexes split at seams welded"),
                  std::string::npos) << r.out;
        ASSERT_EQ(run("convert --morph-target --to nude seams.obj got.obj").status, 0);
        EXPECT_EQ(read("got.obj"), read("want.obj"));
        write("seams.obj", split(read("bt.obj"), n));
        r = run("identify --morph-target seams.obj");
        EXPECT_EQ(r.out, "seams.obj: business\n  " + std::to_string(n) + " vertexes split at seams welded\n");
    }
    // A whole model numbered its own way: its head put back, the rest as it came.
    std::vector<int> all(vlines(read("bm.obj")).size());
    for (size_t i = 0; i < all.size(); i++) all[i] = int(i);
    std::shuffle(all.begin(), all.end(), rng);
    std::string model = read("bm.obj"), mixed;
    {
        std::vector<std::string> v = vlines(model), moved(v.size());
        for (size_t i = 0; i < v.size(); i++) moved[size_t(all[i])] = v[i];
        bool first = true;
        for (const std::string& l : lines(model)) {
            if (l.rfind("v ", 0) == 0) {
                if (first)
                    for (const std::string& m : moved) mixed += m + "\n";
                first = false;
            } else if (l.rfind("f ", 0) == 0) {
                std::istringstream in(l.substr(2));
                mixed += "f";
                for (std::string c; in >> c;) {
                    size_t slash = c.find('/');
                    long k = std::stol(c.substr(0, slash));
                    mixed += " " + std::to_string(all[size_t(k - 1)] + 1) + (slash == std::string::npos ? "" : c.substr(slash));
                }
                mixed += "\n";
            } else {
                mixed += l + "\n";
            }
        }
    }
    write("mixed.obj", mixed);
    r = run("identify mixed.obj");
    EXPECT_EQ(lines(r.out)[0].rfind("mixed.obj: numbered some other way: 3502 of 3502 vertexes matched by position", 0), 0u)
        << r.out;
    ASSERT_EQ(run("convert --to nude mixed.obj mixed-n.obj").status, 0);
    r = run("identify mixed-n.obj");
    EXPECT_EQ(r.out, "mixed-n.obj: nude\n");

    // Its faces changed as well: not matched, and --from refused.
    std::string broken = read("shuffled.obj");
    size_t f = broken.find("\nf ");
    size_t e = broken.find('\n', f + 1);
    std::istringstream first(broken.substr(f + 3, e - f - 3));
    long a, b, c;
    first >> a >> b >> c;
    broken.replace(f + 1, e - f - 1, "f " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b));
    write("broken.obj", broken);
    r = run("identify --morph-target broken.obj");
    EXPECT_EQ(lines(r.out)[0], "broken.obj: neither");
    EXPECT_EQ(r.out.find("stand-in"), std::string::npos) << r.out;
    r = run("convert --morph-target --to nude --from business broken.obj got2.obj");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("broken.obj: error: its faces fit neither order and it could not be matched by them ("),
              std::string::npos) << r.err;
    EXPECT_FALSE(exists("got2.obj"));
}

// A head whose faces are one order's and whose positions are the other's
// (one head's positions written into the other head's file) is told
// neither, saying both: Poser takes it by its positions.
TEST_F(Cli, FacesAgainstPositionsAreNeither) {
    auto mix = [&](const char* positions, const char* faces) {
        std::string out;
        for (const std::string& l : vlines(read(positions))) out += l + "\n";
        for (const std::string& l : lines(read(faces)))
            if (l.rfind("f ", 0) == 0) out += l + "\n";
        return out;
    };
    struct Case {
        const char* positions;
        const char* faces;
        const char* say;
    } cases[] = {
        {"nt.obj", "bt.obj", "  its faces are in Business numbering, but its positions are the Nude order's"},
        {"bt.obj", "nt.obj", "  its faces are in Nude numbering, but its positions are the Business order's"},
        {"bh.obj", "nh.obj", "  its faces are in Nude numbering, but its positions are the Business order's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.positions) + " with the faces of " + c.faces);
        write("mix.obj", mix(c.positions, c.faces));
        Result r = run("identify --morph-target mix.obj");
        std::vector<std::string> out = lines(r.out);
        ASSERT_GE(out.size(), 2u) << r.out;
        EXPECT_EQ(out[0], "mix.obj: neither");
        EXPECT_EQ(out[1].rfind(c.say, 0), 0u) << out[1];
        EXPECT_NE(out[1].find("Poser takes a head by its positions, so I can't tell which order it has"),
                  std::string::npos);
        EXPECT_EQ(run("convert --morph-target --to nude mix.obj out.obj").status, 1);
        EXPECT_FALSE(exists("out.obj"));
    }
    // Faces half from the other head: never told by them.
    std::string half;
    for (const std::string& l : vlines(read("nt.obj"))) half += l + "\n";
    std::vector<std::string> bf, nf;
    for (const std::string& l : lines(read("bt.obj")))
        if (l.rfind("f ", 0) == 0) bf.push_back(l);
    for (const std::string& l : lines(read("nt.obj")))
        if (l.rfind("f ", 0) == 0) nf.push_back(l);
    for (size_t i = 0; i < bf.size(); i++) half += (i % 2 ? bf[i] : nf[i]) + "\n";
    write("half.obj", half);
    Result h = run("identify --morph-target half.obj");
    EXPECT_NE(lines(h.out)[0], "half.obj: business") << h.out;
    // Each alone, faces and positions of one order, is told as before.
    write("same.obj", mix("nt.obj", "nt.obj"));
    EXPECT_EQ(lines(run("identify --morph-target same.obj").out)[0], "same.obj: nude");
}
