// The mesh's arrays: emptying, releasing, and exact growth with pointer fix-up.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "mesh/mesh.h"
#include "platform/files/files.h"

static void* sysrealloc(void* p, size_t n) { return realloc(p, n); }
void* (*MemRealloc)(void* p, size_t n) = sysrealloc;

void* Farrealloc(void* p, size_t n, const char* name) {
    if (n == 0) {
        free(p);
        return nullptr;
    }
    void* r = MemRealloc(p, n);
    if (!r) shortfall(name);
    else plat::Hugepages(r, n);
    return r;
}

uint64_t RecordLimit = uint64_t(4) << 30;

bool recordsfit(uint64_t bytes) {
    if (bytes > RecordLimit) return false;
    uint64_t there = plat::AvailableMemory();
    return there == 0 || bytes <= there;
}

void mesh::initialize(int j) {
    if (j) delarrays();
    mtllib = nullptr;
    point = nullptr;
    np = np_ = 0;
    pts = nullptr;
    nq = nq_ = 0;
    fac = nullptr;
    nf = nf_ = 0;
    group = nullptr;
    ng = ng_ = 0;
    currentgroup = 0;
    mat = nullptr;
    nmat = nmat_ = 0;
    currentmat = 0;
    d = nullptr;
    nd = nd_ = 0;
    t = nullptr;
    nt = nt_ = 0;
}

void mesh::delarrays() {
    for (int i = 0; i < ng; i++) Farrealloc(group[i].name, 0, "group");
    for (int i = 0; i < nmat; i++) Farrealloc(mat[i].name, 0, "mat");
    Farrealloc(mtllib, 0, "mtllib");
    Farrealloc(point, 0, "point");
    Farrealloc(pts, 0, "pts");
    Farrealloc(fac, 0, "fac");
    Farrealloc(group, 0, "group");
    Farrealloc(mat, 0, "mat");
    Farrealloc(d, 0, "d");
    Farrealloc(t, 0, "t");
}

// Resizes one array to x records. On a move, fix(old, new) re-points what
// points into it; old is the former address as an integer, so that nothing
// is computed from a freed pointer.
template <class T, class Fix>
static int grow(T*& arr, int32_t& cap, int x, int k, const char* label, Fix fix) {
    if (k ? cap == x : cap >= x) return 1;
    uintptr_t old = reinterpret_cast<uintptr_t>(arr);
    T* nw = static_cast<T*>(Farrealloc(arr, size_t(x) * sizeof(T), label));
    if (!nw && x != 0) return 0;  // the old block is still held
    arr = nw;
    cap = x;
    if (reinterpret_cast<uintptr_t>(nw) != old) fix(old, nw);
    return nw ? 1 : 0;
}

// The record at the same index in the moved array (null when it is gone).
template <class T>
static T* moved(T* p, uintptr_t old, T* nw) {
    if (!p) return nullptr;
    if (!nw) return nullptr;
    return nw + (reinterpret_cast<uintptr_t>(p) - old) / sizeof(T);
}

static void none(uintptr_t, void*) {}

int mesh::setnp_(int x, int k) { return grow(point, np_, x, k, "point", none); }

int mesh::setnt_(int x, int k) { return grow(t, nt_, x, k, "t", none); }

int mesh::setnd_(int x, int k) { return grow(d, nd_, x, k, "d", none); }

int mesh::setnq_(int x, int k) {
    return grow(pts, nq_, x, k, "q", [this](uintptr_t old, fcinfo* nw) {
        for (int i = 0; i < nf; i++) fac[i].q = moved(fac[i].q, old, nw);
    });
}

int mesh::setnf_(int x, int k) { return grow(fac, nf_, x, k, "fac", none); }
int mesh::setng_(int x, int k) { return grow(group, ng_, x, k, "group", none); }
int mesh::setnmat_(int x, int k) { return grow(mat, nmat_, x, k, "mat", none); }
