// Reading a file and finding its head; writing meshes and files.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "mesh/replace.h"

namespace fs = std::filesystem;

Failure readhead(Loaded& L, const char* file, bool morph) {
    L.HP.clear();
    L.PH.clear();
    L.type = 0;
    L.marked = 0;
    int r = L.m.readOBJ(file, 0);
    if (!r || L.m.nf == 0 || L.m.np == 0) return badMesh;
    L.head = findhead(L.m);
    if (L.head < 0) {
        if (!morph || L.m.np != HEADSIZE) return noHeadGroup;
        markhead(L.m, -1);
    } else {
        markhead(L.m, L.head);
    }
    L.marked = countmarked(L.m);
    if (L.marked != HEADSIZE) return not3502;
    L.HP.assign(HEADSIZE, 0);
    L.PH.assign(L.m.np, -1);
    buildmaps(L.m, L.HP.data(), L.PH.data());
    L.type = classify(L.m, L.HP.data());
    return headFound;
}

const char* failuretext(Failure f) {
    switch (f) {
    case badMesh: return "bad mesh, or this file ain't a mesh file";
    case noHeadGroup: return "this object hasn't got a group named `head'";
    case not3502: return "This object's head hasn't got 3502 vertexes, so it isn't a Poser male head";
    default: return "";
    }
}

void cantwrite(const char* name) {
    plat::MsgBox(nullptr, name, "I can't write this file", plat::boxOK | plat::boxExclamation);
}

// Where out really is (see replacetarget); out itself when a link cannot
// be followed, which then fails when written.
static fs::path target(const char* out, bool& direct) {
    fs::path t = replacetarget(out, direct);
    return t.empty() ? fs::path(out) : t;
}

std::string scratchname(const char* out) {
    bool direct;
    fs::path t = target(out, direct);
    std::error_code ec;
    // note: beside the target, so that putting it in place is a rename
    fs::path dir = direct ? fs::temp_directory_path(ec) : t.parent_path();
    return (dir / ("." + t.filename().string() + ".zembrako-cli-" + std::to_string(long(getpid())) + ".tmp"))
        .string();
}

// Copies the file tmp into the file t (a device or pipe), and removes tmp.
static bool copyinto(const std::string& tmp, const fs::path& t) {
    std::error_code ec;
    FILE* in = fopen(tmp.c_str(), "rb");
    // note: removed while open (where the system allows it), so that a reader
    // that closes the pipe early, ending this process, leaves nothing behind
    fs::remove(tmp, ec);
    FILE* f = in ? fopen(t.string().c_str(), "wb") : nullptr;
    bool ok = f != nullptr;
    char buf[1 << 16];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, f) == n;
    ok = ok && !ferror(in);
    if (f) ok = fclose(f) == 0 && ok;
    if (in) fclose(in);
    fs::remove(tmp, ec);
    return ok;
}

int putinplace(const std::string& tmp, const char* out) {
    bool direct;
    fs::path t = target(out, direct);
    return direct ? copyinto(tmp, t) : replacefile(tmp, t);
}

int writewhole(const char* out, const char* text, size_t n) {
    std::string tmp = scratchname(out);
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(text, 1, n, f) == n;
    ok = fclose(f) == 0 && ok;
    if (ok) return putinplace(tmp, out);
    std::error_code ec;
    fs::remove(tmp, ec);
    return 0;
}

int writeordered(Loaded& L, char have, char want, const char* out) {
    mesh& m = L.m;
    if (have == want) return m.writeOBJ(out, 0);
    // Snapshot, renumber, write, restore: the mesh leaves as it came.
    std::vector<Point> pp(m.point, m.point + m.np);
    std::vector<int32_t> qq(m.nq);
    for (int32_t i = 0; i < m.nq; i++) qq[i] = m.pts[i].p ? int32_t(m.pts[i].p - m.point) : -1;
    if (want == 'n') reorder(m, pp.data(), L.HP.data(), L.PH.data(), n2b, b2n);
    else reorder(m, pp.data(), L.HP.data(), L.PH.data(), b2n, n2b);
    int r = m.writeOBJ(out, 0);
    std::memcpy(static_cast<void*>(m.point), pp.data(), sizeof(Point) * size_t(m.np));
    for (int32_t i = 0; i < m.nq; i++) m.pts[i].p = qq[i] < 0 ? nullptr : m.point + qq[i];
    return r;
}
