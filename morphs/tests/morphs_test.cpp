// Reading Poser files, renumbering the head's morphs and writing them back:
// the hand-made character file both ways, every message on a broken file,
// and the compressed forms.
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "head/head.h"
#include "mesh/mesh.h"
#include "morphs/gzip.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/packing.h"
#include "head/tests/headfixture.h"
#include "morphs/tests/told.h"
#include "morphs/tests/foreigngzip.h"
#include "morphs/tests/posergen.h"
#include "morphs/write.h"
#include "platform/files/files.h"
#include "platform/recording/recording.h"

namespace fs = std::filesystem;

using headfix::builtin;

namespace {

const fs::path data = DATA_DIR;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The tests' scratch folder.
fs::path folder() { return fs::temp_directory_path() / ("zembrako-morphs-" + std::to_string(getpid())); }

fs::path scratch(const std::string& name, const std::string& bytes) {
    fs::create_directories(folder());
    std::ofstream(folder() / name, std::ios::binary) << bytes;
    return folder() / name;
}

// Every line end of text made into eol.
std::string witheol(const std::string& text, const char* eol) {
    std::string s;
    for (char c : text) c == '\n' ? s += eol : s += c;
    return s;
}

// Parses text and renumbers it with T; fails the test on any box.
std::string renumbered(const std::string& text, const int16_t* T, MorphCounts* counts = nullptr) {
    resetsaid();
    Morphs f;
    f.text = text;
    EXPECT_EQ(parsemorphs(f, said), 1) << (told().empty() ? "" : told()[0].why);
    std::string out;
    MorphCounts c;
    EXPECT_EQ(renumbermorphs(f, T, out, c, said), 1);
    if (counts) *counts = c;
    return out;
}

class Morph : public testing::Test {
protected:
    void SetUp() override { resetsaid(); }
    void TearDown() override { fs::remove_all(folder()); }
};

// The hand-made files: a head actor with two head morphs, a head channel of
// another size, a rotation channel, and a neck whose morph also says
// numbDeltas 3502 (so only the actor's name keeps it out).
TEST_F(Morph, ConvertsTheCharacterFileBothWays) {
    std::string business = slurp(data / "business.cr2"), nude = slurp(data / "nude.cr2");
    ASSERT_NE(business, nude);
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(eol));
        std::string b = witheol(business, eol), n = witheol(nude, eol);
        MorphCounts c;
        EXPECT_EQ(renumbered(b, b2n, &c), n);
        EXPECT_EQ(c.renumbered, 2);
        EXPECT_EQ(c.left, 3);
        EXPECT_EQ(renumbered(n, n2b, &c), b);
        EXPECT_EQ(c.renumbered, 2);
        EXPECT_EQ(renumbered(b, nullptr, &c), b);
        EXPECT_EQ(c.renumbered, 0);
        EXPECT_EQ(c.left, 5);
    }
}

// A vertex number keeps its form, a "+" and leading zeros, so that
// converting back gives the file byte for byte.
TEST_F(Morph, NumbersKeepTheirForm) {
    std::string business = slurp(data / "forms-business.cr2"), nude = slurp(data / "forms-nude.cr2");
    EXPECT_EQ(renumbered(business, b2n), nude);
    EXPECT_EQ(renumbered(nude, n2b), business);
}

// A head morph of every vertex whose slots have indentations, values and
// line ends short and long (past 64 bytes, the most a line's pieces are put
// together from), renumbered: each slot keeps its indentation and line end
// and takes the line of the vertex that sorts there, its values as written.
TEST_F(Morph, LongAndShortPiecesOfALineRenumberAlike) {
    auto indent = [](int slot) { return std::string(slot % 3 ? 4 : 70, slot % 2 ? '\t' : ' '); };
    auto end = [](int slot) { return std::string(slot % 5 ? 0 : 66, ' ') + "\n"; };
    auto values = [](int v) {
        return v % 4 ? std::string(" 0.012345 -0.000001 0.5")
                     : " 0.1234567890123456789 -0.1234567890123456789 " + std::to_string(v) + ".0000000000000000001";
    };
    auto file = [&](bool nude) {
        std::string s = "{\nactor head:1\n{\nchannels\n{\ntargetGeom Long\n{\nnumbDeltas 3502\ndeltas\n{\n";
        for (int slot = 0; slot < HEADSIZE; slot++)
            s += indent(slot) + "d " + std::to_string(slot) + values(nude ? n2b[slot] - 1 : slot) + end(slot);
        return s + "}\n}\n}\n}\n}";
    };
    std::string business = file(false), nude = file(true);
    EXPECT_EQ(renumbered(business, b2n), nude);
    EXPECT_EQ(renumbered(nude, n2b), business);
}

