// The OBJ writer: its order, "g" and "usemtl" lines, corner forms, "%6g",
// and failures that leave no partial file.
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "mesh/gzip.h"
#include "mesh/tests/meshtest.h"
#include "morphs/tests/foreigngzip.h"

namespace {

struct WriterTest : RecordingTest {};

std::string L(const std::string& s) { return s + "\r\n"; }

// "%6g" of the writer against printf's, value by value.
TEST_F(WriterTest, NumbersMatchPrintf) {
    const float values[] = {0.0f, -0.0f, 0.5f, -1.25f, 0.0123456789f, 1234567.0f, 0.00001f, 1e-4f, 9.99999e-5f,
                            123456.0f, 999999.5f, 1e6f, 100000.0f, 0.1f, 1.0f / 3, 2.0f / 3, -0.000123f,
                            FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(), 65536.0f,
                            0.670083f, -0.03856f, 0.752517f, INFINITY, -INFINITY};
    OwnedMesh m;
    for (float v : values) m.addpoint(xyz(v, v, v));
    std::string want;
    for (float v : values) {
        char b[128];
        snprintf(b, sizeof b, "v %6g %6g %6g\r\n", double(v), double(v), double(v));
        want += b;
    }
    EXPECT_EQ(objtext(m, scratch()), want);
}

TEST_F(WriterTest, TheDesignExamples) {
    OwnedMesh m;
    m.addpoint(xyz(0.5, 0, -1.25));
    m.addpoint(xyz(0.0123456789, 1234567, 0.00001));
    EXPECT_EQ(objtext(m, scratch()), L("v    0.5      0  -1.25") + L("v 0.0123457 1.23457e+06  1e-05"));
}

// Builds a face on the given vertexes with optional textures and normals
// (0 for none); numbers are 1-based.
void face(mesh& m, std::initializer_list<int> v, std::initializer_list<int> t, std::initializer_list<int> n) {
    Face* f = m.addface(int(v.size()));
    auto vi = v.begin(), ti = t.begin(), ni = n.begin();
    for (int i = 0; i < f->n; i++, ++vi, ++ti, ++ni) {
        f->q[i].p = *vi;
        f->q[i].t = *ti;
        f->q[i].d = *ni;
    }
}

TEST_F(WriterTest, CornerForms) {
    OwnedMesh m;
    for (int i = 0; i < 9; i++) {
        m.addpoint(xyz(i, 0, 0));
        m.addt(xy{float(i), 0});
        m.addd(xyz(0, 0, i));
    }
    face(m, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    face(m, {1, 2, 3}, {4, 5, 6}, {0, 0, 0});
    face(m, {1, 2, 3}, {0, 0, 0}, {7, 8, 9});
    face(m, {1, 2, 3}, {0, 0, 0}, {0, 0, 0});
    face(m, {1, 2, 3}, {4, 0, 6}, {7, 8, 9});
    std::string s = objtext(m, scratch());
    EXPECT_NE(s.find(L("g default") + L("usemtl default") + L("f 1/4/7 2/5/8 3/6/9") + L("f 1/4 2/5 3/6") +
                     L("f 1//7 2//8 3//9") + L("f 1 2 3") + L("f 1/4/7 2//8 3/6/9")),
              std::string::npos)
        << s;
}

TEST_F(WriterTest, GroupsAndMaterials) {
    OwnedMesh m;
    for (int i = 0; i < 4; i++) m.addpoint(xyz(i, 0, 0));  // vertex 4 is used by no face
    int ga = m.findaddgroup("a"), gb = m.findaddgroup("b"), gempty = m.findaddgroup("empty"),
        gc = m.findaddgroup("c");
    int m1 = m.findaddmat("one"), m2 = m.findaddmat("two");
    m.findaddmat("unused");
    (void)gempty;
    struct {
        int g, mat;
    } faces[] = {{gb, m1}, {ga, m1}, {gb, m2}, {gc, m2}, {ga, m1}};
    for (auto f : faces) {
        m.currentgroup = int16_t(f.g);
        m.currentmat = int16_t(f.mat);
        face(m, {1, 2, 3}, {0, 0, 0}, {0, 0, 0});
        m.fac[m.nf - 1].q[0].p = (m.nf - 1) % 4 + 1;
    }
    m.mtllib = strdup("lib.mtl");
    EXPECT_EQ(objtext(m, scratch()),
              L("mtllib lib.mtl") + L("v      0      0      0") + L("v      1      0      0") +
                  L("v      2      0      0") + L("v      3      0      0") +
                  // group a first (table order), its faces in their order; one
                  // usemtl covers both groups' first faces; "empty" is not named
                  L("g a") + L("usemtl one") + L("f 2 2 3") + L("f 1 2 3") + L("g b") + L("f 1 2 3") +
                  L("usemtl two") + L("f 3 2 3") + L("g c") + L("f 4 2 3"));
}

TEST_F(WriterTest, OnlySelectedFacesWhenAnyIsNot) {
    OwnedMesh m;
    for (int i = 0; i < 3; i++) m.addpoint(xyz(i, 0, 0));
    face(m, {1, 2, 3}, {0, 0, 0}, {0, 0, 0});
    face(m, {3, 2, 1}, {0, 0, 0}, {0, 0, 0});
    m.fac[0].s = 0;
    std::string s = objtext(m, scratch());
    EXPECT_EQ(s.find("f 1 2 3"), std::string::npos);
    EXPECT_NE(s.find("f 3 2 1"), std::string::npos);
}

#ifndef _WIN32
// Runs f without root's right to write anywhere: in a child that has given
// it up, when the tests run as root. Returns f's result.
template <class F>
int unprivileged(F f) {
    if (geteuid() != 0) return f();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
        _exit(f());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// Compressed geometry: the OBJ text packed as one gzip member, the same
// bytes as the whole text packed at once (no name, no time, the system
// unknown), and only for names ending in ".obz".
TEST_F(WriterTest, CompressedGeometryIsTheTextPacked) {
    struct {
        const char* name;
        int special;
    } names[] = {{"a.obz", objGzip}, {"A.OBZ", objGzip}, {".obz", objGzip}, {"d.obz/a.obj", objText},
                 {"a.obj", objText}, {"a.obz.bak", objText}, {"obz", objText}, {"", objText}};
    for (auto& n : names) EXPECT_EQ(objpacking(n.name), n.special) << n.name;

    fs::path dir = scratch();
    OwnedMesh m;
    // more text than one buffer of the writer
    for (int i = 0; i < 20000; i++) m.addpoint(xyz(float(i), float(i) / 7, -1));
    Face* f = m.addface(3);
    for (int c = 0; c < 3; c++) f->q[c].p = c + 1;
    std::string plain = (dir / "a.obj").string(), packed = (dir / "a.obz").string();
    ASSERT_EQ(m.writeOBJ(plain.c_str(), objText), 1);
    ASSERT_EQ(m.writeOBJ(packed.c_str(), objGzip), 1);
    std::string text = slurp(plain), gz = slurp(packed), whole;
    EXPECT_GT(text.size(), size_t(1) << 17);
    EXPECT_EQ(gunzipped(gz), text);
    ASSERT_EQ(gzip(text, GzipHeader{}, whole), 1);
    EXPECT_EQ(gz, whole);
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(m.writeOBJ("/dev/full", objGzip), 0);
    }
}

TEST_F(WriterTest, FailuresLeaveTheTargetUntouched) {
    fs::path dir = scratch();
    OwnedMesh m;
    m.addpoint(xyz(1, 2, 3));

    // a full disk
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(m.writeOBJ("/dev/full", 0), 0);
    }

    // a folder that cannot be written: the old file stays whole
    fs::path ro = dir / "ro";
    fs::create_directories(ro);
    putfile(ro / "old.obj", "old contents\n");
    chmod(ro.c_str(), 0555);
    EXPECT_EQ(unprivileged([&] { return m.writeOBJ((ro / "old.obj").string().c_str(), 0); }), 0);
    EXPECT_EQ(slurp(ro / "old.obj"), "old contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1);
    chmod(ro.c_str(), 0755);

    // a missing folder
    EXPECT_EQ(m.writeOBJ((dir / "no" / "such.obj").string().c_str(), 0), 0);
    EXPECT_TRUE(rec::boxes.empty());

    // a success replaces the old file and leaves nothing else behind
    EXPECT_EQ(m.writeOBJ((ro / "old.obj").string().c_str(), 0), 1);
    EXPECT_EQ(slurp(ro / "old.obj"), L("v      1      2      3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(ro), fs::directory_iterator()), 1);
}

// A save keeps what the user's file system says about the target: its
// permissions, a link to it, and a pipe or device reached through a link.
TEST_F(WriterTest, KeepsPermissionsLinksAndPipes) {
    fs::path dir = scratch();
    OwnedMesh m;
    m.addpoint(xyz(1, 2, 3));
    const std::string want = L("v      1      2      3");

    fs::path file = dir / "kept.obj";
    putfile(file, "old\n");
    chmod(file.c_str(), 0640);
    ASSERT_EQ(m.writeOBJ(file.string().c_str(), 0), 1);
    EXPECT_EQ(slurp(file), want);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));

    fs::path link = dir / "link.obj";
    fs::create_symlink(file, link);
    putfile(file, "old\n");
    ASSERT_EQ(m.writeOBJ(link.string().c_str(), 0), 1);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(slurp(file), want);

    // /proc/self/fd/N, like /dev/stdout, is a link to "pipe:[...]".
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    std::string viafd = "/proc/self/fd/" + std::to_string(fd[1]);
    int r = m.writeOBJ(viafd.c_str(), 0);
    close(fd[1]);
    std::string got;
    char buf[256];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;) got.append(buf, size_t(n));
    close(fd[0]);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(got, want);
}
#endif

}  // namespace
