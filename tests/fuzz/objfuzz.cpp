// libFuzzer target over the OBJ reader and writer: any bytes are read; when
// they read, the mesh is written, read back and written again. The second
// reading must succeed and keep every count, and the two writes must be
// equal byte for byte wherever the OBJ text can say what the mesh holds:
// an infinite coordinate is written "inf", which reads as 0, and a name
// ending in a space (a tab at the end of a "g" line) loses that space when
// read back, so meshes with either are held only to the counts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mesh/mesh.h"
#include "mesh/objread.h"

static Failures said;  // what went wrong, not looked at
#include "platform/recording/recording.h"
#include "tests/fuzz/fuzzing.h"

namespace {

std::string slurp(const std::string& name) {
    std::string s;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buf[1 << 16];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        fclose(f);
    }
    return s;
}

bool endsinspace(const char* s) {
    size_t n = s ? strlen(s) : 0;
    return n && s[n - 1] == ' ';
}

// Whether the written text says exactly what m holds.
bool expressible(const mesh& m) {
    for (int i = 0; i < m.np; i++)
        if (!std::isfinite(m.point[i].a.x) || !std::isfinite(m.point[i].a.y) || !std::isfinite(m.point[i].a.z))
            return false;
    for (int i = 0; i < m.nt; i++)
        if (!std::isfinite(m.t[i].x) || !std::isfinite(m.t[i].y)) return false;
    for (int i = 0; i < m.nd; i++)
        if (!std::isfinite(m.d[i].x) || !std::isfinite(m.d[i].y) || !std::isfinite(m.d[i].z)) return false;
    if (endsinspace(m.mtllib)) return false;
    for (int i = 0; i < m.ng; i++)
        if (endsinspace(m.group[i].name)) return false;
    for (int i = 0; i < m.nmat; i++)
        if (endsinspace(m.mat[i].name)) return false;
    return true;
}

long corners(const mesh& m) {
    long n = 0;
    for (int i = 0; i < m.nf; i++) n += m.fac[i].q ? m.fac[i].n : 0;
    return n;
}

void check(bool ok, const char* what) { fuzzing::check(ok, "objfuzz", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // note: small blocks, so that lines and numbers cross block ends often
    OBJBlockSize = 4096;
    static const std::string dir = fuzzing::folder("fuzz");
    static const std::string in = dir + "/in.obj", one = dir + "/one.obj", two = dir + "/two.obj";
    if (FILE* f = fopen(in.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
    rec::boxes.clear();
    rec::unscripted.clear();

    OwnedMesh a;
    if (!a.readOBJ(in.c_str(), said)) return 0;
    check(a.writeOBJ(one.c_str(), 0) == 1, "the mesh read could not be written");
    OwnedMesh b;
    check(b.readOBJ(one.c_str(), said) == 1, "what the writer wrote does not read back");
    check(a.np == b.np && a.nt == b.nt && a.nd == b.nd, "the vertex, texture or normal count changed");
    check(a.nf == b.nf && corners(a) == corners(b), "the face or corner count changed");
    check(b.writeOBJ(two.c_str(), 0) == 1, "the mesh read back could not be written");
    if (expressible(a)) check(slurp(one) == slurp(two), "writing what was written gives other text");
    return 0;
}