TEST_F(Morph, FindsTheHeadAndItsMorphs) {
    const std::string deltas = "numbDeltas 3502\ndeltas\n{\nd 120 1 2 3\nd 119 4 5 6\n}\n}\n}\n}\n";
    const std::string swapped = "numbDeltas 3502\ndeltas\n{\nd 119 1 2 3\nd 120 4 5 6\n}\n}\n}\n}\n";
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"actor head", "actor head\n{\nchannels\n{\ntargetGeom a\n{\n" + deltas, "actor head\n{\nchannels\n{\ntargetGeom a\n{\n" + swapped},
        {"actor head:12, braces after the names", "actor head:12 {\nchannels {\ntargetGeom a {\n" + deltas,
         "actor head:12 {\nchannels {\ntargetGeom a {\n" + swapped},
        {"not head", "actor headBand:1\n{\nchannels\n{\ntargetGeom a\n{\n" + deltas, ""},
        {"not head:N", "actor head:x\n{\nchannels\n{\ntargetGeom a\n{\n" + deltas, ""},
        {"a prop named head", "prop head\n{\nchannels\n{\ntargetGeom a\n{\n" + deltas, ""},
        {"channels of no actor", "{\nchannels\n{\ntargetGeom a\n{\n" + deltas, ""},
        {"another size", "actor head\n{\nchannels\n{\ntargetGeom a\n{\nnumbDeltas 3503\ndeltas\n{\nd 120 1 2 3\nd 119 4 5 6\n}\n}\n}\n}\n", ""},
        {"deltas not in a channel", "actor head\n{\nnumbDeltas 3502\ndeltas\n{\nd 120 1 2 3\nd 119 4 5 6\n}\n}\n", ""},
        {"words that only hold braces, comments, odd spacing",
         "#{ a note\n{x}\nactor  head  \n{\n\tchannels\t\n{\ntargetGeom a\n{\n" + deltas,
         "#{ a note\n{x}\nactor  head  \n{\n\tchannels\t\n{\ntargetGeom a\n{\n" + swapped},
        // Sorted by the new number, d lines of one vertex in their order;
        // a number keeps its form (leading zeros), values theirs.
        {"sorting",
         "actor head\n{\nchannels\n{\nx\n{\nnumbDeltas 3502\ndeltas\n{\n"
         "  d 515 5 5 5\n  d   0513 3 3 +3.\n  d 3501 .1 1E-7 -0\n  d 514 4 4 4\n  d 0005 -1 -1 -1\n  d 513 6 6 6   \n}\n}\n}\n}\n",
         "actor head\n{\nchannels\n{\nx\n{\nnumbDeltas 3502\ndeltas\n{\n"
         "  d 0005 -1 -1 -1\n  d 513 4 4 4\n  d 514 5 5 5\n  d   0515 3 3 +3.\n  d 515 6 6 6\n  d 3501 .1 1E-7 -0   \n}\n}\n}\n}\n"},
        {"byte order mark", "\xEF\xBB\xBF{\nactor head\n{\nchannels\n{\ntargetGeom a\n{\n" + deltas + "}",
         "\xEF\xBB\xBF{\nactor head\n{\nchannels\n{\ntargetGeom a\n{\n" + swapped + "}"},
        {"d lines among braces, no line end at the end",
         "actor head { channels { a {\nnumbDeltas 3502\ndeltas { d 120 1 2 3 } } } }",
         "actor head { channels { a {\nnumbDeltas 3502\ndeltas { d 119 1 2 3 } } } }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(renumbered(c.in, b2n), c.out.empty() ? c.in : c.out);
    }
}

// Each fault stops the reading with one box naming the line.
// A channel's internal name is the rest of its line, as an actor's is, and
// its "name" line the name shown: names of several words (and bytes beyond
// ASCII) keep each morph apart, and the file renumbers and comes back as it
// was, byte for byte.
TEST_F(Morph, NamesAreTheRestOfTheLine) {
    const std::string sample = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2");
    const auto cheek = posergen::recs(sample, "Cheek"), brow = posergen::recs(sample, "BrowUp");
    struct Case {
        const char* line;   // after "targetGeom"
        const char* name;   // the name as the program gives it
    } cases[] = {
        {"Blink", "Blink"},
        {"Blink Right", "Blink Right"},
        {"Mouth F\t ", "Mouth F"},
        {"Eyes  Blink Left", "Eyes  Blink Left"},
        {"Sourire \xC3\xA9t\xC3\xA9", "Sourire \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        std::string text = posergen::file({{"head:1", k.line, "Shown Name", "", 3502, false, cheek},
                                           {"head:1", std::string("Other ") + k.line, "", "", 3502, false, brow},
                                           {"lEye:1", k.line, k.line, "", 300, false, {}}});
        resetsaid();
        Morphs f;
        f.text = text;
        ASSERT_EQ(parsemorphs(f, said), 1);
        ASSERT_EQ(f.channels.size(), 3u);
        EXPECT_EQ(morphname(f, 0), std::string("head:1 ") + k.name);
        EXPECT_EQ(morphname(f, 1), std::string("head:1 Other ") + k.name);
        EXPECT_EQ(morphname(f, 2), std::string("lEye:1 ") + k.name);
        EXPECT_EQ(f.view().substr(f.channels[0].shownat, f.channels[0].shownlen), "Shown Name");
        EXPECT_EQ(f.channels[1].shownlen, 0u);
        std::vector<MorphOrder> told = tellall(builtin(), f);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].order, Order::business);
        EXPECT_EQ(told[1].order, Order::business);
        std::string there = renumbered(text, b2n);
        EXPECT_NE(there, text);
        EXPECT_EQ(renumbered(there, n2b), text);
    }
    // An actor's name too: "head:1" alone is the head, "head 1" is not.
    for (const char* a : {"head:1 ", "head 1"}) {
        SCOPED_TRACE(a);
        Morphs f;
        f.text = posergen::file({{a, "Smile", "", "", 3502, false, cheek}});
        ASSERT_EQ(parsemorphs(f, said), 1);
        EXPECT_EQ(f.channels[0].head, a[4] == ':');
        EXPECT_EQ(morphname(f, 0), std::string(a[4] == ':' ? "head:1" : "head 1") + " Smile");
    }
}

