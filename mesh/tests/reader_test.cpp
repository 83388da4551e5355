// The OBJ reader: what each kind of line makes of the mesh, the bad-line
// messages, line ends, long lines, names and numbers.
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/gzip.h"
#include "mesh/tests/meshtest.h"
#include "morphs/tests/foreigngzip.h"
#include "platform/files/files.h"

namespace {

// OBJ lines as the writer writes them, formatted by printf as an oracle.
std::string V(double x, double y, double z, const char* kw = "v") {
    char b[128];
    snprintf(b, sizeof b, "%s %6g %6g %6g\r\n", kw, x, y, z);
    return b;
}
std::string VT(double x, double y) {
    char b[128];
    snprintf(b, sizeof b, "vt %6g %6g\r\n", x, y);
    return b;
}
std::string L(const std::string& s) { return s + "\r\n"; }
const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
const std::string triout = V(0, 0, 0) + V(1, 0, 0) + V(0, 1, 0);
const std::string defaults = L("g default") + L("usemtl default");

struct Case {
    const char* what;
    std::string text;
    int result;
    long long line;       // the bad line's number; 0 when none
    std::string why;      // its fault
    std::string shown;    // its text as shown
    std::string out;      // the mesh as written afterwards
};

const std::vector<Case> cases = {
    {"empty file", "", 1, 0, "", "", ""},
    {"comments and blank lines", "# hello\n\n   \n\t\n", 1, 0, "", "", ""},
    {"vertex with two numbers", "v 1 2\n", 0, 1, "<3 args", "v 1 2", ""},
    {"keyword alone is passed over", "v\nvt\nf\n", 1, 0, "", "", ""},
    {"the common keywords with odd spacing", "v  1 2 3\nv\t0 1 0\nv 0 0 1 \nvt  0.5 0.5\nvn\t0 0 1\nf  1 2 3\n"
     "f 3 2 1  \nvx 1 2 3\nfo 1\nv \nvt \t\nf \n", 1, 0, "", "",
     V(1, 2, 3) + V(0, 1, 0) + V(0, 0, 1) + VT(0.5, 0.5) + V(0, 0, 1, "vn") + defaults + L("f 1 2 3") + L("f 3 2 1")},
    {"texture with one number", "vt 0.5\n", 0, 1, "<2 args", "vt 0.5", ""},
    {"normal with two numbers", "vn 0 1\n", 0, 1, "<3 args", "vn 0 1", ""},
    {"extra numbers ignored", "vt 0.5 0.25 0\nv 1 2 3 4\n", 1, 0, "", "", V(1, 2, 3) + VT(0.5, 0.25)},
    {"face before its vertexes", "f 1 2 3\n", 0, 1, "no such vertex", "f 1 2 3", defaults + "f\r\n"},
    {"corner zero", tri + "f 0 1 2\n", 0, 4, "no such vertex", "f 0 1 2", triout + defaults + L("f")},
    {"negative corners count back", tri + "f -1 -2 -3\n", 1, 0, "", "", triout + defaults + L("f 3 2 1")},
    {"texture out of range becomes 1", tri + "vt 0 0\nvt 1 1\nf 1/5 2/5 3/-9\n", 1, 0, "", "",
     triout + VT(0, 0) + VT(1, 1) + defaults + L("f 1/1 2/1 3/1")},
    {"texture fallback without any vt", tri + "f 1/5 2/5 3/5\n", 1, 0, "", "", triout + defaults + L("f 1 2 3")},
    {"texture fallback to a later vt", tri + "f 1/2 2/2 3/2\nvt 0.5 0.5\n", 1, 0, "", "",
     triout + VT(0.5, 0.5) + defaults + L("f 1/1 2/1 3/1")},
    {"normal out of range", tri + "vn 0 0 1\nvn 0 1 0\nf 1//3 2//3 3//3\n", 0, 6, "no such normal",
     "f 1//3 2//3 3//3", triout + V(0, 0, 1, "vn") + V(0, 1, 0, "vn") + defaults + L("f")},
    {"normal counting back to nothing", tri + "vn 0 0 1\nvn 0 1 0\nf 1//-3 2//-2 3//-1\n", 1, 0, "", "",
     triout + V(0, 0, 1, "vn") + V(0, 1, 0, "vn") + defaults + L("f 1 2//1 3//2")},
    {"comment after a face", tri + "f 1 2 3 # note\n", 0, 4, "no such vertex", "f 1 2 3 # note",
     triout + defaults + L("f 1 2 3")},
    {"numbers behind the third are ignored", tri + tri + "v 0 0 1\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nf 7/2/3/9 1 2\n", 1,
     0, "", "", triout + triout + V(0, 0, 1) + VT(0, 0) + VT(1, 0) + V(0, 0, 1, "vn") + V(0, 1, 0, "vn") + V(1, 0, 0, "vn") +
     defaults + L("f 7/2/3 1 2")},
    {"corner forms", tri + "vt 0 0\nvn 0 0 1\nf 1/1 2//1 3/1/1\nf 1/ 2// 3\n", 1, 0, "", "",
     triout + VT(0, 0) + V(0, 0, 1, "vn") + defaults + L("f 1/1 2//1 3/1/1") + L("f 1 2 3")},
    {"corner numbers of seven, eight and more digits", tri + "f 0000001 +00000002 000000003/ -0000001//\n", 1, 0, "", "",
     triout + defaults + L("f 1 2 3 3")},
    {"huge corner numbers saturate", tri + "f 1 2 200000000000000000000000\n", 0, 4, "no such vertex",
     "f 1 2 200000000000000000000000", triout + defaults + L("f 1 2")},
    {"blank lines are not counted", "\n\n  \nv 1 2\n", 0, 1, "<3 args", "v 1 2", ""},
    {"separators become spaces in the box", "v\t1\f2\t\t\n", 0, 1, "<3 args", "v 1 2", ""},
    {"CR line ends", "v 0 0 0\rv 1 0 0\rv 0 1 0\r\rf 1 2 9\r", 0, 4, "no such vertex", "f 1 2 9",
     triout + defaults + L("f 1 2")},
    {"CR LF line ends", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\n\r\nf 1 2 9\r\n", 0, 4, "no such vertex",
     "f 1 2 9", triout + defaults + L("f 1 2")},
    {"last line without a line end", tri + "f 1 2 3", 1, 0, "", "", triout + defaults + L("f 1 2 3")},
    {"keywords in any case", "V 0 0 0\nV 1 0 0\nv 0 1 0\nVt 1 1\nUSEMTL skin\nG Head\nF 1 2 3\n", 1, 0, "", "",
     triout + VT(1, 1) + L("g Head") + L("usemtl skin") + L("f 1 2 3")},
    {"group names are exact", tri + "g head\nf 1 2 3\ng Head\nf 3 2 1\ng head\nf 2 3 1\n", 1, 0, "", "",
     triout + L("g head") + L("usemtl default") + L("f 1 2 3") + L("f 2 3 1") + L("g Head") + L("f 3 2 1")},
    {"a name runs to the last non-space", tri + "g head neck\nf 1 2 3\ng  two  spaces  \nf 1 2 3\ng tab\t\nf 1 2 3\n",
     1, 0, "", "",
     triout + L("g head neck") + L("usemtl default") + L("f 1 2 3") + L("g two  spaces") + L("f 1 2 3") +
         L("g tab ") + L("f 1 2 3")},
    {"defaults until named", tri + "f 1 2 3\nusemtl skin\nf 1 2 3\ng body\nf 3 2 1\n", 1, 0, "", "",
     triout + L("g default") + L("usemtl default") + L("f 1 2 3") + L("usemtl skin") + L("f 1 2 3") + L("g body") +
         L("f 3 2 1")},
    {"named before the first face: no defaults", tri + "g body\nusemtl skin\nf 1 2 3\n", 1, 0, "", "",
     triout + L("g body") + L("usemtl skin") + L("f 1 2 3")},
    {"the first mtllib stays", "mtllib first one.mtl\nmtllib second.mtl\n" + tri, 1, 0, "", "",
     L("mtllib first one.mtl") + triout},
    {"numbers as decimal text only", "v +1 2. .5\nv -.5 1e2 2.e1\nv 3.1+e2 1E-2 -0\nv a b c\nv inf nan 0x10\n"
     "v 1e39 -1e39 1e-50\nv 3E4570711268. 1e-99999999999 -1e+400\n", 1, 0, "", "",
     V(1, 2, 0.5) + V(-0.5, 100, 20) + V(3.1, 0.01, -0.0) + V(0, 0, 0) + V(0, 0, 0) + V(INFINITY, -INFINITY, 0) +
         V(INFINITY, 0, -INFINITY)},
};

class ReaderCase : public RecordingTest, public testing::WithParamInterface<Case> {};

// Each case reads alike however the file is split among workers, and alike
// compressed (as compressed geometry, .obz).
TEST_P(ReaderCase, Reads) {
    const Case& c = GetParam();
    fs::path dir = scratch();
    for (Split s : splits) {
        for (bool packed : {false, true}) {
            SCOPED_TRACE(str(s) + (packed ? ", compressed" : ""));
            SplitAs as(s);
            rec::reset();
            OwnedMesh m;
            if (packed) {
                std::string name = (dir / "in.obz").string();
                putfile(name, foreigngzip(c.text, 6, "in.obj"));
                EXPECT_EQ(readobj(m, name), c.result);
            } else {
                EXPECT_EQ(readtext(m, dir, c.text), c.result);
            }
            if (c.line == 0) {
                EXPECT_TRUE(told.empty()) << told[0].why;
            } else {
                ASSERT_EQ(told.size(), 1u);
                EXPECT_EQ(told[0].line, c.line);
                EXPECT_EQ(told[0].why, c.why);
                EXPECT_EQ(told[0].text, c.shown);
            }
            // Every array is trimmed to its count, whatever the result.
            EXPECT_EQ(m.np_, m.np);
            EXPECT_EQ(m.nq_, m.nq);
            EXPECT_EQ(m.nf_, m.nf);
            EXPECT_EQ(m.nt_, m.nt);
            EXPECT_EQ(m.nd_, m.nd);
            EXPECT_EQ(m.ng_, m.ng);
            EXPECT_EQ(m.nmat_, m.nmat);
            EXPECT_EQ(objtext(m, dir), c.out);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ReaderCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& i) {
                             std::string s = i.param.what;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return s;
                         });

struct ReaderTest : RecordingTest {};

void sixteenbitlimits();

TEST_F(ReaderTest, UnopenableFileGivesOneBox) {
    fs::path dir = scratch();
    std::string name = (dir / "missing.obj").string();
    OwnedMesh m;
    EXPECT_EQ(readobj(m, name), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].why, "I can't open this file");
    EXPECT_EQ(told[0].file, name);
    EXPECT_EQ(m.np + m.nf, 0);
}

// Compressed geometry: a stream that is damaged or unpacks past the limit
// is refused by name, and the unpacked text leaves no file behind.
TEST_F(ReaderTest, CompressedFilesUnpackWithinTheLimit) {
    fs::path dir = scratch();
    std::string text = tri + "f 1 2 3\n", gz = foreigngzip(text, 9, "t.obj");
    std::string base = "limit-" + std::to_string(getpid()) + ".obz";
    std::string name = (dir / base).string();
    auto leftover = [&] {
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("." + base, 0) == 0) return true;
        return false;
    };
    struct {
        std::string bytes;
        size_t limit;
        int result;
        const char* why;
    } rows[] = {
        {gz, text.size(), 1, ""},
        {gz, text.size() - 1, 0, "this compressed file is too large for me"},
        {gz.substr(0, gz.size() - 4), text.size(), 0, "this compressed file is damaged"},
        {gz + "rubbish", text.size(), 0, "this compressed file is damaged"},
        {gz + gz, 2 * text.size(), 1, ""},  // two members are one text
    };
    size_t was = OBJUnpackLimit;
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        rec::reset();
        putfile(name, r.bytes);
        OBJUnpackLimit = r.limit;
        OwnedMesh m;
        EXPECT_EQ(readobj(m, name), r.result);
        EXPECT_FALSE(leftover());
        if (r.result) {
            EXPECT_TRUE(told.empty());
            EXPECT_EQ(m.nf, r.bytes.size() > gz.size() ? 2 : 1);
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].why, r.why);
        EXPECT_EQ(told[0].file, name);
        EXPECT_EQ(m.np + m.nf, 0);
    }
    OBJUnpackLimit = was;
}

