// Morph packages through zembrako-cli: an orchestrating pose that only reads
// other files, told file by file and converted whole, every written file read
// back as Poser resolves the paths it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/tests/clifolder.h"
#include "morphs/tests/posergen.h"

namespace fs = std::filesystem;

namespace {

const std::string business = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"),
                  nude = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");
const std::string pkg = posergen::pkgdir;

// The paths a file's readScript and binary-morph lines name, as written.
std::vector<std::string> named(const std::string& text) {
    std::vector<std::string> v;
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find('\n', b);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(b, e - b);
        for (const char* key : {"readScript ", "injectPMDFileMorphs "})
            if (line.rfind(key, 0) == 0) v.push_back(line.substr(std::string(key).size()));
        b = e + 1;
    }
    return v;
}

// Where Poser finds a path written in a file: a Runtime path in the
// Runtime folder holding it, a full path as it is; nothing looked for
// beside it.
fs::path poserfinds(std::string ref, const fs::path& file) {
    if (ref.size() >= 2 && ref.front() == '"') ref = ref.substr(1, ref.size() - 2);
    if (ref[0] == '/') return ref;
    if (ref.rfind(":Runtime:", 0) != 0) return {};
    fs::path up = fs::absolute(file).parent_path();
    while (up.filename() != "Runtime" && up != up.parent_path()) up = up.parent_path();
    if (up.filename() != "Runtime") return {};
    for (size_t b = 9; b < ref.size();) {
        size_t e = std::min(ref.find(':', b), ref.size());
        up /= ref.substr(b, e - b);
        b = e + 1;
    }
    return up;
}

class Package : public CliFolder {
protected:
    void SetUp() override { CliFolder::SetUp(); }
    std::string at(const std::string& name) const { return (dir / pkg / name).string(); }
};

// Each file's head morphs told on lines that name it; a path found nowhere
// is said, the rest still told.
TEST_F(Package, ToldFileByFile) {
    posergen::package(dir, business, nude, false);
    Result r = run("identify '" + pkg + "Load All.pz2'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, at("INJ Cheek.pz2") + ": head:1 Cheek Puff: nude\n" + at("INJ Brow.pz2") +
                         ": head:1 Brow Up: business\n");

    posergen::package(dir, business, nude, true);
    r = run("identify '" + pkg + "Load All.pz2'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, pkg + "Load All.pz2: error: I can't find \":Runtime:libraries:pose:Pkg:INJ Gone.pz2\", which " +
                         pkg + "Load All.pz2 reads (looked for at " + at("INJ Gone.pz2") + ")\n" +
                         at("INJ Cheek.pz2") + ": head:1 Cheek Puff: nude\n" + at("INJ Brow.pz2") +
                         ": head:1 Brow Up: business\n");
    // Not converted while a file it reads is missing.
    r = run("convert-morphs --to nude '" + pkg + "Load All.pz2' out.pz2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, pkg + "Load All.pz2: error: I can't find \":Runtime:libraries:pose:Pkg:INJ Gone.pz2\", which " +
                         pkg + "Load All.pz2 reads (looked for at " + at("INJ Gone.pz2") + "), so out.pz2 was not written\n");
    EXPECT_FALSE(fs::exists(dir / "out.pz2"));

    // What a file without a head morph holds, said the same way for each.
    write("eyes.pz2", slurp(dir / pkg / "INJ Eye.pz2"));
    write("reads.pz2", posergen::orchestrator({"eyes.pz2", "gone.pz2"}));
    r = run("identify eyes.pz2 reads.pz2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "eyes.pz2: error: this file has no head morph: its morphs are on lEye:1, none on the head\n"
                     "reads.pz2: error: I can't find \"gone.pz2\", which reads.pz2 reads (looked for at " +
                         (dir / "gone.pz2").string() + ")\nreads.pz2: error: this file has no head morph: its morphs are "
                         "on lEye:1, none on the head\n");
    write("only.pz2", posergen::orchestrator({"gone.pz2"}));
    r = run("identify only.pz2");
    EXPECT_NE(r.out.find("only.pz2: error: this file has no head morph: it only reads other files: \"gone.pz2\"\n"),
              std::string::npos) << r.out;
}