TEST_F(Morph, BrokenFilesNameTheLine) {
    struct Case {
        const char* file;
        long long line;
        const char* why;
        const char* shown;
    } cases[] = {
        {"brace-never-closed.cr2", 1, "the file ends before this { is closed", "{"},
        {"brace-closes-nothing.cr2", 20, "} without {", "}"},
        {"d-three-numbers.cr2", 13, "not a d line of four numbers", "    d 513 0.000513 -0.001100"},
        {"d-five-numbers.cr2", 13, "not a d line of four numbers",
         "    d 513 0.000513 -0.001100 0.000200 0"},
        {"d-word-for-number.cr2", 13, "not a d line of four numbers",
         "    d 513 0.000513 nan 0.000200"},
        {"d-vertex-not-whole.cr2", 13, "not a d line of four numbers",
         "    d 513.0 0.000513 -0.001100 0.000200"},
        {"deltas-other-line.cr2", 13, "not a d line of four numbers",
         "    D 513 0.000513 -0.001100 0.000200"},
        {"vertex-3502.cr2", 14, "vertex 3502 is outside 0..3501 (numbDeltas 3502)",
         "    d 3502 0.000010 0.000000 0.000000"},
        {"vertex-negative.cr2", 12, "vertex -1 is below 0", "    d -1 0.000119 -0.000300 0.000000"},
        {"indexes-4-for-3.cr2", 8, "indexes 4, but 3 d lines follow", "   indexes 4"},
        {"indexes-2-for-3.cr2", 8, "indexes 2, but 3 d lines follow", "   indexes 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        resetsaid();
        Morphs f;
        EXPECT_EQ(readmorphs(f, (data / "broken" / c.file).string().c_str(), said), 0);
        ASSERT_EQ(told().size(), 1u);
        EXPECT_EQ(told()[0].line, c.line);
        EXPECT_EQ(told()[0].why, c.why);
        EXPECT_EQ(told()[0].text, c.shown);
    }
    // The same checks hold for channels that are left alone; the earlier
    // of two faults in a channel is the one shown.
    struct Alone {
        const char* text;
        long long line;
        const char* why;
    } alone[] = {
        {"actor neck { channels { a { numbDeltas 10\ndeltas { d 10 0 0 0 } } } }",
         2, "vertex 10 is outside 0..9 (numbDeltas 10)"},
        {"{ channels { a {\nindexes 1\n} } }", 2, "indexes 1, but 0 d lines follow"},
        {"{ channels { a {\nnumbDeltas 3502\ndeltas {\nd 0 0 0 0\nd 123456789012345678901234567890 0 0 0 } } } }",
         5, "vertex 123456789012345678901234567890 is outside 0..3501 (numbDeltas 3502)"},
        {"{ channels { a {\nindexes 2\nnumbDeltas 3\ndeltas { d 3 0 0 0 } } } }",
         2, "indexes 2, but 1 d lines follow"},
        {"{ channels { a {\nnumbDeltas 3\ndeltas { d 3 0 0 0 } }\nindexes 2\n } }",
         3, "vertex 3 is outside 0..2 (numbDeltas 3)"},
        {"{ channels { a {\nnumbDeltas 3\ndeltas {\nd 1 0 0 0\nd 2 0 0 0\nd 7 0 0 0\nd 1 0 0 0\n} } } }\n",
         6, "vertex 7 is outside 0..2 (numbDeltas 3)"},
        {"{ channels { a {\nnumbDeltas 9999999999\ndeltas {\n\nd 1 0 0 0\nd -4294967296 0 0 0\n} } } }\n",
         6, "vertex -4294967296 is below 0"},
    };
    for (const Alone& c : alone) {
        SCOPED_TRACE(c.text);
        resetsaid();
        Morphs f;
        f.text = c.text;
        EXPECT_EQ(parsemorphs(f, said), 0);
        ASSERT_EQ(told().size(), 1u);
        EXPECT_EQ(told()[0].line, c.line);
        EXPECT_EQ(told()[0].why, c.why);
    }
}

// A plain file read in place reads as its copy does, its text the file's
// bytes; a file that ends on a page's end in the middle of a d line is read
// to its last byte and no further; a big one, loaded in pieces, whole.
TEST_F(Morph, ReadInPlaceAsCopied) {
    std::string text = slurp(data / "business.cr2");
    size_t cut = text.rfind("d ", 8192) + 8;
    std::string big = text;
    for (int i = 0; big.size() < (size_t(9) << 20) + 12345; i++) big += "# " + std::to_string(i) + "\n";
    std::vector<fs::path> files{scratch("page.cr2", text.substr(0, 8192)),
                                scratch("lastd.cr2", text.substr(0, cut) + std::string(8192 - cut - 1, ' ') + "d"),
                                scratch("big.cr2", big)};
    for (const auto& e : fs::directory_iterator(data / "broken")) files.push_back(e.path());
    for (const char* n : {"business.cr2", "nude.cr2", "gzip9.crz"}) files.push_back(data / n);
    for (const fs::path& p : files) {
        SCOPED_TRACE(p.string());
        Morphs a, b;
        resetsaid();
        int ra = readmorphs(a, p.string().c_str(), said);
        Failures toldcopied = told();
        resetsaid();
        int rb = readmorphsinplace(b, p.string().c_str(), said);
        EXPECT_EQ(ra, rb);
        ASSERT_EQ(told().size(), toldcopied.size());
        for (size_t i = 0; i < told().size(); i++) {
            EXPECT_EQ(told()[i].line, toldcopied[i].line);
            EXPECT_EQ(told()[i].why, toldcopied[i].why);
        }
        // note: no diff of texts of megabytes
        EXPECT_TRUE(a.view() == b.view());
        EXPECT_EQ(b.text.empty(), !b.compressed);
        EXPECT_EQ(a.channels.size(), b.channels.size());
        EXPECT_EQ(a.deltas.size(), b.deltas.size());
    }
}

TEST_F(Morph, EveryCutOfTheFileReadsOrSaysWhy) {
    std::string text = slurp(data / "business.cr2");
    for (size_t n = 0; n <= text.size(); n++) {
        resetsaid();
        Morphs f;
        f.text = text.substr(0, n);
        int ok = parsemorphs(f, said);
        ASSERT_EQ(told().size(), ok ? 0u : 1u) << n;
        if (ok) {
            std::string out;
            MorphCounts c;
            ASSERT_EQ(renumbermorphs(f, b2n, out, c, said), 1);
            ASSERT_EQ(out.size(), f.text.size());
        }
    }
}

// What parsemorphs found, as text: every channel's and d line's fields, the
// fault told, and the verdict.
std::string parsed(const std::string& text, size_t block) {
    Morphs f;
    f.text = text;
    Failures said;
    int ok = parsemorphs(f, block, said);
    std::ostringstream s;
    s << ok << " actors " << f.actors << " pmdref " << f.pmdrefat << "-" << f.pmdrefend << "\n";
    for (const Failure& b : said) s << "fault " << failurecaption(b) << " | " << failuretext(b) << "\n";
    if (!ok) return s.str();
    for (const Channel& c : f.channels)
        s << "channel " << c.line << " " << c.nameat << "+" << c.namelen << " " << c.actorat << "+" << c.actorlen << " "
          << c.head << " " << c.numbdeltas << " " << c.indexes << "@" << c.indexesline << " " << c.ndeltas << " "
          << c.binary << " " << c.uuidat << "+" << c.uuidlen << "\n";
    for (const Delta& d : f.deltas) {
        DWords w = dlinewords(f.view(), d);
        s << "d " << d.at << " " << w.num << " " << w.numend << " " << w.end << " " << d.v << " " << d.channel << " "
          << d.rec() << "\n";
    }
    return s.str();
}

// Parsed in blocks of any size, down to a line or less each, a file gives
// what it gives in one block: the same records, and the same first fault
// in file order, whatever line ends it has.
TEST_F(Morph, BlocksOfAnySizeParseAlike) {
    std::vector<std::string> texts = {slurp(data / "business.cr2"), slurp(data / "forms-nude.cr2")};
    for (const auto& e : fs::directory_iterator(data / "broken")) texts.push_back(slurp(e.path()));
    const char* made[] = {
        // a byte order mark before a d line, d lines outside deltas blocks,
        // two d lines on one line, a vertex past 32 bits, blank lines
        "\xEF\xBB\xBF" "d 1 0 0 0\n{ actor head:1 { channels { m {\nnumbDeltas 3502\nindexes 4\ndeltas {\n"
        "d 1 0 0 0 { } d 2 0 0 0\n\n d 3 +1.5 -2e3 .5 \nd 0004 1 1 1\n} }\nother { d 1 2 3 4\nd 5 6 7 8 } } } }\n",
        "{ channels { a {\nnumbDeltas 9999999999\ndeltas {\nd 1 0 0 0\nd 4294967296 0 0 0\n} } } }\n",
        "{ channels { a {\nnumbDeltas 3\ndeltas {\nd 1 0 0 0\nd 2 0 0 0\nd 7 0 0 0\nd 1 0 0 0\n} } } }\n",
        "{ channels { a {\ndeltas {\nd 1 0 0 0\nd 2 0 0\nd 3 0 0 0\n",
        // a d first and last in the text, words that hold a d, d lines of
        // long numbers across the counters' 16-byte steps
        "d\n{ other { dd d1 1d d\td }\nchannels { a {\ndeltas {\nd 123456789 0.000001234567 -12345678.5 1e-7\n"
        "d\t2 -0 +0. 0\n} } } }\nd",
        // lines near a d line's form, each with more text after it than a
        // quick reader takes in at once
        "{ channels { a {\ndeltas {\nd 1 1-2 0 0\nd 1 1.2.3 0 0\nd 1 -. 0 0\nd 1 0 0 1e5\nd 1.0 0 0 0\n"
        "d +12345678 0 0 0\nd -3 0 0 0\nd 1 0 0 0 0\nd 1 0 0\nd 1 .5 5. -.5\nd 1 0 0 \xC2\xA0\nd 1 0 0 0x1\n"
        "dd 1 0 0 0\n d\t\t00000000000000000000001 +000.000 -0.0000000000000000000000001 \t \n"
        "d 1 0 0 0                                                                 \n"
        "d 1 0 0 0                                                            x\n"
        "d 1 0 0 0                                                     \n"
        "} } } }\n# ------------------------------------------------------------------------\n",
    };
    texts.insert(texts.end(), std::begin(made), std::end(made));
    for (const std::string& t : texts)
        for (const char* eol : {"\n", "\r\n", "\r"}) {
            std::string text = witheol(t, eol);
            std::string whole = parsed(text, 0);
            for (size_t block : {1, 2, 5, 16, 61, 400}) {
                SCOPED_TRACE(text.substr(0, 60) + "... in blocks of " + std::to_string(block));
                ASSERT_EQ(parsed(text, block), whole);
            }
        }
}

// Lines that only start like d lines reserve no more records than the text
// can hold d lines, one in ten bytes (a compressed file of 15 KB holds 5
// million of them).
TEST_F(Morph, ReservesNoMoreThanTheTextHolds) {
    Morphs f;
    for (int i = 0; i < 100000; i++) f.text += "d \n";
    EXPECT_EQ(parsemorphs(f, said), 1);
    EXPECT_LE(f.deltas.capacity(), f.text.size() / 10 + 1);
}

TEST_F(Morph, UnreadableFiles) {
    Morphs f;
    fs::path missing = folder() / "missing.cr2";
    EXPECT_EQ(readmorphs(f, missing.string().c_str(), said), 0);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].why, "I can't open this file");
    EXPECT_EQ(told()[0].file, missing.string());
}