// The largest block asked of the allocator since the last reset.
size_t largest = 0;
void* measured(void* p, size_t n) {
    if (n > largest) largest = n;
    return realloc(p, n);
}

// A file whose records would pass RecordLimit is refused before anything is
// reserved, plain or compressed: a small compressed file can unpack to text
// whose records take many times its size.
TEST_F(ReaderTest, RecordsPastTheLimitAreRefused) {
    fs::path dir = scratch();
    const int faces = 100000;
    std::string text = tri;
    for (int i = 0; i < faces; i++) text += "f 1 2 3\n";
    const uint64_t records = uint64_t(faces) * (sizeof(Face) + 3 * sizeof(fcinfo)) + 3 * sizeof(Point);
    std::string gz = foreigngzip(text, 9, "faces.obj");
    ASSERT_LT(gz.size() * 100, records);
    struct {
        const char* what;
        std::string bytes;
        uint64_t limit;
        int result;
    } rows[] = {
        {"compressed, within the limit", gz, records, 1},
        {"compressed, a byte past it", gz, records - 1, 0},
        {"plain, within the limit", text, records, 1},
        {"plain, a byte past it", text, records - 1, 0},
    };
    uint64_t was = RecordLimit;
    auto* allocator = MemRealloc;
    for (auto& r : rows) {
        SCOPED_TRACE(r.what);
        rec::reset();
        fs::path name = putfile(dir / "faces.obz", r.bytes);
        RecordLimit = r.limit;
        MemRealloc = measured;
        largest = 0;
        OwnedMesh m;
        int got = readobj(m, name.string());
        MemRealloc = allocator;
        RecordLimit = was;
        EXPECT_EQ(got, r.result);
        if (r.result) {
            EXPECT_TRUE(told.empty());
            EXPECT_EQ(m.nf, faces);
            EXPECT_EQ(largest, size_t(faces) * 3 * sizeof(fcinfo));  // the corners, reserved once
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].memory());
        EXPECT_EQ(told[0].why, "mesh");
        EXPECT_EQ(m.np + m.nf, 0);
        EXPECT_LT(largest, 4096u);  // nothing of the records was asked for
    }
}

