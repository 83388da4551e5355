// Head morphs kept in binary morph files: found by the path the text gives,
// told and renumbered as inline ones are, written back with every other
// byte as it was; a binary morph file alone; and what is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "head/head.h"
#include "morphs/morphs.h"
#include "head/tests/headfixture.h"
#include "morphs/tests/told.h"
#include "morphs/order.h"
#include "morphs/pmd.h"
#include "morphs/tests/pmdfixture.h"
#include "morphs/tests/posergen.h"
#include "morphs/write.h"
#include "platform/recording/recording.h"

namespace fs = std::filesystem;

using headfix::builtin;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string witheol(const std::string& text, const char* eol) {
    std::string s;
    for (char c : text) c == '\n' ? s += eol : s += c;
    return s;
}

const std::string business = slurp(fs::path(SAMPLES_DIR) / "business-morphs.cr2");
const std::string nude = slurp(fs::path(SAMPLES_DIR) / "nude-morphs.cr2");

// Where a case puts its files, and how the text names the binary one.
struct Layout {
    const char* what;
    const char* text;  // the character or pose file, under the test's folder
    const char* key;   // morphBinaryFile or injectPMDFileMorphs
    const char* ref;   // the path as the text gives it
    const char* pmd;   // where the binary file lies
    bool ids;
    const char* eol;
};

const Layout layouts[] = {
    {"Poser's form, found in a folder runtime (lower case), quoted, with identifiers",
     "runtime/libraries/pose/Poses/Bob.pz2", "injectPMDFileMorphs", "\":Runtime:libraries:character:Some Folder:Bob.pmd\"",
     "runtime/libraries/character/Some Folder/Bob.pmd", true, "\n"},
    {"a bare name beside it, no identifiers, CR LF", "x/Bob.cr2", "morphBinaryFile", "Bob.pmd", "x/Bob.pmd", false,
     "\r\n"},
    {"Poser's form with no Runtime folder above: beside it", "y/Bob.cr2", "morphBinaryFile",
     ":Runtime:libraries:character:Gone:Bob.pmd", "y/Bob.pmd", true, "\r\n"},
    {"another machine's full path, from its Runtime folder on", "Runtime/libraries/character/Bob.cr2",
     "morphBinaryFile", "\"C:\\Program Files\\Poser\\Runtime\\libraries\\character\\Other\\Bob.pmd\"",
     "Runtime/libraries/character/Other/Bob.pmd", false, "\n"},
};

class Pmd : public testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("zembrako-pmd-" + std::to_string(getpid()));
    void SetUp() override {
        resetsaid();
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // The files of layout L made from the inline text; the binary one is
    // left out when pmd is "-".
    std::string make(const Layout& L, const std::string& inl, const std::string& pmd = "") {
        put(L.text, witheol(pmdfix::text(inl, L.key, L.ref, L.ids), L.eol));
        if (pmd != "-") put(L.pmd, pmd.empty() ? pmdfix::pmd(pmdfix::targets(inl), L.ids) : pmd);
        return (dir / L.text).string();
    }
    // Reads file and expects one failure, whose reason is returned.
    std::string refused(const std::string& file) {
        resetsaid();
        Morphs f;
        EXPECT_EQ(readmorphs(f, file.c_str(), said), 0);
        EXPECT_EQ(told().size(), 1u);
        return told().empty() ? "" : told()[0].why;
    }
};

Morphs inlinemorphs(const std::string& text) {
    Morphs f;
    f.text = text;
    EXPECT_EQ(parsemorphs(f, said), 1);
    return f;
}