TEST_F(Morph, CompressedFilesComeBackCompressedAlike) {
    std::string business = slurp(data / "business.cr2"), nude = slurp(data / "nude.cr2");
    std::string gz = foreigngzip(business, 9, "business.cr2");
    Morphs f;
    ASSERT_EQ(readmorphs(f, scratch("b.crz", gz).string().c_str(), said), 1);
    EXPECT_TRUE(f.compressed);
    EXPECT_EQ(f.text, business);
    EXPECT_EQ(f.gz.mtime, 1234567890u);
    EXPECT_EQ(f.gz.os, 3);
    EXPECT_TRUE(f.gz.hasname);
    EXPECT_EQ(f.gz.name, "business.cr2");
    EXPECT_FALSE(f.gz.hascomment);

    // Renumbered, packed, read again: the Nude text, the same header.
    std::string packed;
    MorphCounts c;
    ASSERT_EQ(renumbermorphs(f, b2n, packed, c, said), 1);
    ASSERT_EQ(packmorphs(f, c, packed, said), 1);
    ASSERT_TRUE(isgzip(packed));
    Morphs g;
    ASSERT_EQ(readmorphs(g, scratch("n.crz", packed).string().c_str(), said), 1);
    EXPECT_EQ(g.text, nude);
    EXPECT_EQ(g.gz.mtime, 1234567890u);
    EXPECT_EQ(g.gz.name, "business.cr2");
    // And back: the same bytes as packing the Business text.
    std::string back, backpacked, direct = business;
    ASSERT_EQ(renumbermorphs(g, n2b, back, c, said), 1);
    backpacked = back;
    ASSERT_EQ(packmorphs(g, c, backpacked, said), 1);
    ASSERT_EQ(packmorphs(f, MorphCounts{}, direct, said), 1);
    EXPECT_EQ(back, business);
    EXPECT_EQ(backpacked, direct);

    // Plain files stay plain.
    Morphs p;
    ASSERT_EQ(readmorphs(p, (data / "business.cr2").string().c_str(), said), 1);
    EXPECT_FALSE(p.compressed);
    packed = business;
    ASSERT_EQ(packmorphs(p, MorphCounts{}, packed, said), 1);
    EXPECT_EQ(packed, business);
    EXPECT_TRUE(told().empty());
}