// The machine's memory bounds the records as well: it can be told, and is
// no more than the machine has.
TEST_F(ReaderTest, AvailableMemoryIsTold) {
    uint64_t there = plat::AvailableMemory();
#ifdef __linux__
    EXPECT_GT(there, 0u);
    EXPECT_LE(there, uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE)));
    EXPECT_FALSE(recordsfit(there + 1));
#endif
    EXPECT_FALSE(recordsfit(RecordLimit + 1));
    EXPECT_TRUE(recordsfit(0));
}

TEST_F(ReaderTest, CountsAreExact) {
    fs::path dir = scratch();
    std::string text = tri + "vt 0 0\nvn 0 0 1\ng a\nusemtl m\nf 1 2 3\ng a\nf 1 2 3 1 2 3\nusemtl m\nf 3 2 1";
    putfile(dir / "c.obj", text);
    for (Split s : splits) {
        SCOPED_TRACE(str(s));
        SplitAs as(s);
        int32_t nf = 0, nq = 0, np = 0, nt = 0, nd = 0, ng = 0, nmat = 0;
        Failures said;
        EXPECT_EQ(countOBJ((dir / "c.obj").string().c_str(), nf, nq, np, nt, nd, ng, nmat, said), 1);
        EXPECT_EQ(nf, 3);
        EXPECT_EQ(nq, 12);  // corners, the last line's included
        EXPECT_EQ(np, 3);
        EXPECT_EQ(nt, 1);
        EXPECT_EQ(nd, 1);
        EXPECT_EQ(ng, 2);  // lines, not names
        EXPECT_EQ(nmat, 2);
    }
}