TEST_F(Pmd, HeadMorphsInABinaryFileAreWhatInlineOnesAre) {
    Morphs inl = inlinemorphs(business);
    std::vector<MorphOrder> want = tellall(builtin(), inl);
    ASSERT_EQ(want.size(), 2u);
    static XYZ a[HEADSIZE], b[HEADSIZE];
    for (const Layout& L : layouts) {
        SCOPED_TRACE(L.what);
        std::string file = make(L, business);
        resetsaid();
        Morphs f;
        ASSERT_EQ(readmorphs(f, file.c_str(), said), 1) << (told().empty() ? "" : told()[0].why);
        EXPECT_TRUE(told().empty());
        EXPECT_EQ(fs::path(f.pmdfile), dir / L.pmd);
        std::vector<MorphOrder> told = tellall(builtin(), f);
        ASSERT_EQ(told.size(), want.size());
        for (size_t i = 0; i < told.size(); i++) {
            EXPECT_EQ(morphname(f, told[i].channel), morphname(inl, want[i].channel));
            EXPECT_EQ(told[i].order, want[i].order);
            for (Order o : {Order::business, Order::nude}) {
                morphdeltas(f, told[i].channel, o, a);
                morphdeltas(inl, want[i].channel, o, b);
                for (int v = 0; v < HEADSIZE; v++) {
                    EXPECT_FLOAT_EQ(float(a[v].x), float(b[v].x));
                    EXPECT_FLOAT_EQ(float(a[v].z), float(b[v].z));
                }
            }
        }
        // The eye's binary morph is a channel, not a head morph.
        ASSERT_EQ(f.channels.size(), 3u);
        EXPECT_EQ(morphname(f, 2), "lEye:1 Blink");
        EXPECT_FALSE(headmorph(f.channels[2]));
    }
}

// Business to Nude gives what the Nude sample makes, the eye's target and
// every other byte as they were, the text naming the new file; and back.
TEST_F(Pmd, ConvertsThereAndBack) {
    for (const Layout& L : layouts) {
        SCOPED_TRACE(L.what);
        std::string file = make(L, business);
        const std::string* from[2] = {&business, &nude};
        for (int way = 0; way < 2; way++) {
            resetsaid();
            Morphs f;
            ASSERT_EQ(readmorphs(f, file.c_str(), said), 1);
            std::vector<const int16_t*> tables(f.channels.size(), way ? n2b : b2n);
            std::string out = (dir / "out" / (way ? "b.cr2" : "n.cr2")).string(), pmdout, ref, text, pmd;
            pmdfor(f, out.c_str(), pmdout, ref);
            EXPECT_EQ(fs::path(pmdout), dir / "out" / (way ? "b.pmd" : "n.pmd"));
            MorphCounts c;
            ASSERT_EQ(renumbermorphs(f, tables, text, c, said, &ref), 1);
            ASSERT_EQ(renumberbinary(f, tables, pmd, said), 1);
            EXPECT_EQ(c.renumbered, 2);
            EXPECT_EQ(c.left, 1);
            EXPECT_EQ(subdividedmorph(f, tables), -1);
            const std::string& to = *from[1 - way];
            EXPECT_EQ(text, witheol(pmdfix::text(to, L.key, ref, L.ids), L.eol));
            EXPECT_EQ(pmd, pmdfix::pmd(pmdfix::targets(to), L.ids));
            put("out/" + fs::path(out).filename().string(), text);
            put("out/" + fs::path(pmdout).filename().string(), pmd);
            file = out;
        }
        fs::remove_all(dir / "out");
    }
}

// A file and its binary morph file are written both or neither, the one
// that can't be written said; what is written is what renumbering makes.
TEST_F(Pmd, WritesThePairWholeOrNeither) {
    const Layout& L = layouts[1];
    std::string file = make(L, business);
    Morphs f;
    ASSERT_EQ(readmorphs(f, file.c_str(), said), 1);
    std::vector<const int16_t*> tables(f.channels.size(), b2n);
    fs::create_directories(dir / "w");
    struct {
        const char* out;
        const char* pmdout;
        MorphsWritten want;
    } rows[] = {
        {"w/n.cr2", "w/n.pmd", morphsWritten},
        {"w/x.cr2", "missing/x.pmd", morphsPmdFailed},
        {"missing/y.cr2", "w/y.pmd", morphsFailed},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.out);
        std::string out = (dir / r.out).string(), pmdout = (dir / r.pmdout).string(), ref = "n.pmd";
        MorphCounts c;
        Failures s;
        EXPECT_EQ(writemorphs(f, tables, out.c_str(), pmdout, ref, c, s), r.want);
        bool whole = r.want == morphsWritten;
        // the one that failed, and why
        if (whole) {
            EXPECT_TRUE(s.empty());
        } else {
            ASSERT_EQ(s.size(), 1u);
            EXPECT_EQ(s[0].file, r.want == morphsPmdFailed ? pmdout : out);
            EXPECT_EQ(s[0].why, CANTWRITE);
            EXPECT_EQ(s[0].sys, "no such folder");
        }
        EXPECT_EQ(fs::exists(out), whole);
        EXPECT_EQ(fs::exists(pmdout), whole);
        if (whole) {
            EXPECT_EQ(c.renumbered, 2);
            EXPECT_EQ(slurp(out), witheol(pmdfix::text(nude, L.key, ref, L.ids), L.eol));
            EXPECT_EQ(slurp(pmdout), pmdfix::pmd(pmdfix::targets(nude), L.ids));
        }
    }
}