// Every field of a gzip header.
std::string fields(const GzipHeader& h) {
    std::ostringstream s;
    s << "time " << h.mtime << ", os " << h.os << ", xfl " << h.xfl << (h.text ? ", text" : "")
      << (h.hascrc ? ", crc" : "");
    if (h.hasname) s << ", name " << h.name;
    if (h.hascomment) s << ", comment " << h.comment;
    if (h.hasextra) {
        s << ", extra" << std::hex;
        for (unsigned char c : h.extra) s << " " << unsigned(c);
    }
    return s.str();
}

// Compressed files of other makers: in their own order (and whenever the
// text does not change) written as read; converted there and back, the same
// text under the same header.
TEST_F(Morph, CompressedFilesOfOtherMakers) {
    const std::string business = slurp(data / "business.cr2"), nude = slurp(data / "nude.cr2");
    struct Case {
        const char* file;
        const std::string& text;
        const char* header;
    } cases[] = {
        // GNU gzip -9
        {"gzip9.crz", business, "time 1714564800, os 3, xfl 2, name business.cr2"},
        // zlib at level 1 with every flag: FTEXT, a header CRC, an extra
        // field, a comment and a name longer than 1023 bytes
        {"header.crz", business, nullptr},  // below
        // gzip, then zero bytes to the end of a 512-byte block
        {"padded.crz", nude, "time 1714564800, os 3, xfl 0, name nude.cr2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        resetsaid();
        const std::string bytes = slurp(data / c.file);
        Morphs f;
        ASSERT_EQ(readmorphs(f, (data / c.file).string().c_str(), said), 1);
        EXPECT_EQ(f.text, c.text);
        if (c.header) {
            EXPECT_EQ(fields(f.gz), c.header);
        }
        MorphCounts k;
        std::string own;
        ASSERT_EQ(renumbermorphs(f, nullptr, own, k, said), 1);
        ASSERT_EQ(packmorphs(f, k, own, said), 1);
        EXPECT_EQ(own, bytes);

        const bool b = &c.text == &business;
        std::string there;
        ASSERT_EQ(renumbermorphs(f, b ? b2n : n2b, there, k, said), 1);
        ASSERT_EQ(packmorphs(f, k, there, said), 1);
        Morphs g;
        ASSERT_EQ(readmorphs(g, scratch("there.crz", there).string().c_str(), said), 1);
        EXPECT_EQ(g.text, b ? nude : business);
        EXPECT_EQ(fields(g.gz), fields(f.gz));
        std::string back;
        ASSERT_EQ(renumbermorphs(g, b ? n2b : b2n, back, k, said), 1);
        EXPECT_EQ(back, c.text);
        EXPECT_TRUE(told().empty());
    }
    Morphs h;
    ASSERT_EQ(readmorphs(h, (data / "header.crz").string().c_str(), said), 1);
    std::string name;
    while (name.size() < 1100) name += "a-name-longer-than-1023-bytes-";
    name.resize(1100);
    EXPECT_EQ(fields(h.gz), "time 1714564800, os 11, xfl 4, text, crc, name " + name +
                                ", comment a comment in the header, extra 5a 42 4 0 1 2 3 0");
}

TEST_F(Morph, DamagedCompressedFiles) {
    std::string text = slurp(data / "business.cr2");
    std::string gz = foreigngzip(text, 6, "b");
    // Two members read as one text.
    Morphs f;
    ASSERT_EQ(readmorphs(f, scratch("two.crz", gz + foreigngzip("{}\n", 1, "c")).string().c_str(), said), 1);
    EXPECT_EQ(f.text, text + "{}\n");
    EXPECT_EQ(f.gz.name, "b");

    std::string flipped = gz;
    flipped[gz.size() / 2] ^= 0x55;
    // zero bytes end a stream only at its end, as gzip has it
    for (const std::string& bytes : {gz + "rubbish", flipped, gz.substr(0, gz.size() - 1),
                                     gz + std::string(4, '\0') + gz, gz + std::string(4, '\0') + "x"}) {
        SCOPED_TRACE(bytes.size());
        resetsaid();
        fs::path p = scratch("bad.crz", bytes);
        EXPECT_EQ(readmorphs(f, p.string().c_str(), said), 0);
        ASSERT_EQ(told().size(), 1u);
        EXPECT_EQ(told()[0].why, "this compressed file is damaged");
        EXPECT_EQ(told()[0].file, p.string());
    }
    std::string out;
    GzipHeader h;
    for (size_t n = 2; n < gz.size(); n++) ASSERT_EQ(gunzip(gz.substr(0, n), out, h, 1 << 20), gzDamaged) << n;

    // A stream that unpacks past the limit stops there.
    std::string zeros = foreigngzip(std::string(1 << 20, '\0'), 9, "z");
    EXPECT_EQ(gunzip(zeros, out, h, (1 << 20) - 1), gzTooLarge);
    EXPECT_EQ(gunzip(zeros, out, h, 1 << 20), gzOK);
}

// A character of n head morphs each moving every vertex, in the Business
// order: several of the pieces a converted text is written in.
std::string character(int n) {
    std::string s = "{\nversion\n\t{\n\tnumber 4.01\n\t}\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
    for (int m = 0; m < n; m++) {
        s += "\t\ttargetGeom M" + std::to_string(m) +
             "\n\t\t\t{\n\t\t\tindexes 3502\n\t\t\tnumbDeltas 3502\n\t\t\tdeltas\n\t\t\t\t{\n";
        for (int v = 0; v < HEADSIZE; v++)
            s += "\t\t\t\td " + std::to_string(v) + " 0.00" + std::to_string(v) + " " + std::to_string(m) + " 0\n";
        s += "\t\t\t\t}\n\t\t\t}\n";
    }
    return s + "\t\t}\n\t}\n}\n";
}

// A file whose d lines would take more records than RecordLimit is refused
// before they are reserved, compressed or plain: a small compressed file
// can unpack to a GiB of d lines.
TEST_F(Morph, RecordsPastTheLimitAreRefused) {
    const int morphs = 20;
    std::string text = character(morphs), gz = foreigngzip(text, 9, "many.cr2");
    // a slot more, see parsemorphs; each slot a record and its packed values
    const uint64_t records = (uint64_t(morphs) * HEADSIZE + 1) * (sizeof(Delta) + sizeof(dline::Packed));
    ASSERT_LT(gz.size() * 3, records);
    fs::path crz = scratch("many.crz", gz);
    struct {
        const char* what;
        bool packed;
        uint64_t limit;
        int result;
    } rows[] = {
        {"compressed, within the limit", true, records, 1},
        {"compressed, a byte past it", true, records - 1, 0},
        {"plain, within the limit", false, records, 1},
        {"plain, a byte past it", false, records - 1, 0},
    };
    uint64_t was = RecordLimit;
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        resetsaid();
        Morphs f;
        RecordLimit = r.limit;
        int got;
        if (r.packed) {
            got = readmorphs(f, crz.string().c_str(), said);
        } else {
            f.text = text;
            got = parsemorphs(f, said);
        }
        RecordLimit = was;
        EXPECT_EQ(got, r.result);
        if (r.result) {
            EXPECT_TRUE(told().empty());
            EXPECT_EQ(f.deltas.size(), size_t(morphs) * HEADSIZE);
            continue;
        }
        ASSERT_EQ(told().size(), 1u);
        EXPECT_TRUE(told()[0].memory());
        EXPECT_EQ(told()[0].why, "morphs");
        EXPECT_EQ(f.deltas.capacity(), 0u);
    }
}