// The counting pass counts a face's corners eight bytes at a time; face
// lines of every length and mix of separators (control bytes included) and
// token bytes (bytes above 127 included) must count as plain tokens do.
TEST_F(ReaderTest, CornerCountsMatchPlainTokens) {
    fs::path dir = scratch();
    const std::string seps = " \t\v\f\x01\x1f ";
    const std::string toks = "0123456789/-+abc\x7f\x80\xff!";
    unsigned seed = 12345;
    auto rnd = [&](unsigned n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
    std::string text;
    long long want = 0;
    for (int line = 0; line < 400; line++) {
        std::string args = " ";
        for (unsigned i = 0, len = rnd(40); i < len; i++)
            args += rnd(3) ? toks[rnd(unsigned(toks.size()))] : seps[rnd(unsigned(seps.size()))];
        for (size_t i = 1; i < args.size(); i++)
            want += static_cast<unsigned char>(args[i]) > 32 && static_cast<unsigned char>(args[i - 1]) <= 32;
        text += "f" + args + "\n";
    }
    putfile(dir / "c.obj", text);
    for (Split s : splits) {
        SplitAs as(s);
        int32_t nf = 0, nq = 0, np = 0, nt = 0, nd = 0, ng = 0, nmat = 0;
        Failures said;
        ASSERT_EQ(countOBJ((dir / "c.obj").string().c_str(), nf, nq, np, nt, nd, ng, nmat, said), 1);
        EXPECT_EQ(nq, want) << str(s);
    }
}

// The counting pass knows the common lines by their first bytes and counts
// corners from bit masks 64 bytes at a time; every other form of line, and
// lines across those 64 bytes, must count as the reading pass reads them.
TEST_F(ReaderTest, CountsOfEveryFormOfLine) {
    fs::path dir = scratch();
    struct Form {
        const char* what;
        std::string text;
        int32_t nf, nq, np, nt, nd, ng, nmat;
    } forms[] = {
        {"no line end at the end", "v 1 2 3\nf 1 2 3", 1, 3, 1, 0, 0, 0, 0},
        {"CR line ends", "v 1 2 3\rvt 0 0\rvn 0 0 1\rf 1 2 3 4\r", 1, 4, 1, 1, 1, 0, 0},
        {"CRLF line ends", "v 1 2 3\r\nf 1 2 3\r\nf 1 2\r\n", 2, 5, 1, 0, 0, 0, 0},
        {"indented, tabbed and upper case", "  v 1 2 3\n\tf 1 2 3\nF 1 2 3\nVT 0 0\nvN 0 0 1\nf\t1 2\n", 3, 8, 1, 1, 1, 0,
         0},
        {"two spaces after the keyword", "f  1 2 3\nv  1 2 3\nvt  0 0\n", 1, 3, 1, 1, 0, 0, 0},
        {"keywords without arguments", "f\nf \nv\nvt \ng\nusemtl\n", 0, 0, 0, 0, 0, 0, 0},
        {"keywords that only begin like one", "fo 1 2\nvp 1 2\nvtx 1\nvnn 1\ngg a\nusemtlx a\n", 0, 0, 0, 0, 0, 0, 0},
        {"a control byte after the keyword", "f\x01" "1 2 3\nv\x1f" "1 2 3\n", 1, 3, 1, 0, 0, 0, 0},
        {"trailing separators and comments", "f 1 2 3 \t \n# f 1 2\n\n   \nf 1/1/1 2//2 3/3 \n", 2, 6, 0, 0, 0, 0, 0},
        {"groups and materials", "g a b\nusemtl m\ng\ng \nUSEMTL n\n", 0, 0, 0, 0, 0, 1, 2},
        {"bytes above 127 are token bytes", "f \x80\xff \xc3\xa9\n", 1, 2, 0, 0, 0, 0, 0},
        {"a face of 100 corners", "f" + [] {
             std::string s;
             for (int i = 0; i < 100; i++) s += " " + std::to_string(i + 1);
             return s;
         }() + "\n",
         1, 100, 0, 0, 0, 0, 0},
        {"a face at every offset of 64 bytes", [] {
             std::string s;
             for (int i = 0; i < 70; i++) s += std::string(size_t(i % 7), ' ') + "f 1 22 333\n" + std::string(size_t(i), '#') + "\n";
             return s;
         }(),
         70, 210, 0, 0, 0, 0, 0},
        {"one long comment, then a face", std::string(5000, '#') + "\nf 1 2\n", 1, 2, 0, 0, 0, 0, 0},
    };
    for (const Form& c : forms) {
        putfile(dir / "c.obj", c.text);
        for (Split s : splits) {
            SCOPED_TRACE(std::string(c.what) + ", " + str(s));
            SplitAs as(s);
            int32_t nf = 0, nq = 0, np = 0, nt = 0, nd = 0, ng = 0, nmat = 0;
            Failures said;
            ASSERT_EQ(countOBJ((dir / "c.obj").string().c_str(), nf, nq, np, nt, nd, ng, nmat, said), 1);
            EXPECT_EQ(std::vector<int32_t>({nf, nq, np, nt, nd, ng, nmat}),
                      std::vector<int32_t>({c.nf, c.nq, c.np, c.nt, c.nd, c.ng, c.nmat}));
        }
    }
}

TEST_F(ReaderTest, LongLinesAreReadWhole) {
    fs::path dir = scratch();
    // A face of 400 corners on one line of about 1900 characters.
    std::string text, face = "f", out;
    for (int i = 1; i <= 400; i++) {
        text += "v " + std::to_string(i) + " 0 0\n";
        out += V(i, 0, 0);
        face += " " + std::to_string(401 - i);
    }
    for (Split s : splits) {
        SCOPED_TRACE(str(s));
        SplitAs as(s);
        rec::reset();
        OwnedMesh m;
        EXPECT_EQ(readtext(m, dir, text + face + "\n"), 1);
        ASSERT_EQ(m.nf, 1);
        EXPECT_EQ(m.fac[0].n, 400);
        EXPECT_EQ(objtext(m, dir), out + defaults + L(face));

        // A bad line longer than 1023 characters is shown cut to 1023, "..." at its end.
        OwnedMesh bad;
        EXPECT_EQ(readtext(bad, dir, text + face + " 401\n"), 0);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].line, 401);
        EXPECT_EQ(told[0].why, "no such vertex");
        EXPECT_EQ(told[0].text, (face + " 401").substr(0, 1020) + "...");
    }
}