// Where the new binary file is named: in Poser's form inside a Runtime
// folder, else by its full path; either way where Poser, resolving the name
// from the output, finds the file written.
TEST_F(Pmd, NamesTheNewBinaryFile) {
    struct Case {
        const char* ref;
        const char* out;
        const char* want;  // null: the full path
        PmdNamed how;
    } cases[] = {
        {"\":Runtime:libraries:character:Some Folder:Bob.pmd\"", "Runtime/libraries/character/New/Out.cr2",
         "\":Runtime:libraries:character:New:Out.pmd\"", pmdRuntime},
        {"Bob.pmd", "RUNTIME/libraries/Out.crz", ":Runtime:libraries:Out.pmd", pmdRuntime},
        {"\":Runtime:libraries:character:Some Folder:Bob.pmd\"", "elsewhere/Out.crz", nullptr, pmdFullPath},
        {":Runtime:libraries:character:Bob.pmd", "elsewhere/My Out.cr2", nullptr, pmdFullPath},
        {"Bob.pmd", "elsewhere/Out.cr2", nullptr, pmdFullPath},
        {"C:\\Poser\\Bob.pmd", "elsewhere/Out.cr2", nullptr, pmdFullPath},
#ifndef _WIN32
        // Poser's form splits at colons, so a folder named so would lead elsewhere
        {"Bob.pmd", "Runtime/libraries/a:b/Out.cr2", ":Runtime:libraries:a:b:Out.pmd", pmdUnfound},
#endif
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.out);
        fs::path out = (dir / k.out).make_preferred();
        fs::create_directories(out.parent_path());
        Morphs f = inlinemorphs(std::string("{\nmorphBinaryFile ") + k.ref + "  \n}\n");
        std::string pmdout, ref;
        EXPECT_EQ(pmdfor(f, out.string().c_str(), pmdout, ref), k.how);
        std::string full = fs::absolute(out).replace_extension(".pmd").string();
        if (full.find(' ') != std::string::npos || k.ref[0] == '"') full = '"' + full + '"';
        EXPECT_EQ(ref, k.want ? k.want : full);
        EXPECT_EQ(fs::path(pmdout), fs::path(out).replace_extension(".pmd"));
        if (k.how != pmdUnfound) {
            EXPECT_EQ(fs::weakly_canonical(poserplace(ref, out.string().c_str())),
                      fs::weakly_canonical(fs::absolute(pmdout)));
        }
    }
}

// Poser's own resolution, with no looking beside the file: a Runtime path
// only inside a Runtime folder.
TEST_F(Pmd, FindsFilesAsPoserDoes) {
    struct Case {
        const char* ref;
        const char* file;
        const char* want;  // under dir; "" for none
    } cases[] = {
        {"\":Runtime:libraries:pose:A B:x.pz2\"", "Runtime/libraries/pose/o.pz2", "Runtime/libraries/pose/A B/x.pz2"},
        {":runtime:Geometries:m.obj", "a/runtime/libraries/character/c.cr2", "a/runtime/Geometries/m.obj"},
        {":Runtime:libraries:x.pmd", "elsewhere/o.pz2", ""},
        {"x.pmd", "elsewhere/o.pz2", "elsewhere/x.pmd"},
        {"sub/x.pmd", "elsewhere/o.pz2", "elsewhere/sub/x.pmd"},
        {"\"\"", "elsewhere/o.pz2", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ref);
        std::string at = poserplace(k.ref, (dir / k.file).string().c_str());
        if (*k.want) EXPECT_EQ(fs::path(at), dir / k.want);
        else EXPECT_EQ(at, "");
    }
    std::string full = (dir / "z.pmd").string();
    EXPECT_EQ(fs::path(poserplace("\"" + full + "\"", "elsewhere/o.pz2")), fs::path(full));
}

