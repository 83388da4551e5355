// The reference head's faces and edges, and how a head's faces fit them.
#include "head/faces.h"

#include <algorithm>

#include "head/reference.h"
#include "head/workflow.h"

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

bool isedge(const RefEdges& E, uint32_t k) { return std::binary_search(E.keys.begin(), E.keys.end(), k); }

}  // namespace

FaceList headonlyfaces(const FaceList& f) {
    FaceList out;
    for (size_t i = 0; i < f.size();) {
        int n = f[i];
        if (n < 0 || size_t(n) > f.size() - i - 1) break;
        bool ok = n >= 2;
        for (int k = 0; k < n; k++) ok = ok && f[i + 1 + size_t(k)] >= 0 && f[i + 1 + size_t(k)] < HEADSIZE;
        if (ok) out.insert(out.end(), f.begin() + long(i), f.begin() + long(i + 1 + size_t(n)));
        i += size_t(n) + 1;
    }
    return out;
}

RefEdges edgesoffaces(const FaceList& g) {
    RefEdges E;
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
    return E;
}

FaceList headfaces(const LoadedHead& L, Order have) {
    const mesh& m = L.m;
    const int* PH = L.PH.data();
    int g = L.head;
    FaceList out;
    for (int f = 0; f < m.nf; f++) {
        const Face& F = m.fac[f];
        if ((g != -1 && F.g != g) || !F.q || F.n < 1) continue;
        bool whole = true;
        for (int c = 0; c < F.n && whole; c++) whole = F.q[c].p && PH[F.q[c].p - 1] >= 0;
        if (!whole) continue;
        out.push_back(F.n);
        for (int c = 0; c < F.n; c++) {
            int h = PH[F.q[c].p - 1];
            out.push_back(have == Order::nude ? n2b[h] - 1 : h);
        }
    }
    return out;
}

FaceFit facefit(const Reference& ref, const LoadedHead& L) {
    FaceFit fit;
    std::vector<uint32_t> keys = edgesof(headfaces(L, Order::none));
    fit.edges = int(keys.size());
    for (uint32_t k : keys) {
        int a = int(k / HEADSIZE), b = int(k % HEADSIZE);
        fit.business += isedge(ref.edges, k);
        // note: read as Nude, head index h is Nude vertex h + 1, Business vertex n2b[h]
        fit.nude += isedge(ref.edges, edgekey(n2b[a] - 1, n2b[b] - 1));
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

int referencemesh(const Reference& ref, mesh& m) {
    const FaceList& f = ref.faces;
    int32_t nf = 0, nq = 0;
    for (size_t i = 0; i < f.size(); i += size_t(f[i]) + 1) nf++, nq += f[i];
    if (!m.setnp_(HEADSIZE, 1) || (nf && (!m.setnf_(nf, 1) || !m.setnq_(nq, 1)))) return 0;
    for (int k = 0; k < HEADSIZE; k++) m.addpoint(xyz(ref.bv[size_t(k)].x, ref.bv[size_t(k)].y, ref.bv[size_t(k)].z));
    if (m.np != HEADSIZE) return 0;
    for (size_t i = 0; i < f.size(); i += size_t(f[i]) + 1) {
        Face* F = m.addface(f[i]);
        if (!F) return 0;
        for (int c = 0; c < F->n; c++) F->q[c].p = f[i + 1 + size_t(c)] + 1;
    }
    return 1;
}
