// The steps from a read mesh to a head ready to identify, draw and write.
#include "head/workflow.h"

#include <cassert>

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

HeadResult loadhead(LoadedHead& L, const char* file, const WholeObject& wholeobject) {
    int read = L.m.readOBJ(file, L.said);
    HeadResult r = findheadgroup(L.m, read, L.head);
    if (r == noHeadGroup && L.m.np == HEADSIZE && wholeobject(L)) r = headFound;
    if (r != headFound) return r;
    if (!sizemaps(L, L.said)) return noMapMemory;
    r = maphead(L.m, L.head, L.HP.data(), L.PH.data(), L.marked);
    if (r != headFound) {
        L.HP.clear();
        L.PH.clear();
        return r;
    }
    L.type = classify(L.m, L.HP.data());
    L.fit = facefit(L.m, L.PH.data(), L.head);
    L.byfaces = faceorder(L.fit);
    return headFound;
}

HeadResult loadhead(LoadedHead& L, const char* file, bool wholeobject) {
    return loadhead(L, file, [wholeobject](LoadedHead&) { return wholeobject; });
}

bool loadreference(LoadedHead& L, Failures& said) {
    {
        Shortfalls growth(said);
        if (!referencemesh(L.m)) return false;
    }
    if (!sizemaps(L, said)) return false;
    for (int h = 0; h < HEADSIZE; h++) L.HP[size_t(h)] = L.PH[size_t(h)] = h;
    L.head = -1;
    L.marked = HEADSIZE;
    return true;
}

WriteResult writeinorder(mesh& m, const int* HP, const int* PH, Order have, Order want, FILE* out, int packing,
                         const Placement* back) {
    assert(isorder(have) && isorder(want));
    if (have == want && !back) return m.write_OBJ(out, packing) ? writeDone : writeFailed;
    // Snapshot, renumber and place back, write, restore: the mesh leaves as it came.
    Point* pp = static_cast<Point*>(Farrealloc(nullptr, sizeof(Point) * size_t(m.np), "farmalloc"));
    Point** qq = nullptr;
    xyz* dd = nullptr;
    if (pp && m.nq) qq = static_cast<Point**>(Farrealloc(nullptr, sizeof(Point*) * size_t(m.nq), "farmalloc"));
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

WriteResult writeinorder(mesh& m, const int* HP, const int* PH, Order have, Order want, const char* name,
                         const Placement* back) {
    wholefile w;
    if (!w.begin(name)) return writeFailed;
    WriteResult r = writeinorder(m, HP, PH, have, want, w.f, objpacking(name), back);
    if (r != writeDone) return r;
    return w.commit() ? writeDone : writeFailed;
}