// The limits hold however the names and corners fall into blocks: names
// new to the mesh are counted across blocks, in file order.
TEST_F(ReaderTest, SixteenBitLimits) {
    for (Split s : {splits[0], Split{2, 4096}, Split{7, 999}}) {
        SCOPED_TRACE(str(s));
        SplitAs as(s);
        rec::reset();
        sixteenbitlimits();
    }
}

void sixteenbitlimits() {
    fs::path dir = scratch();
    std::string face = "f";
    for (int i = 0; i < 32767; i++) face += " 1";
    OwnedMesh ok;
    EXPECT_EQ(readtext(ok, dir, "v 0 0 0\n" + face + "\n"), 1);
    EXPECT_EQ(ok.fac[0].n, 32767);
    OwnedMesh bad;
    EXPECT_EQ(readtext(bad, dir, "v 0 0 0\n" + face + " 1\n"), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].line, 2);
    EXPECT_EQ(told[0].why, "too many corners");
    EXPECT_EQ(bad.nf, 0);

    struct {
        const char* kw;
        const char* reason;
    } names[] = {{"g", "too many groups"}, {"usemtl", "too many materials"}};
    for (auto n : names) {
        rec::reset();
        std::string text;
        for (int i = 0; i < 32767; i++) text += std::string(n.kw) + " n" + std::to_string(i) + "\n";
        text += std::string(n.kw) + " n5\n";  // an existing name is fine
        OwnedMesh m;
        EXPECT_EQ(readtext(m, dir, text + n.kw + " one more\n"), 0);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].line, 32769);
        EXPECT_EQ(told[0].why, n.reason);
        EXPECT_EQ(told[0].text, std::string(n.kw) + " one more");
    }
}

