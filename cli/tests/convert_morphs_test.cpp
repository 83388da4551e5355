// zembrako-cli convert-morphs through its executable: the hand-made
// character file both ways, plain and compressed, several files at once,
// and the exit statuses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "cli/tests/clifolder.h"
#include "morphs/tests/foreigngzip.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/posergen.h"

namespace fs = std::filesystem;

namespace {

// Each test runs the built program as a child process in a fresh folder, then compares the exit
// status, both output streams and the files left behind with exact expected text. The fixture
// loads one character in two vertex orders, business and nude, and either text serves as the
// expected conversion of the other. Steps inside a test build on files that earlier commands
// wrote, so their order matters. Where a later step reads an output, the command that makes it is
// mostly checked with ASSERT, so a failure stops the test there.
const fs::path data = MORPHS_DATA_DIR;

class ConvertMorphs : public CliFolder {
protected:
    // Read while the fixture is constructed, before SetUp runs. gtest makes a new fixture object
    // for each test, so a test can't see another's changes.
    std::string business = slurp(data / "business.cr2"), nude = slurp(data / "nude.cr2");

    // The base SetUp has to come first: it sets dir and empties the folder. Written before it,
    // b.cr2 would land in the working directory, as dir would still be empty.
    void SetUp() override {
        CliFolder::SetUp();
        write("b.cr2", business);
    }
};

const char* const summary = "2 head morphs renumbered, 3 channels left as they were\n";
const std::string standin =
    "  one possible cause: the reference head is the built-in stand-in, by which a real Poser morph can't be told: see "
    "'zembrako-cli reference use'\n";
// The line under an unsure morph: why, and the way out.
std::string unsureline(const std::string& name) {
    return "  too rough, too small or too sparse to tell: if you know its order, give it to convert-morphs as "
           "--order '" + name + "=business' or --order '" + name + "=nude'\n";
}

// Splits at each newline and drops whatever follows the last one: "a\nb\n" gives a and b, "a\nb"
// gives only a. Both arms of the ?: must be void, hence the cast. Indexing the result needs text
// with at least one newline.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::string l;
    for (char c : text) c == '\n' ? (v.push_back(l), l.clear()) : void(l += c);
    return v;
}

