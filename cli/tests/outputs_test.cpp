// What zembrako-cli may write to: never a file the command reads, by any
// name (links to every kind of input as the output), never through a link
// to nothing, never waiting on a pipe that nothing reads; and the files
// named inside a file read only when they are regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/tests/clifolder.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/posergen.h"

namespace fs = std::filesystem;

namespace {

const fs::path samples = SAMPLES_DIR;
const std::string bm = slurp(samples / "business-morphs.cr2"), nm = slurp(samples / "nude-morphs.cr2");
const char* const key = "morphBinaryFile";
const std::string F = "Runtime/libraries/character/F/";
// note: every run that could wait is held to this; a run cut off by it
// (status 124) is a failure
const std::string limit = "timeout 20";

class Outputs : public CliFolder {
protected:
    std::string kept;
    void SetUp() override {
        CliFolder::SetUp();
        kept = (dir / "config" / "zembrako" / "reference-head.obj").string();
        fs::copy_file(samples / "business-model.obj", dir / "bm.obj");
        for (const char* f : {"other-nude-head.obj", "other-nude-model.obj"})
            fs::copy_file(fs::path(OTHERHEAD_DIR) / f, dir / f);
        fs::create_directories(dir / F);
        write((F + "Bob.cr2").c_str(), pmdfix::text(bm, key, "\":Runtime:libraries:character:F:Bob.pmd\"", true));
        write((F + "Bob.pmd").c_str(), pmdfix::pmd(pmdfix::targets(bm), true));
        posergen::package(dir / "pkg", bm, nm, false);
    }
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::string l;
    for (char c : text) c == '\n' ? (v.push_back(l), l.clear()) : void(l += c);
    return v;
}

std::string usage(const std::string& out) {
    return out + ": error: I won't write over an input file\n";
}

// An output that is a link to a file the command reads, of every kind, is
// refused; the file and the link stay as they were.
TEST_F(Outputs, ALinkToAFileReadIsRefused) {
    ASSERT_EQ(run("reference use other-nude-model.obj").status, 0);
    const std::string pmd = (dir / F / "Bob.pmd").string(), member = (dir / "pkg" / posergen::pkgdir / "INJ Brow.pz2").string();
    const std::string all = "pkg/" + std::string(posergen::pkgdir) + "Load All.pz2";
    struct {
        const char* what;
        std::string args, link, target;
        int status;
        std::string err;
        bool hard = false;  // a hard link: a package's output may be no symbolic link at all
    } rows[] = {
        {"the input OBJ", "rewrite bm.obj out.obj", "out.obj", "bm.obj", 2, usage("out.obj")},
        {"the character", "convert-morphs --to nude " + F + "Bob.cr2 out.cr2", "out.cr2", F + "Bob.cr2", 2,
         usage("out.cr2")},
        {"its binary morph file", "convert-morphs --to nude " + F + "Bob.cr2 out.cr2", "out.cr2", pmd, 1,
         F + "Bob.cr2: error: out.cr2 would be written over its binary morph file " + pmd + ", so out.cr2 was not written\n"},
        {"the binary morph file beside the output", "convert-morphs --to nude " + F + "Bob.cr2 out.cr2", "out.pmd", kept,
         1, F + "Bob.cr2: error: its binary morph file would be written over out.pmd, so out.cr2 was not written\n"},
        {"a package's member", "convert-morphs --to nude '" + all + "' out.pz2", "out.pz2", member, 1,
         all + ": error: the output is a file it reads, " + member + ", so out.pz2 was not written\n", true},
        {"the --reference head", "convert --to nude --reference other-nude-head.obj bm.obj out.obj", "out.obj",
         "other-nude-head.obj", 2, usage("out.obj")},
        {"the kept reference head", "convert --to nude bm.obj out.obj", "out.obj", kept, 2, usage("out.obj")},
        {"the kept reference head, by render", "render bm.obj out.svg", "out.svg", kept, 2, usage("out.svg")},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        fs::path target = fs::absolute(dir / r.target);
        std::string before = slurp(target);
        if (r.hard) fs::create_hard_link(target, dir / r.link);
        else fs::create_symlink(target, dir / r.link);
        Result got = run(r.args, limit);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(slurp(target), before);
        EXPECT_TRUE(r.hard || fs::is_symlink(dir / r.link));
        for (const char* o : {"out.cr2", "out.pmd", "out.obj", "out.pz2", "out.svg"})
            if (o != r.link) {
                EXPECT_FALSE(fs::exists(dir / o)) << o;
            }
        // (what a faulty program left, so that each row stands alone)
        for (const char* o : {"out.cr2", "out.pmd", "out.obj", "out.pz2", "out.svg"}) fs::remove(dir / o);
        spit(target, before);
    }
}

// The kept head's file is the output of 'reference use': a link there to the
// head given, or to the geometry a character names, is not written through.
TEST_F(Outputs, TheKeptHeadIsNotWrittenOverWhatItIsTakenFrom) {
    fs::create_directories(dir / "config" / "zembrako");
    const std::string before = read("other-nude-model.obj");
    fs::create_symlink(dir / "other-nude-model.obj", kept);
    Result r = run("reference use other-nude-model.obj");
    // (the link is read at start as a kept head, and said to be none)
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.substr(std::min(r.err.find(kept + ": error: I won't"), r.err.size())), usage(kept)) << r.err;
    // A character whose geometry is that file.
    fs::create_directories(dir / "Runtime" / "Geometries" / "Man");
    fs::remove(kept);
    fs::copy_file(dir / "other-nude-model.obj", dir / "Runtime" / "Geometries" / "Man" / "man.obj");
    fs::create_symlink(dir / "Runtime" / "Geometries" / "Man" / "man.obj", kept);
    write("Runtime/man.cr2", "{\nfigureResFile :Runtime:Geometries:Man:man.obj\nactor head:1\n{\n}\n}\n");
    r = run("reference use Runtime/man.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.err).at(1), "Runtime/man.cr2: error: " + kept + " would be written over its geometry " +
                                      (dir / "Runtime" / "Geometries" / "Man" / "man.obj").string() + ", which it reads");
    EXPECT_EQ(read("Runtime/Geometries/Man/man.obj"), before);
    EXPECT_EQ(read("other-nude-model.obj"), before);
    EXPECT_TRUE(fs::is_symlink(kept));
}