#ifdef __linux__
// Held to one processor, a process reads as many threads as that, and reads,
// tells and renumbers a character of many blocks as it does on every one.
TEST_F(Morph, OneProcessorReadsAsEvery) {
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &all)) cpu++;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    Morphs f[2];
    std::vector<MorphOrder> orders[2];
    std::string out[2];
    MorphCounts c;
    for (int k = 0; k < 2; k++) {
        // note: the threads started now take this thread's processors
        ASSERT_EQ(sched_setaffinity(0, sizeof(cpu_set_t), k ? &one : &all), 0);
        EXPECT_EQ(plat::Cores(), k ? 1u : unsigned(CPU_COUNT(&all)));
        f[k].text = character(12);  // some 1.6 MB: blocks of 1 MB, two of them
        EXPECT_EQ(parsemorphs(f[k], said), 1);
        orders[k] = tellall(builtin(), f[k]);
        EXPECT_EQ(renumbermorphs(f[k], std::vector<const int16_t*>(f[k].channels.size(), b2n), out[k], c, said), 1);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    ASSERT_EQ(f[0].deltas.size(), f[1].deltas.size());
    EXPECT_EQ(f[0].deltas.size(), size_t(12 * HEADSIZE));
    for (size_t i = 0; i < f[0].deltas.size(); i++) {
        const Delta &a = f[0].deltas[i], &b = f[1].deltas[i];
        ASSERT_TRUE(a.at == b.at && a.channel == b.channel && a.v == b.v) << i;
    }
    ASSERT_EQ(orders[0].size(), 12u);
    ASSERT_EQ(orders[1].size(), 12u);
    for (size_t m = 0; m < 12; m++) {
        EXPECT_EQ(orders[0][m].order, orders[1][m].order);
        EXPECT_EQ(orders[0][m].rough[0], orders[1][m].rough[0]);
        EXPECT_EQ(orders[0][m].rough[1], orders[1][m].rough[1]);
    }
    EXPECT_TRUE(out[0] == out[1]);
    EXPECT_TRUE(told().empty());
}
#endif

