// Finding the head in a mesh, telling its vertex order, and renumbering it.
#include "head/identify.h"

#include <cassert>
#include <cstring>

#include "head/reference.h"
#include "head/workflow.h"

int findhead(const mesh& m) {
    for (int k = 0; k < m.ng; k++)
        if (std::strcmp(nameof(m.group[k].name), "head") == 0) return k;
    return -1;
}

void markhead(mesh& m, int g) {
    int8_t all = g == -1 ? 1 : 0;
    for (int k = 0; k < m.np; k++) m.point[k].s = all;
    if (all) return;
    for (int f = 0; f < m.nf; f++) {
        const Face& F = m.fac[f];
        if (!F.q || F.g != g) continue;
        for (int c = 0; c < F.n; c++)
            if (F.q[c].p) m.point[F.q[c].p - 1].s = 1;
    }
}

int countmarked(const mesh& m) {
    int n = 0;
    for (int k = 0; k < m.np; k++) n += m.point[k].s != 0;
    return n;
}

void buildmaps(const mesh& m, int* HP, int* PH) {
    assert(countmarked(m) == HEADSIZE && "buildmaps: the marks must be on HEADSIZE points");
    int l = 0;
    for (int k = 0; k < m.np; k++) {
        // note: a surplus of marks maps nothing past the table, in a build without asserts
        if (m.point[k].s && l < HEADSIZE) {
            PH[k] = l;
            HP[l++] = k;
        } else {
            PH[k] = -1;
        }
    }
}

// HP and PH as buildmaps makes them: each other's inverse over the head.
[[maybe_unused]] static bool mapsagree(const mesh& m, const int* HP, const int* PH) {
    for (int h = 0; h < HEADSIZE; h++)
        if (HP[h] < 0 || HP[h] >= m.np || (PH && PH[HP[h]] != h)) return false;
    return true;
}

double headdist(const mesh& m, const int* HP, const XYZ* T) {
    assert(T && mapsagree(m, HP, nullptr));
    double w = 0;
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ P = xyzzy(m.point[HP[h]].a);
        double dx = P.x - T[h].x, dy = P.y - T[h].y, dz = P.z - T[h].z;
        w += dx * dx + dy * dy + dz * dz;
    }
    return w;
}

Order classify(const Reference& ref, const LoadedHead& L) {
    // note: Nude is tried only when Business fails, so a head passing both is Business
    if (headdist(L.m, L.HP.data(), ref.bv.data()) < sameheaddist) return Order::business;
    if (headdist(L.m, L.HP.data(), ref.nv.data()) < sameheaddist) return Order::nude;
    return Order::none;
}

void reorder(mesh& m, const Point* pp, const int* HP, const int* PH, const int16_t* Tp,
             const int16_t* Tc) {
    assert(pp && Tp && Tc && Tp != Tc && mapsagree(m, HP, PH));
    for (int k = 0; k < m.np; k++) {
        int h = PH[k];
        if (h >= 0) m.point[k] = pp[HP[Tp[h] - 1]];
    }
    for (int c = 0; c < m.nq; c++) {
        int32_t p = m.pts[c].p;
        if (!p) continue;
        int h = PH[p - 1];
        if (h >= 0) m.pts[c].p = HP[Tc[h] - 1] + 1;
    }
}