// A channel takes its target by identifier where both have one, whatever
// the names say (a morph set whose channels share one internal name), else
// by actor and name; a channel that is no head morph and has no target of
// its own (a full-body morph master) is kept as it is.
TEST_F(Pmd, ChannelsFindTheirTargets) {
    using posergen::Chan;
    const auto bcheek = posergen::recs(business, "Cheek"), nbrow = posergen::recs(nude, "BrowUp");
    const std::vector<pmdfix::Target> targets = {{"Blink Left", "head", "u-2", 3502, bcheek},
                                                 {"Blink Right", "head", "u-1", 3502, nbrow},
                                                 pmdfix::eye()};
    const std::string top = "morphBinaryFile \":Runtime:libraries:character:M:Set.pmd\"\n";
    const Chan master{"BODY:1", "FBM Blink", "FBM Blink", "u-9", 0, true, {}};
    struct Case {
        const char* what;
        std::vector<Chan> chans;
        bool ids;  // the binary file's
        const char* why;  // "" when it reads: channel 0 is Blink Right's, 1 Blink Left's
    } cases[] = {
        {"one internal name, identifiers", {{"head:1", "MorphSet", "Blink Right", "u-1", 3502, true, {}},
                                           {"head:1", "MorphSet", "Blink Left", "u-2", 3502, true, {}}, master},
         true, ""},
        {"names of two words, no identifiers in the file", {{"head:1", "Blink Right", "", "u-7", 3502, true, {}},
                                                            {"head:1", "Blink Left", "", "", 3502, true, {}}},
         false, ""},
        {"identifiers that differ, names alike", {{"head:1", "Blink Right", "", "u-7", 3502, true, {}}}, true,
         "holds no target for the channel head:1 Blink Right"},
        {"a head morph without a target", {{"head:1", "Blink Up", "", "", 3502, true, {}}}, false,
         "holds no target for the channel head:1 Blink Up"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::create_directories(dir / "Runtime/libraries/character/M");
        put("Runtime/libraries/character/M/Set.cr2", posergen::file(k.chans, top));
        put("Runtime/libraries/character/M/Set.pmd", pmdfix::pmd(targets, k.ids));
        resetsaid();
        Morphs f;
        std::string file = (dir / "Runtime/libraries/character/M/Set.cr2").string();
        if (*k.why) {
            EXPECT_EQ(readmorphs(f, file.c_str(), said), 0);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].why.find(k.why), std::string::npos) << said[0].why;
            continue;
        }
        ASSERT_EQ(readmorphs(f, file.c_str(), said), 1) << failuretext(said[0]);
        EXPECT_EQ(f.channels[0].target, 1);
        EXPECT_EQ(f.channels[1].target, 0);
        std::vector<MorphOrder> told = tellall(builtin(), f);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].order, Order::nude);
        EXPECT_EQ(told[1].order, Order::business);
        if (k.chans.size() < 3) continue;
        // The master is left as it is, in the text and in the binary file.
        EXPECT_EQ(f.channels[2].target, -1);
        EXPECT_FALSE(headmorph(f.channels[2]));
        std::string out = (dir / "Runtime/libraries/character/M/Set-nude.cr2").string(), pmdout, ref, text, pmd;
        ASSERT_EQ(pmdfor(f, out.c_str(), pmdout, ref), pmdRuntime);
        std::vector<const int16_t*> tables = tablesall(f, told, Order::nude);
        MorphCounts c;
        ASSERT_EQ(renumbermorphs(f, tables, text, c, said, &ref), 1);
        ASSERT_EQ(renumberbinary(f, tables, pmd, said), 1);
        EXPECT_EQ(c.renumbered, 1);
        EXPECT_NE(text.find(posergen::channel(master)), std::string::npos);
        std::vector<pmdfix::Target> want = targets;
        want[0].recs = posergen::recs(nude, "Cheek");
        EXPECT_EQ(pmd, pmdfix::pmd(want, k.ids));
    }
}