TEST_F(ReaderTest, BadFaceLeavesAMeshSafeToWrite) {
    fs::path dir = scratch();
    // The counting pass saw a "vt" line, so the corners take texture 1
    // before it is read; the bad corner stops the reading before it is.
    for (Split s : splits) {
        SplitAs as(s);
        OwnedMesh m;
        EXPECT_EQ(readtext(m, dir, tri + "f 1/1 2/1 3/1 9/1\nvt 0.5 0.5\n"), 0);
        EXPECT_EQ(m.nt, 0);
        EXPECT_EQ(objtext(m, dir), triout + defaults + L("f 1 2 3")) << str(s);
    }
}

// A file that changes between the counting pass and the reading pass (the
// first allocation of the mesh comes between them) no longer fits the
// arrays reserved for it: the reading stops with a box, and nothing is
// written outside the arrays (the sanitizers watch).
static std::string changedpath, changedtext;
static void* changing(void* p, size_t n) {
    if (!changedpath.empty()) {
        putfile(changedpath, changedtext);
        changedpath.clear();
    }
    return realloc(p, n);
}

TEST_F(ReaderTest, FileChangedBetweenPassesStops) {
    fs::path dir = scratch();
    std::string text = tri + "vt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n";
    struct {
        const char* what;
        std::string then;
    } changes[] = {{"grown", text + tri + "f 4 5 6 1 2 3\n"},
                   {"cut short", tri},
                   {"other lines", "vn 0 0 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1 1 2 3 1\nvt 0 0\n"},
                   {"emptied", ""}};
    for (auto& c : changes)
        for (Split s : {splits[0], splits[3], splits[6]}) {
            SCOPED_TRACE(std::string(c.what) + ", " + str(s));
            SplitAs as(s);
            rec::reset();
            fs::path p = putfile(dir / "in.obj", text);
            changedpath = p.string();
            changedtext = c.then;
            auto was = MemRealloc;
            MemRealloc = changing;
            OwnedMesh m;
            int r = readobj(m, p.string());
            MemRealloc = was;
            EXPECT_EQ(r, 0);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].why, CHANGED);
            EXPECT_EQ(told[0].file, p.string());
            objtext(m, dir);  // what is kept is safe to write
        }
}

// Every block size splits lines in other places; the mesh must not change.
TEST_F(ReaderTest, BlockSizesDoNotMatter) {
    fs::path dir = scratch();
    std::string text = "mtllib a b.mtl\r\n" + tri + "vt 0.25 0.5\r\n\r\nvn 0 0 1\rg head neck\t\nusemtl skin\n" +
                       "f 1/1/1 2/1/1 3/1/1\n# a comment line that runs on for a while to cross blocks\n" +
                       "g body\nf -1 -2 -3";
    OwnedMesh ref;
    ASSERT_EQ(readtext(ref, dir, text), 1);
    std::string want = objtext(ref, dir);
    for (int workers : {1, 2, 7})
        for (size_t bs = 1; bs <= 48; bs++) {
            SplitAs as({workers, bs});
            OwnedMesh m;
            EXPECT_EQ(readtext(m, dir, text), 1) << str({workers, bs});
            EXPECT_EQ(objtext(m, dir), want) << str({workers, bs});
        }
}