// The text renumbered a piece at a time is the text renumbered whole; a
// piece refused stops it, with nothing said.
TEST_F(Morph, RenumberedInPiecesAsWhole) {
    Morphs f;
    f.text = character(8);
    ASSERT_EQ(parsemorphs(f, said), 1);
    std::vector<const int16_t*> tables(f.channels.size(), b2n);
    std::string whole;
    MorphCounts cw, cp;
    ASSERT_EQ(renumbermorphs(f, tables, whole, cw, said), 1);
    std::vector<std::string> pieces;
    TextPut keep = [&](const char* p, size_t n) { return pieces.emplace_back(p, n), true; };
    ASSERT_EQ(renumbermorphs(f, tables, keep, cp, said), 1);
    EXPECT_GT(pieces.size(), 2u);
    std::string joined;
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined, whole);
    EXPECT_EQ(cp.renumbered, 8);
    EXPECT_FALSE(cp.same);
    // nothing renumbered: the text as it was, told the same
    pieces.clear();
    ASSERT_EQ(renumbermorphs(f, std::vector<const int16_t*>(f.channels.size(), nullptr), keep, cp, said), 1);
    EXPECT_TRUE(cp.same);
    joined.clear();
    for (const std::string& p : pieces) joined += p;
    EXPECT_EQ(joined, f.text);

    int calls = 0;
    TextPut refuse = [&](const char*, size_t) { return ++calls < 2; };
    EXPECT_EQ(renumbermorphs(f, tables, refuse, cp, said), -1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(told().empty());
}