TEST_F(ConvertMorphs, ConvertsBothWaysPlainAndCompressed) {
    Result r = run("convert-morphs --to nude --from business b.cr2 n.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("n.cr2"), nude);
    // Starts from the program's own output, so this checks the round trip as well as the reverse
    // direction.
    r = run("convert-morphs --to business --from nude n.cr2 b2.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, summary);
    EXPECT_EQ(read("b2.cr2"), business);

    // Compressed in, compressed out; converting back and forth again gives
    // the same bytes.
    write("b.crz", foreigngzip(business, 9, "business.cr2"));
    ASSERT_EQ(run("convert-morphs --to nude --from business b.crz n.crz").status, 0);
    EXPECT_EQ(gunzipped(read("n.crz")), nude);
    ASSERT_EQ(run("convert-morphs --to business --from nude n.crz b2.crz").status, 0);
    EXPECT_EQ(gunzipped(read("b2.crz")), business);
    // The second round gets a folder of its own so that its files can keep the same names. The
    // gzip header carries the output's name, so a file under another name couldn't match byte for
    // byte.
    fs::create_directory(dir / "again");
    ASSERT_EQ(run("convert-morphs --to nude --from business b2.crz again/n.crz").status, 0);
    ASSERT_EQ(run("convert-morphs --to business --from nude again/n.crz again/b2.crz").status, 0);
    EXPECT_EQ(read("again/n.crz"), read("n.crz"));
    EXPECT_EQ(read("again/b2.crz"), read("b2.crz"));
    // The header's name follows the output, so that gunzip -N restores the
    // converted text under the new name, not the one read.
    auto stored = [](const std::string& z) {
        // A gzip header has ten fixed bytes, with the flags at offset 3. Flag 4 means an extra
        // field comes next, a two-byte little-endian length and then that many bytes; flag 8 means
        // a zero-terminated name follows. With length bytes 5 and 0 the name starts at 10 + 2 + 5
        // = 17.
        size_t at = 10;
        // The uint8_t casts matter where char is signed: a length byte of 0xff would otherwise
        // become a huge size_t instead of 255.
        if (z.size() > 3 && (z[3] & 4)) at += 2 + size_t(uint8_t(z[10])) + 256 * size_t(uint8_t(z[11]));
        return (z.size() > 3 && (z[3] & 8)) ? std::string(z.c_str() + at) : std::string("(none)");
    };
    EXPECT_EQ(stored(read("b.crz")), "business.cr2");
    // The stored name is the output's with the plain ending: n.crz holds n.cr2.
    EXPECT_EQ(stored(read("n.crz")), "n.cr2");
    EXPECT_EQ(stored(read("b2.crz")), "b2.cr2");

    // The output's name decides how it is written: each plain kind's ending
    // plain (Poser 4 reads no other), each compressed kind's compressed (.pzz
    // a scene, .p2z a pose); any other name as read.
    struct Named {
        // Inputs are mostly of the opposite form to the expected output, so copying the input's
        // form would fail. PZ2 and P2Z in capitals show that case doesn't count, and the kept
        // names, .obz among them, stay as read.
        const char* in;
        const char* out;
        bool compressed;
    } named[] = {{"b.crz", "plain.cr2", false}, {"b.crz", "plain.PZ2", false}, {"b.crz", "plain.pz3", false},
                 {"b.crz", "plain.fc2", false}, {"b.cr2", "packed.crz", true},  {"b.cr2", "packed.P2Z", true},
                 {"b.cr2", "packed.pzz", true}, {"b.cr2", "packed.fcz", true},  {"b.crz", "kept.txt", true},
                 {"b.cr2", "kept", false},      {"b.cr2", "kept.obz", false}};
    for (const Named& c : named) {
        SCOPED_TRACE(c.out);
        ASSERT_EQ(run(std::string("convert-morphs --to nude --from business ") + c.in + " " + c.out).status, 0);
        std::string got = read(c.out);
        // 1f 8b are the two bytes every gzip file starts with. compare cuts its range to the
        // string's length, so an empty file counts as plain instead of throwing.
        EXPECT_EQ(got.compare(0, 2, "\x1f\x8b") == 0, c.compressed);
        EXPECT_EQ(c.compressed ? gunzipped(got) : got, nude);
    }

    // The same order both sides: the file as it was.
    r = run("convert-morphs --to nude --from nude n.cr2 same.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0 head morphs renumbered, 5 channels left as they were\n");
    write("one.cr2", slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"));
    // Cheek is renumbered because --order says nude, against what its deltas say; BrowUp is told
    // as business already and stays. This also covers the singular wording of the summary.
    r = run("convert-morphs --to business --order 'head:1 Cheek=nude' one.cr2 one-b.cr2");
    EXPECT_EQ(r.out, "1 head morph renumbered, 1 channel left as it was\n");
    EXPECT_EQ(read("same.cr2"), nude);
}

// An --order against what the deltas say clearly is done, and said on
// standard error, as the window asks again; one that agrees with them, or
// settles an unsure morph, says nothing.
TEST_F(ConvertMorphs, AnOrderAgainstAClearVerdictIsSaid) {
    write("sb.cr2", slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"));
    const std::string against = "sb.cr2: head:1 Cheek: its deltas say clearly it was made in Business order; taken as "
                                "made in Nude order, as you told me\n";
    struct Case {
        const char* args;
        const char* out;
        std::string err;
    } cases[] = {
        {"convert-morphs --to nude --order 'head:1 Cheek=nude' sb.cr2 out.cr2",
         "1 head morph renumbered, 1 channel left as it was\n", against},
        {"convert-morphs --to business --order 'head:1 Cheek=nude' --order 'head:1 BrowUp=nude' sb.cr2 out.cr2",
         "2 head morphs renumbered, 0 channels left as they were\n",
         against + "sb.cr2: head:1 BrowUp: its deltas say clearly it was made in Business order; taken as made in "
                   "Nude order, as you told me\n"},
        {"convert-morphs --to nude --order 'head:1 Cheek=business' sb.cr2 out.cr2",
         "2 head morphs renumbered, 0 channels left as they were\n", ""},
        {"convert-morphs --to nude --from business --order 'head:1 Smile=nude' b.cr2 out.cr2",
         "1 head morph renumbered, 4 channels left as they were\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// Without --from each head morph goes from the order its deltas say: the
// samples' smooth morphs, and a pose file carrying one of each order.
TEST_F(ConvertMorphs, EachHeadMorphFromItsOwnOrder) {
    std::string sb = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"),
                sn = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");
    write("sb.cr2", sb);
    write("both.pz2", sb + sn);
    Result r = run("convert-morphs --to nude sb.cr2 sn.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2 head morphs renumbered, 0 channels left as they were\n");
    EXPECT_EQ(read("sn.cr2"), sn);
    r = run("convert-morphs --to nude both.pz2 n.pz2");
    EXPECT_EQ(r.out, "2 head morphs renumbered, 2 channels left as they were\n");
    EXPECT_EQ(read("n.pz2"), sn + sn);
    r = run("convert-morphs --to business both.pz2 b.pz2");
    EXPECT_EQ(read("b.pz2"), sb + sb);

    // --from speaks only for the morphs the deltas can't tell: the told ones
    // still go from their own order, not scrambled by it.
    write("mixed.cr2", sb + business);
    r = run("convert-morphs --to nude --from nude mixed.cr2 mixed-n.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 head morphs renumbered, 5 channels left as they were\n");
    EXPECT_EQ(read("mixed-n.cr2"), sn + business);
    // Against a verdict only when the morph is named.
    r = run("convert-morphs --to nude --from business --order 'head:1 BrowUp=nude' mixed.cr2 mixed-o.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 head morphs renumbered, 4 channels left as they were\n");
    EXPECT_EQ(r.err, "mixed.cr2: head:1 BrowUp: its deltas say clearly it was made in Business order; taken as made "
                     "in Nude order, as you told me\n");
    ASSERT_EQ(run("convert-morphs --to business --from nude --order 'head:1 BrowUp=business' mixed-o.cr2 back.cr2")
                  .status, 0);
    EXPECT_EQ(read("back.cr2"), sb + business);

    r = run("identify sb.cr2 both.pz2 b.cr2");
    EXPECT_EQ(r.status, 0);
    // note: each unsure morph says why; the stand-in line only where it is
    // a likely cause: nothing told
    EXPECT_EQ(r.out, "sb.cr2: head:1 Cheek: business\nsb.cr2: head:1 BrowUp: business\n"
                     "both.pz2: head:1 Cheek: business\nboth.pz2: head:1 BrowUp: business\n"
                     "both.pz2: head:1 Cheek: nude\nboth.pz2: head:1 BrowUp: nude\n"
                     "b.cr2: head:1 Smile: unsure\n" + unsureline("head:1 Smile") + "b.cr2: head:1 Frown: unsure\n" +
                         unsureline("head:1 Frown") + standin);
    r = run("identify --verbose sb.cr2");
    EXPECT_NE(r.out.find("sb.cr2: head:1 Cheek: business\n  roughness read as business "), std::string::npos) << r.out;
    // Unsure among told ones: its deltas are blamed, and the way out named.
    r = run("identify mixed.cr2");
    EXPECT_EQ(r.out, "mixed.cr2: head:1 Cheek: business\nmixed.cr2: head:1 BrowUp: business\n"
                     "mixed.cr2: head:1 Smile: unsure\n  too rough, too small or too sparse to tell: if you know its "
                     "order, give it to convert-morphs as --order 'head:1 Smile=business' or --order "
                     "'head:1 Smile=nude'\nmixed.cr2: head:1 Frown: unsure\n  too rough, too small or too sparse to "
                     "tell: if you know its order, give it to convert-morphs as --order 'head:1 Frown=business' or "
                     "--order 'head:1 Frown=nude'\n");
    write("neck.cr2", "{\nactor neck:1\n{\nchannels\n{\ntargetGeom W\n{\nnumbDeltas 3502\n}\n}\n}\n}\n");
    r = run("identify neck.cr2 sb.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lines(r.out)[0], "neck.cr2: error: this file has no head morph: its morphs are on neck:1, none on the head");
}

// Names of several words are whole everywhere a morph is named: in
// identify's lines and in --order, which must name one morph of an actor.
TEST_F(ConvertMorphs, NamesOfSeveralWords) {
    std::string sb = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"),
                sn = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");
    const auto cheek = posergen::recs(sb, "Cheek"), brow = posergen::recs(sn, "BrowUp");
    write("blink.cr2", posergen::file({{"head:1", "Blink Right", "Blink Right", "", 3502, false, cheek},
                                       {"head:1", "Blink Left", "", "", 3502, false, brow}}));
    Result r = run("identify blink.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "blink.cr2: head:1 Blink Right: business\nblink.cr2: head:1 Blink Left: nude\n");
    r = run("convert-morphs --to nude --order 'head:1 Blink Right=nude' blink.cr2 n.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 head morphs renumbered, 2 channels left as they were\n");
    // The first word alone names no morph.
    r = run("convert-morphs --to nude --order 'head:1 Blink=nude' blink.cr2 n2.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "blink.cr2: error: no head morph of it is named head:1 Blink, so n2.cr2 was not written\n");

    // One internal name for a morph set: --order can't tell which is meant.
    write("set.cr2", posergen::file({{"head:1", "MorphSet", "Blink Right", "u-1", 3502, false, cheek},
                                     {"head:1", "MorphSet", "Blink Left", "u-2", 3502, false, brow}}));
    r = run("convert-morphs --to nude --order 'head:1 MorphSet=nude' set.cr2 s.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "set.cr2: error: --order 'head:1 MorphSet=...' names 2 head morphs of it, (head:1 MorphSet, "
                     "shown as Blink Right, identifier u-1) and (head:1 MorphSet, shown as Blink Left, identifier u-2), "
                     "and I can't tell which one you mean, so s.cr2 was not written\n");
    EXPECT_FALSE(fs::exists(dir / "s.cr2"));
    r = run("convert-morphs --to nude set.cr2 s.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 head morph renumbered, 1 channel left as it was\n");
}

TEST_F(ConvertMorphs, SeveralFilesIntoAFolder) {
    fs::create_directory(dir / "out");
    write("c.pz2", business);
    write("broken.pz2", slurp(data / "broken" / "indexes-4-for-3.cr2"));
    write("out/broken.pz2", "keep me\n");
    Result r = run("convert-morphs --to nude --from business --out-dir out b.cr2 broken.pz2 c.pz2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("b.cr2: ") + summary + "c.pz2: " + summary);
    EXPECT_EQ(r.err, "broken.pz2: error: line 8 is bad: indexes 4, but 3 d lines follow (\"   indexes 4\"), so "
                     "out/broken.pz2 was not written\n");
    EXPECT_EQ(read("out/b.cr2"), nude);
    EXPECT_EQ(read("out/broken.pz2"), "keep me\n");
    EXPECT_EQ(read("out/c.pz2"), nude);
}

// Into a pipe through /dev/stdout: the file alone there, the summary on
// standard error.
TEST_F(ConvertMorphs, WritesIntoAPipe) {
    // run() can't serve here, as it sends standard output to a file. The braces let the program's
    // own status be saved to a file, because a pipeline's status is that of its last command, cat.
    std::string cmd = here() + "{ '" CLI_PATH
                      "' convert-morphs --to nude --from business b.cr2 /dev/stdout 2>err; echo $? >status; } | cat >got";
    // This 0 speaks only for cd, export and cat; the program's status is read from the file below.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read("status"), "0\n");
    EXPECT_EQ(read("got"), nude);
    EXPECT_EQ(read("err"), summary);
}

// A message that names many head morphs names ten and counts the rest.
TEST_F(ConvertMorphs, ManyUnsureMorphsAreCounted) {
    size_t from = business.find("\t\ttargetGeom Smile\n"), to = business.find("\t\ttargetGeom Frown\n");
    ASSERT_LT(from, to);
    std::string smile = business.substr(from, to - from), copies;
    for (int i = 1; i <= 12; i++) {
        std::string c = smile;
        c.replace(0, std::string("\t\ttargetGeom Smile").size(), "\t\ttargetGeom Smile" + std::to_string(i));
        copies += c;
    }
    write("many.cr2", business.substr(0, to) + copies + business.substr(to));
    Result r = run("convert-morphs --to nude many.cr2 out.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "many.cr2: error: I can't tell which order the head morphs head:1 Smile, head:1 Smile1, head:1 "
                     "Smile2, head:1 Smile3, head:1 Smile4, head:1 Smile5, head:1 Smile6, head:1 Smile7, head:1 Smile8, "
                     "head:1 Smile9 and 4 more were made in, so out.cr2 was not written; say --from business or --from "
                     "nude for all of them, or give one morph's order as --order 'head:1 Smile=business' or --order "
                     "'head:1 Smile=nude'\n");
    EXPECT_FALSE(fs::exists(dir / "out.cr2"));
}

TEST_F(ConvertMorphs, ExitStatuses) {
    write("out.cr2", "keep me\n");
    const std::string help = "; try 'zembrako-cli --help'\n";
    struct Case {
        const char* args;
        int status;
        std::string err;  // one line
    } cases[] = {
        {"convert-morphs --to nude b.cr2 out.cr2", 1,
         "b.cr2: error: I can't tell which order the head morphs head:1 Smile and head:1 Frown were made in, so "
         "out.cr2 was not written; say --from business or --from nude for all of them, or give one morph's order as "
         "--order 'head:1 Smile=business' or --order 'head:1 Smile=nude'\n"},
        {"convert-morphs --to nude --order 'head:1 Smile=business' b.cr2 out.cr2", 1,
         "b.cr2: error: I can't tell which order the head morph head:1 Frown was made in, so out.cr2 was not "
         "written; say --from business or --from nude for it, or give one morph's order as --order "
         "'head:1 Frown=business' or --order 'head:1 Frown=nude'\n"},
        {"convert-morphs --to nude --from nude --order 'head:1 Smiles=business' b.cr2 out.cr2", 1,
         "b.cr2: error: no head morph of it is named head:1 Smiles, so out.cr2 was not written\n"},
        {"convert-morphs --to nude --order 'head:1 Smile=business' --order 'head:1 Smile=nude' b.cr2 out.cr2", 2,
         "zembrako-cli: error: the order of head:1 Smile is given twice" + help},
        {"convert-morphs --to nude --order 'head:1 Smile' b.cr2 out.cr2", 2,
         "zembrako-cli: error: bad value for --order: head:1 Smile" + help},
        {"convert-morphs --from nude b.cr2 out.cr2", 2,
         "zembrako-cli: error: convert-morphs needs --to business or --to nude" + help},
        {"convert-morphs --to nude --from bald b.cr2 out.cr2", 2,
         "zembrako-cli: error: bad value for --from: bald" + help},
        {"convert-morphs --to nude --from business --morph-target b.cr2 out.cr2", 2,
         "zembrako-cli: error: convert-morphs takes no --morph-target" + help},
        {"convert-morphs --to nude --from business b.cr2", 2,
         "zembrako-cli: error: convert-morphs takes IN and OUT, or --out-dir DIR and IN..." + help},
        {"convert-morphs --to nude --from business --out-dir . b.cr2 ./b.cr2", 2,
         "./b.cr2: error: two inputs would be written to this one file\n"},
        {"convert-morphs --to nude --from business missing.cr2 out.cr2", 1,
         "missing.cr2: error: no such file, so out.cr2 was not written\n"},
        {"convert-morphs --to nude --from business b.cr2 nowhere/out.cr2", 1,
         "b.cr2: error: I can't write nowhere/out.cr2: no such folder\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read("out.cr2"), "keep me\n");
    }
    // Not a Poser file at all (no actor): refused, where it would otherwise
    // be copied with "0 head morphs renumbered".
    write("mesh.obj", "g head\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    write("noise.cr2", std::string("\x7f\x01{}\xff\n", 6));
    for (const char* name : {"mesh.obj", "noise.cr2"}) {
        SCOPED_TRACE(name);
        Result r = run(std::string("convert-morphs --to nude --from business ") + name + " out.cr2");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string(name) + ": error: this is not a Poser character or pose file, so out.cr2 was "
                                             "not written\n");
        EXPECT_EQ(read("out.cr2"), "keep me\n");
    }
    for (const char* name : {"brace-never-closed.cr2", "d-three-numbers.cr2", "vertex-3502.cr2"}) {
        SCOPED_TRACE(name);
        fs::copy_file(data / "broken" / name, dir / name);
        Result r = run(std::string("convert-morphs --to nude --from business ") + name + " out.cr2");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(std::string(name) + ": error: line ", 0), 0u) << r.err;
        EXPECT_EQ(read("out.cr2"), "keep me\n");
    }
    Result r = run("--help");
    EXPECT_NE(r.out.find("  convert-morphs --to business|nude [--from business|nude] [--order CHANNEL=ORDER]... IN OUT\n"),
              std::string::npos);
}

// Head morphs in a binary morph file that the character names in Poser's
// form: told, converted with a new binary file beside the output, and never
// written over the file read; a failed write leaves neither file.
TEST_F(ConvertMorphs, BinaryMorphFiles) {
    const std::string bm = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"),
                      nm = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");
    const char* const key = "morphBinaryFile";
    const std::string F = "Runtime/libraries/character/F/";
    fs::create_directories(dir / F);
    write((F + "Bob.cr2").c_str(), pmdfix::text(bm, key, "\":Runtime:libraries:character:F:Bob.pmd\"", true));
    const std::string pmd = pmdfix::pmd(pmdfix::targets(bm), true);
    write((F + "Bob.pmd").c_str(), pmd);

    Result r = run("identify " + F + "Bob.cr2 " + F + "Bob.pmd");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, F + "Bob.cr2: head:1 Cheek: business\n" + F + "Bob.cr2: head:1 BrowUp: business\n" + F +
                         "Bob.pmd: head Cheek: business\n" + F + "Bob.pmd: head BrowUp: business\n");

    r = run("convert-morphs --to nude " + F + "Bob.cr2 n.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    // Outside any Runtime folder, by its full path, which Poser opens as written.
    const std::string ref = "\"" + fs::absolute(dir / "n.pmd").string() + "\"";
    EXPECT_EQ(r.out, "2 head morphs renumbered, 1 channel left as it was\nits binary morph file written as n.pmd, "
                     "named in n.cr2 by its full path, " + ref + ", as n.cr2 lies in no Runtime folder\n");
    EXPECT_EQ(read("n.cr2"), pmdfix::text(nm, key, ref, true));
    EXPECT_EQ(read("n.pmd"), pmdfix::pmd(pmdfix::targets(nm), true));
    // Inside the Runtime folder, Poser's own form; a binary file alone.
    ASSERT_EQ(run("convert-morphs --to business n.cr2 " + F + "b.crz").status, 0);
    EXPECT_EQ(gunzipped(read((F + "b.crz").c_str())), pmdfix::text(bm, key, "\":Runtime:libraries:character:F:b.pmd\"", true));
    EXPECT_EQ(read((F + "b.pmd").c_str()), pmd);
    ASSERT_EQ(run("convert-morphs --to nude " + F + "Bob.pmd alone.pmd").status, 0);
    EXPECT_EQ(read("alone.pmd"), read("n.pmd"));

    // Never over the binary file read; a write that fails leaves neither.
    r = run("convert-morphs --to nude " + F + "Bob.cr2 " + F + "Bob.crz");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, F + "Bob.cr2: error: its binary morph file would be written over " + F + "Bob.pmd, so " + F +
                         "Bob.crz was not written\n");
    EXPECT_FALSE(fs::exists(dir / F / "Bob.crz"));
    EXPECT_EQ(read((F + "Bob.pmd").c_str()), pmd);
    fs::create_directory(dir / "folder.cr2");
    fs::create_directory(dir / "folder2.pmd");
    for (const char* out : {"folder.cr2", "folder2.cr2"}) {
        SCOPED_TRACE(out);
        r = run("convert-morphs --to nude " + F + "Bob.cr2 " + out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(", so neither "), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir / "folder.pmd"));
        EXPECT_FALSE(fs::exists(dir / "folder2.cr2"));
    }

    // Subdivision deltas, and a binary file that is missing.
    write((F + "Bob.pmd").c_str(), pmdfix::pmd(pmdfix::targets(bm), true, pmdfix::sdlevels({"id-head-Cheek"})));
    r = run("convert-morphs --to nude " + F + "Bob.cr2 s.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, F + "Bob.cr2: error: the head morph head:1 Cheek has subdivision deltas, which I can't renumber, "
                         "so s.cr2 was not written\n");
    fs::remove(dir / F / "Bob.pmd");
    r = run("identify " + F + "Bob.cr2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, F + "Bob.cr2: error: I can't find its binary morph file " + (dir / F / "Bob.pmd").string() + "\n");
    EXPECT_FALSE(fs::exists(dir / "s.cr2"));
    EXPECT_FALSE(fs::exists(dir / "s.pmd"));
}

// A character of n head morphs, some 90 kB each.
std::string character(int n) {
    std::string s = "{\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
    for (int m = 0; m < n; m++) {
        s += "\t\ttargetGeom M" + std::to_string(m) + "\n\t\t\t{\n\t\t\tindexes 3502\n\t\t\tnumbDeltas 3502\n\t\t\tdeltas\n\t\t\t\t{\n";
        for (int v = 0; v < 3502; v++)
            s += "\t\t\t\td " + std::to_string(v) + " 0.00" + std::to_string(v) + " " + std::to_string(m) + " 0\n";
        s += "\t\t\t\t}\n\t\t\t}\n";
    }
    return s + "\t\t}\n\t}\n}\n";
}

// Plain and compressed characters and the binary morph file a character
// names, cut short by another process at any moment while the program reads
// them: it tells their morphs, or says why it can't, and is never killed.
TEST_F(ConvertMorphs, FilesCutShortWhileReadAreToldNeverFatal) {
    std::string text = character(12);
    struct {
        const char* read;
        const char* cut;
        std::string readbytes, cutbytes;
    } kinds[] = {{"c.cr2", "c.cr2", text, text},
                 {"c.crz", "c.crz", foreigngzip(text, 6, "c.cr2"), foreigngzip(text, 6, "c.cr2")},
                 {"p.cr2", "p.pmd", pmdfix::text(text, "morphBinaryFile", "p.pmd", false),
                  pmdfix::pmd(pmdfix::targets(text), false)}};
    std::mt19937 rnd(20240105);
    for (auto& k : kinds)
        for (int i = 0; i < 12; i++) {
            write(k.read, k.readbytes);
            write(k.cut, k.cutbytes);
            unsigned spins = rnd() % 1500000;
            uintmax_t to = rnd() % k.cutbytes.size();
            SCOPED_TRACE(std::string(k.cut) + ", spins " + std::to_string(spins) + ", to " + std::to_string(to));
            std::thread cutter([&] {
                std::atomic<unsigned> n{0};
                while (n.fetch_add(1, std::memory_order_relaxed) < spins) {
                }
                std::error_code ec;
                fs::resize_file(dir / k.cut, to, ec);
            });
            Result r = run(std::string("identify ") + k.read);
            cutter.join();
            ASSERT_NE(r.status, -1) << "killed";
            if (r.status == 0) continue;
            EXPECT_EQ(r.status, 1);
            std::string all = r.out + r.err;
            bool clear = all.find("changed while I read it\n") != std::string::npos ||
                         all.find("damaged") != std::string::npos || all.find(" is bad: ") != std::string::npos;
            EXPECT_TRUE(clear) << all;
        }
}

}  // namespace

// A morph put together from a Business-made one and a Nude-made one (the
// samples' Cheek and BrowUp, far apart): identify says mixed, with the
// places that say each; convert-morphs and --from leave it alone, --order
// forces it.
TEST_F(ConvertMorphs, AMixedMorphIsWrittenOnlyWhenItsOrderIsGiven) {
    std::string sb = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2"),
                sn = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");
    auto both = posergen::recs(sb, "Cheek");
    for (const auto& r : posergen::recs(sn, "BrowUp")) both.push_back(r);
    write("patched.cr2", posergen::file({{"head:1", "Patched", "", "", 3502, false, both}}));
    Result r = run("identify patched.cr2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "patched.cr2: head:1 Patched: mixed\n  made from morphs of both heads: renumbering either way "
                     "spoils part of it (3 places say business, 6 nude); to renumber it all the same, give its order "
                     "to convert-morphs as --order 'head:1 Patched=business' or --order 'head:1 Patched=nude'\n");
    const std::string refused =
        "patched.cr2: error: the head morph head:1 Patched was made from morphs of both heads: renumbering either "
        "way spoils part of it, so n.cr2 was not written; to renumber it all the same, give its order as --order "
        "'head:1 Patched=business' or --order 'head:1 Patched=nude'\n";
    for (const char* command : {"convert-morphs --to nude patched.cr2 n.cr2",
                                "convert-morphs --to nude --from business patched.cr2 n.cr2"}) {
        r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, refused) << command;
        EXPECT_FALSE(fs::exists(dir / "n.cr2")) << command;
    }
    r = run("convert-morphs --to nude --order 'head:1 Patched=business' patched.cr2 n.cr2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 head morph renumbered, 0 channels left as they were\n");
    EXPECT_TRUE(fs::exists(dir / "n.cr2"));
}