TEST_F(Pmd, ABinaryFileAloneIsToldAndConverted) {
    std::string b = pmdfix::pmd(pmdfix::targets(business), true), n = pmdfix::pmd(pmdfix::targets(nude), true);
    put("Bob.pmd", b);
    Morphs f;
    ASSERT_EQ(readmorphs(f, (dir / "Bob.pmd").string().c_str(), said), 1);
    EXPECT_TRUE(f.pmdonly);
    ASSERT_EQ(f.channels.size(), 3u);
    EXPECT_EQ(morphname(f, 0), "head Cheek");
    EXPECT_EQ(morphname(f, 2), "lEye Blink");
    std::vector<MorphOrder> told = tellall(builtin(), f), want = tellall(builtin(), inlinemorphs(business));
    ASSERT_EQ(told.size(), 2u);
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(told[i].order, want[i].order);
    std::string out;
    ASSERT_EQ(renumberbinary(f, tablesall(f, told, Order::nude), out, said), 1);
    EXPECT_EQ(out, n);
}

// A pose that names a binary file but has no binary channel: its morphs are
// told and converted still, and the text names the new file.
TEST_F(Pmd, ABinaryFileNamedButNotClaimed) {
    put("p/Inject.pz2", "{\ninjectPMDFileMorphs Bob.pmd\nactor head:1\n\t{\n\t}\n}\n");
    put("p/Bob.pmd", pmdfix::pmd(pmdfix::targets(business), false));
    Morphs f;
    ASSERT_EQ(readmorphs(f, (dir / "p/Inject.pz2").string().c_str(), said), 1);
    ASSERT_EQ(f.channels.size(), 3u);
    std::vector<MorphOrder> told = tellall(builtin(), f);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(morphname(f, told[1].channel), "head BrowUp");
    EXPECT_EQ(told[1].order, Order::business);
    std::string pmdout, ref, text, pmd;
    pmdfor(f, (dir / "q/Out.pz2").string().c_str(), pmdout, ref);
    std::vector<const int16_t*> tables = tablesall(f, told, Order::nude);
    MorphCounts c;
    ASSERT_EQ(renumbermorphs(f, tables, text, c, said, &ref), 1);
    ASSERT_EQ(renumberbinary(f, tables, pmd, said), 1);
    EXPECT_EQ(text, "{\ninjectPMDFileMorphs " + (dir / "q" / "Out.pmd").string() + "\nactor head:1\n\t{\n\t}\n}\n");
    EXPECT_EQ(pmd, pmdfix::pmd(pmdfix::targets(nude), false));
    EXPECT_EQ(c.renumbered, 2);
}

// Subdivision deltas are refused by the morph they belong to.
TEST_F(Pmd, FindsSubdividedHeadMorphs) {
    struct Case {
        std::vector<std::string> named;
        bool ids;
        int32_t want;
    } cases[] = {{{"id-head-BrowUp"}, true, 1}, {{"id-lEye-Blink"}, true, -1}, {{"id-head-BrowUp"}, false, -1}};
    for (const Case& k : cases) {
        put("S.pmd", pmdfix::pmd(pmdfix::targets(business), k.ids, pmdfix::sdlevels(k.named)));
        Morphs f;
        ASSERT_EQ(readmorphs(f, (dir / "S.pmd").string().c_str(), said), 1);
        EXPECT_EQ(subdividedmorph(f, std::vector<const int16_t*>(f.channels.size(), b2n)), k.want);
        EXPECT_EQ(subdividedmorph(f, std::vector<const int16_t*>(f.channels.size(), nullptr)), -1);
    }
}