// Outputs that are no file to write into as a file: a link to nothing, as
// cp refuses it, and a pipe that nothing reads, at once; a device and a pipe
// with a reader are written as before.
TEST_F(Outputs, NoFileToWriteInto) {
    fs::create_symlink(dir / "nowhere" / "out.obj", dir / "dangling.obj");
    fs::create_symlink(dir / "gone.cr2", dir / "dangling.cr2");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string link = "this is a symbolic link to a file that does not exist, and I don't write through it";
    struct {
        std::string args;
        int status;
        std::string err;
    } rows[] = {
        {"rewrite bm.obj dangling.obj", 1, "bm.obj: error: I can't write dangling.obj: " + link + "\n"},
        {"convert-morphs --to nude --from business " + F + "Bob.cr2 dangling.cr2", 1,
         F + "Bob.cr2: error: I can't write dangling.cr2: " + link + ", so neither dangling.cr2 nor dangling.pmd was written\n"},
        {"rewrite bm.obj fifo", 1, "bm.obj: error: I can't write fifo: nothing reads from it\n"},
        {"render bm.obj fifo", 1, "bm.obj: error: I can't write fifo: nothing reads from it\n"},
        {"convert-morphs --to nude --from business pkg/" + std::string(posergen::pkgdir) + "INJ\\ Brow.pz2 fifo", 1,
         "pkg/" + std::string(posergen::pkgdir) + "INJ Brow.pz2: error: I can't write fifo: nothing reads from it, so neither fifo nor fifo.pmd was written\n"},
        {"rewrite bm.obj /dev/null", 0, ""},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.args);
        Result got = run(r.args, limit);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.err, r.err);
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
        EXPECT_FALSE(fs::exists(dir / "gone.cr2"));
        EXPECT_FALSE(fs::exists(dir / "fifo.pmd"));
        EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    }
}

// A binary morph file named inside a character that is no regular file is
// not read: a pipe would hold the program for ever, /dev/zero fill its
// memory; one past the compressed files' limit is refused unread.
TEST_F(Outputs, ABinaryMorphFileMustBeARegularFile) {
    ASSERT_EQ(mkfifo((dir / "fifo.pmd").c_str(), 0600), 0);
    {
        // note: sparse, so that it costs no disk
        std::filesystem::path big = dir / "big.pmd";
        spit(big, "PZMD");
        fs::resize_file(big, (size_t(1) << 30) + 1);
    }
    struct {
        const char* named;
        std::string says;
    } rows[] = {
        {"fifo.pmd", "is not a file I can read"},
        {"/dev/zero", "is not a file I can read"},
        {"big.pmd", "is too large for me"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.named);
        std::string at = r.named[0] == '/' ? std::string(r.named) : (dir / r.named).string();
        write("c.cr2", pmdfix::text(bm, key, "\"" + at + "\"", true));
        Result got = run("identify c.cr2", limit);
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.out, "c.cr2: error: its binary morph file " + at + " " + r.says + "\n");
        got = run("convert-morphs --to nude c.cr2 out.cr2", limit);
        EXPECT_EQ(got.status, 1);
        EXPECT_EQ(got.err, "c.cr2: error: its binary morph file " + at + " " + r.says + ", so out.cr2 was not written\n");
        EXPECT_FALSE(exists("out.cr2"));
    }
}

}  // namespace