// Every kind of line end reads the same mesh and blames the same line, at
// every split: lines that run on past the buffer, and a lone CR far past
// the LF lines before it.
TEST_F(ReaderTest, LineEndsDoNotMatter) {
    fs::path dir = scratch();
    std::vector<std::string> lines;
    for (int i = 0; i < 1500; i++) lines.push_back("v " + std::to_string(i) + " 0.5 -1");
    lines.push_back("# " + std::string(20000, 'x'));
    for (int i = 1; i + 2 <= 1500; i++)
        lines.push_back("f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2));
    lines.push_back("");
    lines.push_back("f 1 2 99999");
    const std::string badno = std::to_string(lines.size() - 1);  // a blank line has no number
    auto joined = [&](const char* end) {
        std::string t;
        for (const std::string& l : lines) t += l + end;
        return t;
    };
    struct {
        const char* what;
        std::string text;
    } rows[] = {
        {"LF", joined("\n")},
        {"CR", joined("\r")},
        {"CR LF", joined("\r\n")},
        {"LF, and a CR at the end", joined("\n") + "# one\r# two"},
        {"CR, and an LF at the end", joined("\r") + "# one\n# two"},
    };
    std::string want;
    for (auto& r : rows)
        for (Split sp : {splits[0], splits[1], splits[4], splits[6], Split{3, 4096}}) {
            SCOPED_TRACE(std::string(r.what) + ", " + str(sp));
            SplitAs as(sp);
            rec::reset();
            OwnedMesh m;
            EXPECT_EQ(readtext(m, dir, r.text), 0);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].line, std::stoll(badno));
            EXPECT_EQ(told[0].why, "no such vertex");
            EXPECT_EQ(told[0].text, "f 1 2 99999");
            EXPECT_EQ(m.np, 1500);
            EXPECT_EQ(m.nf, 1499);  // the bad face is kept, without its corners
            std::string out = objtext(m, dir);
            if (want.empty()) want = out;
            EXPECT_EQ(out, want);
        }
}

// Every prefix of a file reads without fault (the sanitizers watch), what
// is read agrees with the counting pass, and every split of it among
// workers reads the same: the mesh, the result and the box. The file has
// names before and after a bad line, and a bad face.
TEST_F(ReaderTest, EveryPrefixReads) {
    fs::path dir = scratch();
    std::string text = "mtllib x.mtl\n" + tri + "vt 0 1\nvn 1 0 0\ng g1\nusemtl m1\nf 1/1/1 2/1/1 -1/-1/-1\n" +
                       "f 3//1 2//1 1//1\ng g2\nf 1 2 3 1\r\nusemtl m2\nv 1 2\ng g3\nusemtl m3\nf 1 2 3\n" +
                       "mtllib y.mtl\nf 1 2 4\n";
    for (size_t n = 0; n <= text.size(); n++) {
        std::string want, got;
        int wantr = 0;
        Failures wantsaid;
        for (Split s : {splits[0], splits[1], splits[3], splits[5]}) {
            SplitAs as(s);
            rec::reset();
            OwnedMesh m;
            int r = readtext(m, dir, text.substr(0, n));
            EXPECT_LE(told.size(), 1u) << n;
            EXPECT_EQ(r == 1, told.empty()) << n;
            for (int i = 0; i < m.nq; i++) {
                EXPECT_TRUE(m.pts[i].p >= 0 && m.pts[i].p <= m.np);
                EXPECT_TRUE(m.pts[i].t >= 0 && m.pts[i].t <= m.nt);
                EXPECT_TRUE(m.pts[i].d >= 0 && m.pts[i].d <= m.nd);
            }
            std::string out = objtext(m, dir);
            if (s.workers == splits[0].workers && s.block == splits[0].block) {
                want = out;
                wantr = r;
                wantsaid = told;
                continue;
            }
            EXPECT_EQ(r, wantr) << n << ", " << str(s);
            EXPECT_EQ(out, want) << n << ", " << str(s);
            ASSERT_EQ(told.size(), wantsaid.size()) << n << ", " << str(s) << (told.empty() ? "" : told[0].why);
            for (size_t i = 0; i < wantsaid.size(); i++) {
                EXPECT_EQ(told[i].line, wantsaid[i].line) << n << ", " << str(s);
                EXPECT_EQ(told[i].why, wantsaid[i].why) << n << ", " << str(s);
                EXPECT_EQ(told[i].text, wantsaid[i].text) << n << ", " << str(s);
            }
        }
    }
}

}  // namespace

