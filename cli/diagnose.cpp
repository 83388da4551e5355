#include "cli/diagnose.h"
#include "head/identify.h"

void evidence(const Reference& ref, const HeadPositions& P, Evidence& e) {
    for (int k = 0; k < 2; k++) {
        const XYZ* T = ref.in(k == 0 ? Order::business : Order::nude);
        double w = 0;
        int n = 0;
        for (int h = 0; h < HEADSIZE; h++) {
            XYZ a = xyzzy(P.p[h]);
            double dx = a.x - T[h].x, dy = a.y - T[h].y, dz = a.z - T[h].z;
            w += dx * dx + dy * dy + dz * dz;
            n += P.p[h].x == float(T[h].x) && P.p[h].y == float(T[h].y) && P.p[h].z == float(T[h].z);
        }
        e.dist[k] = w;
        e.exact[k] = n;
    }
}

void suggest(const Reference& ref, const HeadPositions& P, Leaning& l) {
    const XYZ *B = ref.bv.data(), *N = ref.nv.data();
    l = {0, 0, 0, Order::none};
    for (int h = 0; h < HEADSIZE; h++) {
        if (b2n[h] == h + 1) continue;
        l.moved++;
        XYZ a = xyzzy(P.p[h]);
        double db = (a.x - B[h].x) * (a.x - B[h].x) + (a.y - B[h].y) * (a.y - B[h].y) +
                    (a.z - B[h].z) * (a.z - B[h].z);
        double dn = (a.x - N[h].x) * (a.x - N[h].x) + (a.y - N[h].y) * (a.y - N[h].y) +
                    (a.z - N[h].z) * (a.z - N[h].z);
        if (db < dn) l.business++;
        else if (dn < db) l.nude++;
    }
    int decided = l.business + l.nude;
    if (decided > 0 && 10 * l.business >= 9 * decided) l.probably = Order::business;
    else if (decided > 0 && 10 * l.nude >= 9 * decided) l.probably = Order::nude;
}
