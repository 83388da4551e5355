// The steps from a read mesh to a head ready to identify, draw and write.
#include "head/workflow.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "head/head.h"
#include "head/identify.h"
#include "mesh/wholefile.h"

const char* headmessage(HeadResult r) {
    static const char* const text[] = {
        "",
        "bad mesh, or this file ain't a mesh file",
        "this object hasn't got a group named `head'",
        "This object's head hasn't got 3502 vertexes, so it isn't a Poser male head",
        "",
    };
    return text[r];
}

// After readOBJ returned read: badMesh when the read failed or the mesh has
// no faces or no points; else the first group named "head" in g (headFound),
// or noHeadGroup with g = -1.
static HeadResult findheadgroup(const mesh& m, int read, int& g) {
    g = -1;
    if (!read || m.nf == 0 || m.np == 0) return badMesh;
    g = findhead(m);
    return g < 0 ? noHeadGroup : headFound;
}

// Marks the head (group g, or every point for g == -1) and counts it into
// marked; with exactly HEADSIZE points builds HP (HEADSIZE entries) and PH
// (np entries) and gives headFound, else not3502 with the maps untouched.
static HeadResult maphead(mesh& m, int g, int* HP, int* PH, int& marked) {
    markhead(m, g);
    marked = countmarked(m);
    if (marked != HEADSIZE) return not3502;
    buildmaps(m, HP, PH);
    return headFound;
}

// Sizes L's maps; false, with the memory failure in said, when they can't
// be had.
static bool sizemaps(LoadedHead& L, Failures& said) {
    Shortfalls growth(said);
    try {
        L.HP.assign(HEADSIZE, 0);
        L.PH.assign(size_t(L.m.np), -1);
    } catch (const std::bad_alloc&) {
        L.HP.clear();
        L.PH.clear();
        return false;
    }
    return true;
}