// A channel whose d lines are not all together (as no file read makes them)
// is still renumbered among its own lines: there and back gives the text.
TEST_F(Morph, ChannelsInterleavedRenumberAlone) {
    std::string business = slurp(data / "business.cr2");
    // Smile's lines 3 to 11 given to Frown, Frown's three to Smile: each
    // channel's lines still in increasing vertex order
    auto split = [](Morphs& f) {
        ASSERT_GE(f.deltas.size(), 15u);
        int32_t smile = f.deltas[0].channel, frown = f.deltas[12].channel;
        ASSERT_NE(smile, frown);
        for (size_t i = 3; i < 15; i++) f.deltas[i].channel = i < 12 ? frown : smile;
    };
    Morphs f, g;
    f.text = business;
    ASSERT_EQ(parsemorphs(f, said), 1);
    split(f);
    std::string there, back;
    MorphCounts c;
    ASSERT_EQ(renumbermorphs(f, b2n, there, c, said), 1);
    EXPECT_NE(there, business);
    g.text = there;
    ASSERT_EQ(parsemorphs(g, said), 1);
    split(g);
    ASSERT_EQ(renumbermorphs(g, n2b, back, c, said), 1);
    EXPECT_EQ(back, business);
}

// Written a piece at a time, plain or compressed, the bytes are those of
// the text renumbered and packed whole, for every way in and out; the same
// text compressed keeps the file's own bytes.
TEST_F(Morph, WrittenInPiecesAsPackedWhole) {
    std::string text = character(4);
    struct {
        const char* in;
        int level;  // of the file read; 0 plain
        const char* out;
        bool renumber;
    } rows[] = {
        {"p.cr2", 0, "o.cr2", true},  {"p.cr2", 0, "o.crz", true},  {"p.cr2", 0, "o.txt", true},
        {"z.crz", 9, "o.crz", true},  {"z.crz", 9, "o.cr2", true},  {"z.crz", 9, "o.txt", true},
        {"y.crz", 1, "o.pzz", true},  {"x.crz", 6, "o.crz", false}, {"x.crz", 6, "o.txt", false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(std::string(r.in) + " -> " + r.out);
        std::string bytes = r.level ? foreigngzip(text, r.level, "m.cr2") : text;
        fs::path in = scratch(r.in, bytes), out = folder() / r.out;
        Morphs f;
        ASSERT_EQ(readmorphsinplace(f, in.string().c_str(), said), 1);
        std::vector<const int16_t*> tables(f.channels.size(), r.renumber ? b2n : nullptr);
        std::string want;
        MorphCounts c;
        ASSERT_EQ(renumbermorphs(f, tables, want, c, said), 1);
        ASSERT_EQ(packmorphsfor(f, c, out.string().c_str(), want, said), 1);
        EXPECT_EQ(writemorphs(f, tables, out.string().c_str(), "", "", c, said), morphsWritten);
        EXPECT_EQ(c.same, !r.renumber);
        EXPECT_EQ(slurp(out), want);
        if (!r.renumber && r.level) {
            EXPECT_EQ(slurp(out), bytes);
        }
        fs::remove(out);
    }
    EXPECT_TRUE(told().empty());
}

// A compressed file written as read, its bytes come again from the file once
// unpacked: a file changed since, in place or replaced, is refused, never
// written as what was checked, and the output is not blamed.
TEST_F(Morph, PackedBytesChangedAfterReadingAreNotWritten) {
    const std::string text = character(4), bytes = foreigngzip(text, 6, "m.cr2");
    struct {
        const char* what;
        void (*change)(const fs::path&, size_t);
        bool written;
    } rows[] = {
        {"unchanged", [](const fs::path&, size_t) {}, true},
        {"a byte changed in place", [](const fs::path& p, size_t n) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekg(std::streamoff(n / 2));
             char c = char(f.get());
             f.seekp(std::streamoff(n / 2));
             f.put(char(c ^ 0x20));
         }, false},
        {"cut short", [](const fs::path& p, size_t n) { fs::resize_file(p, n / 2); }, false},
        {"grown", [](const fs::path& p, size_t) { std::ofstream(p, std::ios::app | std::ios::binary) << "more"; }, false},
        {"replaced by another file", [](const fs::path& p, size_t) {
             std::string again = foreigngzip(character(4) + "\n", 6, "m.cr2");
             std::ofstream(p.string() + ".new", std::ios::binary) << again;
             fs::rename(p.string() + ".new", p);
         }, false},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        resetsaid();
        fs::path in = scratch("z.crz", bytes), out = folder() / "o.crz";
        Morphs f;
        ASSERT_EQ(readmorphsinplace(f, in.string().c_str(), said), 1);
        ASSERT_FALSE(f.packedfile.empty());  // its bytes let go, to come again from the file
        r.change(in, bytes.size());
        std::vector<const int16_t*> tables(f.channels.size(), nullptr);
        MorphCounts c;
        MorphsWritten w = writemorphs(f, tables, out.string().c_str(), "", "", c, said);
        EXPECT_TRUE(c.same);
        if (r.written) {
            EXPECT_EQ(w, morphsWritten);
            EXPECT_EQ(slurp(out), bytes);
            EXPECT_TRUE(told().empty());
        } else {
            EXPECT_EQ(w, morphsNotMade);
            EXPECT_FALSE(fs::exists(out));
            ASSERT_EQ(told().size(), 1u);
            EXPECT_EQ(told()[0].why, CHANGED);
            EXPECT_EQ(told()[0].file, in.string());
        }
        fs::remove(out);
    }
}

}  // namespace