// Converted whole: the files with head morphs written beside the output in
// the order asked for, the orchestrator naming them where Poser finds them
// (by full path outside a Runtime folder, in Poser's form inside one), the
// file without one named as it was where Poser still finds it; the files
// read untouched.
TEST_F(Package, ConvertedWhole) {
    posergen::package(dir, business, nude, false);
    std::vector<std::string> before;
    for (const char* f : {"Load All.pz2", "INJ Cheek.pz2", "INJ Brow.pz2", "INJ Brow.pmd", "INJ Eye.pz2"})
        before.push_back(slurp(dir / pkg / f));
    struct Case {
        const char* out;  // the orchestrator's output, under the test's folder
        bool runtime;
    } cases[] = {{"out/All.pz2", false}, {"Runtime/libraries/pose/New/All.pz2", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.out);
        fs::path out = dir / k.out, folder = out.parent_path();
        fs::create_directories(folder);
        Result r = run("convert-morphs --to nude '" + pkg + "Load All.pz2' " + k.out);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> says;
        for (size_t b = 0, e; (e = r.out.find('\n', b)) != std::string::npos; b = e + 1) says.push_back(r.out.substr(b, e - b));
        ASSERT_EQ(says.size(), 4u) << r.out;
        EXPECT_EQ(says[0], "1 head morph renumbered, 2 channels left as they were");
        const std::string wrote = std::string(k.out).substr(0, std::string(k.out).size() - 7);
        EXPECT_EQ(says[1].rfind("its file " + at("INJ Cheek.pz2") + " written as " + wrote + "INJ Cheek-nude.pz2, named in " +
                                    k.out + " as ", 0), 0u) << says[1];
        EXPECT_EQ(says[2].rfind("its file " + at("INJ Brow.pz2") + " written as " + wrote + "INJ Brow-nude.pz2", 0), 0u);
        EXPECT_EQ(says[3].rfind(wrote + "INJ Brow-nude.pz2: its binary morph file written as " + wrote + "INJ Brow-nude.pmd", 0), 0u)
            << says[3];
        // Each name written leads Poser to the file written.
        std::string all = slurp(out), cheek = slurp(folder / "INJ Cheek-nude.pz2"), brow = slurp(folder / "INJ Brow-nude.pz2");
        std::vector<std::string> refs = named(all);
        ASSERT_EQ(refs.size(), 3u);
        EXPECT_EQ(poserfinds(refs[0], out), folder / "INJ Cheek-nude.pz2");
        EXPECT_EQ(poserfinds(refs[1], out), folder / "INJ Brow-nude.pz2");
        EXPECT_EQ(poserfinds(refs[2], out), dir / pkg / "INJ Eye.pz2");
        EXPECT_EQ(refs[0][1] == ':', k.runtime) << refs[0];
        ASSERT_EQ(named(brow).size(), 1u);
        EXPECT_EQ(poserfinds(named(brow)[0], folder / "INJ Brow-nude.pz2"), folder / "INJ Brow-nude.pmd");
        // The Nude-made morph as it was, the Business one in Nude order now.
        EXPECT_EQ(cheek, before[1]);
        r = run(std::string("identify ") + k.out);
        EXPECT_EQ(r.out, (folder / "INJ Cheek-nude.pz2").string() + ": head:1 Cheek Puff: nude\n" +
                             (folder / "INJ Brow-nude.pz2").string() + ": head:1 Brow Up: nude\n");
        EXPECT_FALSE(fs::exists(folder / "INJ Eye-nude.pz2"));
    }
    const char* files[] = {"Load All.pz2", "INJ Cheek.pz2", "INJ Brow.pz2", "INJ Brow.pmd", "INJ Eye.pz2"};
    for (size_t i = 0; i < before.size(); i++) EXPECT_EQ(slurp(dir / pkg / files[i]), before[i]) << files[i];
}

// All whole or none: a file that can't be written leaves none of the others;
// names that would clash, or land on a file read, are refused beforehand.
TEST_F(Package, WrittenAllOrNone) {
    posergen::package(dir, business, nude, false);
    fs::create_directories(dir / "out" / "INJ Brow-nude.pz2");  // a folder where a file should go
    Result r = run("convert-morphs --to nude '" + pkg + "Load All.pz2' out/All.pz2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, pkg + "Load All.pz2: error: I can't write out/INJ Brow-nude.pz2: this is a folder, so none of "
                           "its files was written\n");
    for (const char* f : {"All.pz2", "INJ Cheek-nude.pz2", "INJ Brow-nude.pmd"}) EXPECT_FALSE(fs::exists(dir / "out" / f)) << f;

    // Not into a device, where the files it reads would go beside it.
    r = run("convert-morphs --to nude '" + pkg + "Load All.pz2' /dev/stdout");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, pkg + "Load All.pz2: error: the files it reads go beside the output, but /dev/stdout is not a "
                           "plain file, so /dev/stdout was not written\n");
    // Beside the files read, under the name of one of them.
    r = run("convert-morphs --to nude '" + pkg + "Load All.pz2' '" + pkg + "INJ Cheek-nude.pz2'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: two of its files would both be written as"), std::string::npos) << r.err;
    fs::create_directories(dir / "a");
    write("a/INJ Cheek.pz2", slurp(dir / pkg / "INJ Cheek.pz2"));
    write("Runtime/both.pz2",
          posergen::orchestrator({(dir / "a/INJ Cheek.pz2").string(), ":Runtime:libraries:pose:Pkg:INJ Cheek.pz2"}));
    r = run("convert-morphs --to business Runtime/both.pz2 b.pz2");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("two of its files would both be written as"), std::string::npos) << r.err;
    // A file read twice, or reading itself, is read once.
    write("self.pz2", posergen::orchestrator({"self.pz2", "a/INJ Cheek.pz2", "a/INJ Cheek.pz2"}));
    r = run("identify self.pz2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, (dir / "a/INJ Cheek.pz2").string() + ": head:1 Cheek Puff: nude\n");
}

}  // namespace