TEST_F(Pmd, RefusesAMissingDamagedOrShortBinaryFile) {
    const Layout& L = layouts[0];
    // note: as the program names them: the place under Runtime rebuilt from
    // its parts, the one beside the file after the file's own folder
    std::string where = (dir / L.pmd).make_preferred().string(),
                beside = (dir / "runtime/libraries/pose/Poses" / "Bob.pmd").string();
    std::vector<pmdfix::Target> t = pmdfix::targets(business);
    std::string whole = pmdfix::pmd(t, true);
    std::vector<pmdfix::Target> nobrow = t, otherid = t, bigeye = t;
    nobrow.erase(nobrow.begin() + 1);
    otherid[0].id = "id-somebody-else";
    bigeye[2].numb = 301;
    struct Case {
        std::string pmd, why;
    } cases[] = {
        {"-", "I can't find its binary morph file " + where + " or " + beside},
        {whole.substr(0, whole.size() - 5), "its binary morph file " + where +
                                                " is damaged: target 3 (Blink) ends past the end of the file"},
        {"Pmd model", "its binary morph file " + where + " is damaged: it does not begin \"PZMD\""},
        {pmdfix::pmd(nobrow, true), "its binary morph file " + where + " holds no target for the channel head:1 BrowUp"},
        {pmdfix::pmd(otherid, true), "its binary morph file " + where + " holds no target for the channel head:1 Cheek"},
        {pmdfix::pmd(bigeye, true), "its binary morph file " + where +
                                        " gives the channel lEye:1 Blink 301 vertexes, but numbDeltas says 300"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        fs::remove_all(dir);
        EXPECT_EQ(refused(make(L, business, k.pmd)), k.why);
    }
}

// Every cut of a file is refused with a reason, never read past its end.
TEST_F(Pmd, EveryTruncationIsRefused) {
    std::vector<pmdfix::Target> t = {pmdfix::Target{"Cheek", "head", "id-1", 3502, {{5, 1, 2, 3}, {3501, 4, 5, 6}}},
                                     pmdfix::eye()};
    std::string whole = pmdfix::pmd(t, true);
    for (size_t n = 0; n < whole.size(); n++) {
        ::Pmd p;
        p.bytes = whole.substr(0, n);
        std::string why;
        EXPECT_FALSE(parsepmd(p, why)) << n;
        EXPECT_FALSE(why.empty());
    }
    ::Pmd p;
    p.bytes = whole;
    std::string why;
    ASSERT_TRUE(parsepmd(p, why)) << why;
    EXPECT_EQ(p.deltas.size(), 5u);
    EXPECT_EQ(p.targets[1].id, "id-lEye-Blink");
    EXPECT_EQ(p.end, whole.size());

    // A vertex beyond the actor's count, and data running into another's.
    t[0].recs[1].v = 3502;
    p.bytes = pmdfix::pmd(t, false);
    EXPECT_FALSE(parsepmd(p, why));
    EXPECT_EQ(why, "target 1 (Cheek) moves vertex 3502, outside 0..3501");
    p.bytes = whole;
    // the eye's offset moved back onto the head's first record, whose vertex
    // number 5 then reads as a count that fits in the file
    size_t o = p.bytes.find("Blink") + 14;
    uint32_t w = 0;
    for (int i = 0; i < 4; i++) w = w << 8 | static_cast<unsigned char>(p.bytes[o + size_t(i)]);
    w -= 32;
    for (int i = 0; i < 4; i++) p.bytes[o + size_t(i)] = char(w >> (24 - 8 * i));
    EXPECT_FALSE(parsepmd(p, why));
    EXPECT_EQ(why, "the data of target 1 and target 2 overlap");
}

// The fuzz target starts from these; they are the generator's.
TEST_F(Pmd, FuzzSeedsAreTheGeneratorsOwn) {
    for (const auto& [name, bytes] : pmdfix::seeds()) {
        EXPECT_EQ(slurp(fs::path(DATA_DIR) / name), bytes) << name;
        ::Pmd p;
        p.bytes = bytes;
        std::string why;
        EXPECT_TRUE(parsepmd(p, why)) << why;
    }
}

}  // namespace