namespace {

// A position as a key: its three floats' bits, -0 as 0.
struct PosKey {
    uint32_t x, y, z;
    bool operator==(const PosKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PosHash {
    size_t operator()(const PosKey& k) const { return (size_t(k.x) * 0x9E3779B1u) ^ (size_t(k.y) * 0x85EBCA77u) ^ k.z; }
};
PosKey poskey(xyz a) {
    float v[3] = {a.x == 0 ? 0.0f : a.x, a.y == 0 ? 0.0f : a.y, a.z == 0 ? 0.0f : a.z};
    PosKey k;
    std::memcpy(&k.x, &v[0], 4), std::memcpy(&k.y, &v[1], 4), std::memcpy(&k.z, &v[2], 4);
    return k;
}

// For each marked point (s), the first marked point at its position; the
// count of distinct positions into distinct.
std::vector<int> firstat(const mesh& m, int& distinct) {
    std::unordered_map<PosKey, int, PosHash> seen;
    std::vector<int> first(size_t(m.np), -1);
    for (int k = 0; k < m.np; k++) {
        if (!m.point[k].s) continue;
        auto it = seen.emplace(poskey(m.point[k].a), k).first;
        first[size_t(k)] = it->second;
    }
    distinct = int(seen.size());
    return first;
}

}  // namespace

int weldseams(mesh& m, int g) {
    markhead(m, g);
    if (countmarked(m) <= HEADSIZE) return 0;
    int distinct;
    std::vector<int> first = firstat(m, distinct);
    if (distinct != HEADSIZE) return 0;
    // note: the corners of a split vertex's copies go to the first copy,
    // keeping their own texture coordinates and normals; the copies go
    std::vector<int> to(size_t(m.np));
    int n = 0;
    for (int k = 0; k < m.np; k++)
        if (first[size_t(k)] < 0 || first[size_t(k)] == k) to[size_t(k)] = n++;
    for (int k = 0; k < m.np; k++)
        if (first[size_t(k)] >= 0 && first[size_t(k)] != k) to[size_t(k)] = to[size_t(first[size_t(k)])];
    for (int c = 0; c < m.nq; c++)
        if (m.pts[c].p) m.pts[c].p = to[size_t(m.pts[c].p - 1)] + 1;
    for (int k = 0; k < m.np; k++)
        if (first[size_t(k)] < 0 || first[size_t(k)] == k) m.point[to[size_t(k)]] = m.point[k];
    int welded = m.np - n;
    m.np = n;
    return welded;
}

// Puts a head that L.match matched into Business order in memory: slot j of
// the head (HP[j]) takes the vertex that is Business vertex j + 1, and every
// corner follows its vertex. false when memory runs out.
static bool putback(LoadedHead& L) {
    mesh& m = L.m;
    std::vector<int16_t> Tp(HEADSIZE), Tc(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) {
        int b = L.match.business[size_t(h)];
        Tp[size_t(b - 1)] = int16_t(h + 1);
        Tc[size_t(h)] = int16_t(b);
    }
    Point* pp = static_cast<Point*>(Farrealloc(nullptr, sizeof(Point) * size_t(m.np), "farmalloc"));
    if (!pp) return false;
    for (int k = 0; k < m.np; k++) pp[k] = m.point[k];
    reorder(m, pp, L.HP.data(), L.PH.data(), Tp.data(), Tc.data());
    Farrealloc(pp, 0, "farmalloc");
    return true;
}

// The order that the head's renumbered vertexes lie nearer: Business or
// Nude when nine in ten of those nearer either reading lie nearer it; none
// otherwise. The counts go to near.
static Order positionlean(const Reference& ref, const LoadedHead& L, int near[2]) {
    near[0] = near[1] = 0;
    for (int h = 0; h < HEADSIZE; h++) {
        if (b2n[h] == h + 1) continue;
        XYZ a = xyzzy(L.m.point[L.HP[size_t(h)]].a);
        auto d2 = [&](const XYZ& r) { return (a.x - r.x) * (a.x - r.x) + (a.y - r.y) * (a.y - r.y) + (a.z - r.z) * (a.z - r.z); };
        double db = d2(ref.bv[size_t(h)]), dn = d2(ref.nv[size_t(h)]);
        near[0] += db < dn;
        near[1] += dn < db;
    }
    int decided = near[0] + near[1];
    if (decided > 0 && 10 * near[0] >= 9 * decided) return Order::business;
    if (decided > 0 && 10 * near[1] >= 9 * decided) return Order::nude;
    return Order::none;
}

// note: a morph target's positions decide where Poser puts them, so faces
// of one order over positions of the other (a script that wrote one head's
// positions into the other head's file) are told neither, saying both
static void askboth(const Reference& ref, LoadedHead& L) {
    Order faces = L.byfaces, lean = positionlean(ref, L, L.near);
    bool against = isorder(faces) && isorder(lean) && faces != lean;
    if (L.type == Order::none && against) {
        L.disagree = true;
        L.facessay = faces, L.positionssay = lean;
        L.byfaces = Order::none;
    } else if (isorder(L.type) && isorder(faces) && faces != L.type) {
        L.disagree = true;
        L.facessay = faces, L.positionssay = L.type;
        L.type = L.byfaces = Order::none;
    }
}

HeadResult loadhead(const Reference& ref, LoadedHead& L, const char* file, const WholeObject& wholeobject) {
    int read = L.m.readOBJ(file, L.said);
    HeadResult r = findheadgroup(L.m, read, L.head);
    if (r == noHeadGroup && L.m.np > HEADSIZE) {
        // note: a whole object split at seams is a head morph target too
        int distinct;
        markhead(L.m, -1);
        firstat(L.m, distinct);
        if (distinct == HEADSIZE && wholeobject(L)) r = headFound;
    } else if (r == noHeadGroup && L.m.np == HEADSIZE && wholeobject(L)) {
        r = headFound;
    }
    if (r != headFound) return r;
    L.welded = weldseams(L.m, L.head);
    if (!sizemaps(L, L.said)) return noMapMemory;
    r = maphead(L.m, L.head, L.HP.data(), L.PH.data(), L.marked);
    if (r != headFound) {
        L.HP.clear();
        L.PH.clear();
        return r;
    }
    L.type = classify(ref, L);
    L.fit = facefit(ref, L);
    L.byfaces = faceorder(L.fit);
    askboth(ref, L);
    if (L.type == Order::none && L.byfaces == Order::none && !L.disagree && !ref.faces.empty()) {
        std::vector<XYZ> P(HEADSIZE);
        for (int h = 0; h < HEADSIZE; h++) P[size_t(h)] = xyzzy(L.m.point[L.HP[size_t(h)]].a);
        std::unordered_map<PosKey, int, PosHash> at;
        for (int b = 0; b < HEADSIZE; b++) {
            const XYZ& p = ref.bv[size_t(b)];
            at.emplace(poskey(xyz(p.x, p.y, p.z)), b);
        }
        L.onref = L.inplace = 0;
        // note: in place in either order, or in place mirrored in x, which
        // the head's own symmetry lands on other reference vertexes
        int inplace[4] = {0, 0, 0, 0};
        for (int h = 0; h < HEADSIZE; h++) {
            xyz a = L.m.point[L.HP[size_t(h)]].a;
            auto it = at.find(poskey(a));
            if (it == at.end()) continue;
            L.onref++;
            int b = it->second, n = n2b[h] - 1;
            inplace[0] += b == h;
            inplace[1] += b == n;
            const XYZ &bh = ref.bv[size_t(h)], &bn = ref.bv[size_t(n)];
            inplace[2] += poskey(xyz(-bh.x, bh.y, bh.z)) == poskey(a);
            inplace[3] += poskey(xyz(-bn.x, bn.y, bn.z)) == poskey(a);
        }
        L.inplace = *std::max_element(inplace, inplace + 4);
        L.match = matchhead(P.data(), headfaces(L, Order::none), ref.bv.data(), ref.faces);
        if (L.match.matched) {
            Shortfalls growth(L.said);
            if (!putback(L)) return noMapMemory;
            L.type = classify(ref, L);
            L.fit = facefit(ref, L);
            L.byfaces = faceorder(L.fit);
        }
    }
    return headFound;
}

HeadResult loadhead(const Reference& ref, LoadedHead& L, const char* file, bool wholeobject) {
    return loadhead(ref, L, file, [wholeobject](LoadedHead&) { return wholeobject; });
}

bool loadreference(const Reference& ref, LoadedHead& L, Failures& said) {
    {
        Shortfalls growth(said);
        if (!referencemesh(ref, L.m)) return false;
    }
    if (!sizemaps(L, said)) return false;
    for (int h = 0; h < HEADSIZE; h++) L.HP[size_t(h)] = L.PH[size_t(h)] = h;
    L.head = -1;
    L.marked = HEADSIZE;
    return true;
}

WriteResult writeinorder(LoadedHead& L, Order have, Order want, FILE* out, int packing, const Placement* back,
                         const XYZ* onto) {
    assert(isorder(have) && isorder(want));
    mesh& m = L.m;
    const int* HP = L.HP.data();
    const int* PH = L.PH.data();
    if (have == want && !back) return m.write_OBJ(out, packing) ? writeDone : writeFailed;
    // Snapshot, renumber and place back, write, restore: the mesh leaves as it came.
    Point* pp = static_cast<Point*>(Farrealloc(nullptr, sizeof(Point) * size_t(m.np), "farmalloc"));
    int32_t* qq = nullptr;
    xyz* dd = nullptr;
    if (pp && m.nq) qq = static_cast<int32_t*>(Farrealloc(nullptr, sizeof(int32_t) * size_t(m.nq), "farmalloc"));
    bool normals = back && m.nd > 0;
    if (pp && (!m.nq || qq) && normals) dd = static_cast<xyz*>(Farrealloc(nullptr, sizeof(xyz) * size_t(m.nd), "farmalloc"));
    if (!pp || (m.nq && !qq) || (normals && !dd)) {
        Farrealloc(qq, 0, "farmalloc");
        Farrealloc(pp, 0, "farmalloc");
        return writeNoMemory;
    }
    for (int k = 0; k < m.np; k++) pp[k] = m.point[k];
    for (int c = 0; c < m.nq; c++) qq[c] = m.pts[c].p;
    if (normals)
        for (int k = 0; k < m.nd; k++) dd[k] = m.d[k];
    if (want != have) {
        if (want == Order::business) reorder(m, pp, HP, PH, b2n, n2b);
        else reorder(m, pp, HP, PH, n2b, b2n);
    }
    if (back) {
        for (int k = 0; k < m.np; k++) {
            XYZ a = unplace(*back, xyzzy(m.point[k].a));
            // note: the unmoved vertexes would else be written as 1e-11 for 0
            if (int h = PH[k]; onto && h >= 0) {
                const XYZ& r = onto[h];
                if (std::fabs(a.x - r.x) < PUTBACKNEAR && std::fabs(a.y - r.y) < PUTBACKNEAR &&
                    std::fabs(a.z - r.z) < PUTBACKNEAR)
                    a = r;
            }
            m.point[k].a = xyz(a.x, a.y, a.z);
        }
        for (int k = 0; normals && k < m.nd; k++) {
            XYZ a = unturn(*back, xyzzy(m.d[k]));
            m.d[k] = xyz(a.x, a.y, a.z);
        }
    }
    int written = m.write_OBJ(out, packing);
    for (int k = 0; k < m.np; k++) m.point[k] = pp[k];
    for (int c = 0; c < m.nq; c++) m.pts[c].p = qq[c];
    if (normals)
        for (int k = 0; k < m.nd; k++) m.d[k] = dd[k];
    Farrealloc(dd, 0, "farmalloc");
    Farrealloc(qq, 0, "farmalloc");
    Farrealloc(pp, 0, "farmalloc");
    return written ? writeDone : writeFailed;
}

WriteResult writeinorder(LoadedHead& L, Order have, Order want, const char* name, const Placement* back,
                         const XYZ* onto) {
    wholefile w;
    if (!w.begin(name)) return writeFailed;
    WriteResult r = writeinorder(L, have, want, w.f, objpacking(name), back, onto);
    if (r != writeDone) return r;
    return w.commit() ? writeDone : writeFailed;
}

bool tablesscramble(const LoadedHead& L) {
    // note: a head whose vertexes lie in place in an order is that order's,
    // however its sculpt or faces hide it: the tables renumber it right
    return !L.match.matched && L.type == Order::none && L.byfaces == Order::none && 2 * L.onref >= HEADSIZE &&
           2 * L.inplace < L.onref;
}

std::string numberingwords(const LoadedHead& L) {
    std::string s;
    if (L.match.matched)
        s = "numbered some other way: " + std::to_string(L.match.bypos) + " of " + std::to_string(HEADSIZE) +
            " vertexes matched by position, the rest by their faces";
    if (L.welded) s += std::string(s.empty() ? "" : "; ") + std::to_string(L.welded) + " vertexes split at seams welded";
    return s;
}