namespace {

// Coordinates are read as strtof reads them (in the C locale): rounded once
// to single precision, whatever their length or form.
TEST_F(ReaderTest, NumbersAgreeWithStrtof) {
    std::vector<std::string> texts = {"0.1", "-0.000001", "123456789012345", "1234567890123456",
                                      "0.12345678901234567890", "9007199254740993", "1e22", "1e23",
                                      "4.9e-324", "2.2250738585072011e-308", "3.4028235e38", "3.4028236e38",
                                      "-1.17549435e-38", "0.752517", "-0.03856", "100.", ".000000000000000000001",
                                      // the edges of the digits and powers that one float division takes
                                      "16777215", "16777217", "1677721.5", "1.6777217", "0.0000016777215",
                                      "0.0000000001", "0.00000000001", "-0", "-0.0000000007"};
    unsigned seed = 7;
    for (int i = 0; i < 3000; i++) {
        seed = seed * 1103515245u + 12345u;
        int digits = 1 + int(seed >> 16) % 19, point = int(seed >> 8) % (digits + 1);
        std::string s = (seed & 1) ? "-" : "";
        for (int k = 0; k < digits; k++) {
            seed = seed * 1103515245u + 12345u;
            if (k == point) s += '.';
            s += char('0' + (seed >> 16) % 10);
        }
        texts.push_back(s);
    }
    std::string text;
    for (const std::string& s : texts) text += "v " + s + " 0 0\n";
    OwnedMesh m;
    ASSERT_EQ(readtext(m, scratch(), text), 1);
    ASSERT_EQ(m.np, int(texts.size()));
    for (size_t i = 0; i < texts.size(); i++) {
        float want = strtof(texts[i].c_str(), nullptr);
        EXPECT_EQ(m.point[i].a.x, want) << texts[i];
    }
}

// The edges of the float range: a decimal that rounds to a finite float is
// that float, the largest included; only one that rounds beyond it is an
// infinity, and only one that rounds below the smallest subnormal a zero.
// Rounding first to a double and then to a float goes wrong where the double
// lands exactly halfway between two floats: those cases are here too.
TEST_F(ReaderTest, NumbersRoundOnceToTheNearestFloat) {
    const float tiny = std::ldexp(1.0f, -149);  // the smallest subnormal
    const struct {
        const char* text;
        float want;
    } rows[] = {
        {"3.4028235e38", FLT_MAX},  // the largest float as shortest round-trip writers print it
        {"-3.4028235e38", -FLT_MAX},
        {"340282346638528859811704183484516925440", FLT_MAX},  // exactly
        {"3.40282356779733661637539395458142568447e38", FLT_MAX},  // just under halfway to 2^128
        {"340282356779733661637539395458142568447", FLT_MAX},  // the same without an exponent
        {"340282356779733661637539395458142568448", INFINITY},  // halfway: ties to even, beyond
        {"3.4028236e38", INFINITY},
        {"-3.4028236e38", -INFINITY},
        {"1e39", INFINITY},
        {"1.401298464324817e-45", tiny},
        {"1.4e-45", tiny},
        {"-1.4e-45", -tiny},
        {"7.0064923216240854e-46", tiny},  // just over half of it: its double is exactly half
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625e-46",
         0.0f},                            // exactly half: ties to even, zero
        {"7.006492321624085e-46", 0.0f},  // just under half
        {"1e-46", 0.0f},
        {"1.1754943508222875e-38", FLT_MIN},
        {"0.78776416182518", 0.787764132f},  // a short decimal whose double is halfway
        {"3.99658739566803", 3.99658751f},
    };
    std::string text;
    for (const auto& c : rows) text += std::string("v ") + c.text + " 0 0\n";
    OwnedMesh m;
    ASSERT_EQ(readtext(m, scratch(), text), 1);
    ASSERT_EQ(m.np, int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); i++) {
        EXPECT_EQ(m.point[i].a.x, rows[i].want) << rows[i].text;
        EXPECT_EQ(std::signbit(m.point[i].a.x), std::signbit(rows[i].want)) << rows[i].text;
    }
}

}  // namespace

// A block that selects again a group or material it met before ends with
// that one current: the next block's first faces take it, not the block's
// last new name. (Found by the fuzz target, with 4 KB blocks.)
TEST_F(ReaderTest, NamesMetAgainStayCurrentAcrossBlocks) {
    fs::path dir = scratch();
    std::string text = tri + "g a\nusemtl x\ng b\nusemtl y\ng a\nusemtl x\nf 1 2 3\n" + std::string(40, '#') +
                       "\nf 3 2 1\n";
    putfile(dir / "again.obj", text);
    for (Split s : splits) {
        SCOPED_TRACE(str(s));
        SplitAs as(s);
        OwnedMesh m;
        ASSERT_EQ(readobj(m, (dir / "again.obj").string()), 1);
        ASSERT_EQ(m.nf, 2);
        for (int f = 0; f < 2; f++) {
            EXPECT_STREQ(nameof(m.group[m.fac[f].g].name), "a") << f;
            EXPECT_STREQ(nameof(m.mat[m.fac[f].mat].name), "x") << f;
        }
    }
}
