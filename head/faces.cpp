// The reference head's faces and edges, and how a head's faces fit them.
#include "head/faces.h"

#include <algorithm>

FaceList reffaces;
RefEdges refedges;

namespace {

inline uint32_t edgekey(int a, int b) {
    if (a > b) std::swap(a, b);
    return uint32_t(a) * HEADSIZE + uint32_t(b);
}

// The distinct edges of a face list, as sorted keys; corners outside the
// head and edges from a vertex to itself are left out.
std::vector<uint32_t> edgesof(const FaceList& f) {
    std::vector<uint32_t> keys;
    keys.reserve(f.size());
    for (size_t i = 0; i < f.size();) {
        int n = f[i];
        if (n < 0 || size_t(n) > f.size() - i - 1) break;
        const int32_t* c = &f[i + 1];
        for (int k = 0; k < n && n >= 2; k++) {
            int a = c[k], b = c[(k + 1) % n];
            if (a >= 0 && b >= 0 && a < HEADSIZE && b < HEADSIZE && a != b) keys.push_back(edgekey(a, b));
        }
        i += size_t(n) + 1;
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

bool isedge(uint32_t k) { return std::binary_search(refedges.keys.begin(), refedges.keys.end(), k); }

}  // namespace

void usefaces(const FaceList& f) {
    reffaces.clear();
    for (size_t i = 0; i < f.size();) {
        int n = f[i];
        if (n < 0 || size_t(n) > f.size() - i - 1) break;
        bool ok = n >= 2;
        for (int k = 0; k < n; k++) ok = ok && f[i + 1 + size_t(k)] >= 0 && f[i + 1 + size_t(k)] < HEADSIZE;
        if (ok) reffaces.insert(reffaces.end(), f.begin() + long(i), f.begin() + long(i + 1 + size_t(n)));
        i += size_t(n) + 1;
    }
    const FaceList& g = reffaces;
    RefEdges& E = refedges;
    E.keys = edgesof(g);
    E.first.assign(HEADSIZE + 1, 0);
    for (uint32_t k : E.keys) E.first[k / HEADSIZE + 1]++, E.first[k % HEADSIZE + 1]++;
    for (int v = 0; v < HEADSIZE; v++) E.first[v + 1] += E.first[v];
    E.nbr.assign(size_t(E.first[HEADSIZE]), 0);
    std::vector<int32_t> at(E.first.begin(), E.first.end() - 1);
    for (uint32_t k : E.keys) {
        int a = int(k / HEADSIZE), b = int(k % HEADSIZE);
        E.nbr[size_t(at[a]++)] = b;
        E.nbr[size_t(at[b]++)] = a;
    }
}

// The built-in head's faces are the reference's until another is chosen.
static const bool builtinfirst = [] {
    usefaces(FaceList(builtinfaces, builtinfaces + builtinfacelen));
    return true;
}();

FaceList headfaces(const mesh& m, const int* PH, int g, Order have) {
    FaceList out;
    for (int f = 0; f < m.nf; f++) {
        const Face& F = m.fac[f];
        if ((g != -1 && F.g != g) || !F.q || F.n < 1) continue;
        bool whole = true;
        for (int c = 0; c < F.n && whole; c++) whole = F.q[c].p && PH[F.q[c].p - m.point] >= 0;
        if (!whole) continue;
        out.push_back(F.n);
        for (int c = 0; c < F.n; c++) {
            int h = PH[F.q[c].p - m.point];
            out.push_back(have == Order::nude ? n2b[h] - 1 : h);
        }
    }
    return out;
}

FaceFit facefit(const mesh& m, const int* PH, int g) {
    FaceFit fit;
    std::vector<uint32_t> keys = edgesof(headfaces(m, PH, g, Order::none));
    fit.edges = int(keys.size());
    for (uint32_t k : keys) {
        int a = int(k / HEADSIZE), b = int(k % HEADSIZE);
        fit.business += isedge(k);
        // note: read as Nude, head index h is Nude vertex h + 1, Business vertex n2b[h]
        fit.nude += isedge(edgekey(n2b[a] - 1, n2b[b] - 1));
    }
    return fit;
}

Order faceorder(const FaceFit& fit) {
    if (fit.edges == 0) return Order::none;
    // note: nearly all, so that a few faces cut or added keep their verdict;
    // clearly more than the other, so that a head that touches no renumbered
    // vertex's edges (or fits both) gets none.
    double b = double(fit.business) / fit.edges, n = double(fit.nude) / fit.edges;
    if (b >= 0.95 && b - n >= 0.02) return Order::business;
    if (n >= 0.95 && n - b >= 0.02) return Order::nude;
    return Order::none;
}

int referencemesh(mesh& m) {
    int32_t nf = 0, nq = 0;
    for (size_t i = 0; i < reffaces.size(); i += size_t(reffaces[i]) + 1) nf++, nq += reffaces[i];
    if (!m.setnp_(HEADSIZE, 1) || (nf && (!m.setnf_(nf, 1) || !m.setnq_(nq, 1)))) return 0;
    for (int k = 0; k < HEADSIZE; k++) m.addpoint(xyz(bv[k].x, bv[k].y, bv[k].z));
    if (m.np != HEADSIZE) return 0;
    for (size_t i = 0; i < reffaces.size(); i += size_t(reffaces[i]) + 1) {
        Face* F = m.addface(reffaces[i]);
        if (!F) return 0;
        for (int c = 0; c < F->n; c++) F->q[c].p = m.point + reffaces[i + 1 + size_t(c)];
    }
    return 1;
}
