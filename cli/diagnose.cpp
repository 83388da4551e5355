#include "cli/diagnose.h"
#include "head/identify.h"

#include <cmath>

// The identifying threshold of the read command.
static const double threshold = sameheaddist;

static const XYZ* reference(int k) { return k == 0 ? bv : nv; }

void evidence(const HeadPositions& P, Evidence& e) {
    for (int k = 0; k < 2; k++) {
        const XYZ* T = reference(k);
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

// Least-squares fit of Q = s * T + t with the steps allowed, Q being the
// head with x negated when mirrored; the rest is measured after undoing the
// fit, so that it compares with the threshold in reference units.
static bool tryfit(const HeadPositions& P, const XYZ* T, bool mirror, bool scale, bool shift, Fit& f) {
    double sx = mirror ? -1 : 1;
    XYZ qm{0, 0, 0}, tm{0, 0, 0};
    if (shift) {
        for (int h = 0; h < HEADSIZE; h++) {
            qm.x += sx * P.p[h].x, qm.y += P.p[h].y, qm.z += P.p[h].z;
            tm.x += T[h].x, tm.y += T[h].y, tm.z += T[h].z;
        }
        qm = {qm.x / HEADSIZE, qm.y / HEADSIZE, qm.z / HEADSIZE};
        tm = {tm.x / HEADSIZE, tm.y / HEADSIZE, tm.z / HEADSIZE};
    }
    double s = 1;
    if (scale) {
        double qt = 0, tt = 0;
        for (int h = 0; h < HEADSIZE; h++) {
            double ax = T[h].x - tm.x, ay = T[h].y - tm.y, az = T[h].z - tm.z;
            qt += (sx * P.p[h].x - qm.x) * ax + (P.p[h].y - qm.y) * ay + (P.p[h].z - qm.z) * az;
            tt += ax * ax + ay * ay + az * az;
        }
        if (!(tt > 0)) return false;
        s = qt / tt;
        if (!(s > 0) || !std::isfinite(s)) return false;
    }
    XYZ t{qm.x - s * tm.x, qm.y - s * tm.y, qm.z - s * tm.z};
    double w = 0;
    for (int h = 0; h < HEADSIZE; h++) {
        double dx = (sx * P.p[h].x - t.x) / s - T[h].x;
        double dy = (P.p[h].y - t.y) / s - T[h].y;
        double dz = (P.p[h].z - t.z) / s - T[h].z;
        w += dx * dx + dy * dy + dz * dz;
    }
    if (!(w < threshold)) return false;
    f.mirrored = mirror;
    f.scaled = scale;
    f.shifted = shift;
    f.scale = s;
    f.shift = {sx * t.x, t.y, t.z};
    f.rest = w;
    return true;
}

int diagnose(const HeadPositions& P, Fit& f) {
    // Simplest explanation first: one step, then two, then all three.
    static const unsigned char steps[] = {1, 2, 4, 3, 5, 6, 7};  // 1 mirror, 2 scale, 4 shift
    for (unsigned char st : steps)
        for (int k = 0; k < 2; k++)
            if (tryfit(P, reference(k), st & 1, st & 2, st & 4, f)) {
                f.order = k == 0 ? Order::business : Order::nude;
                return 1;
            }
    return 0;
}

void suggest(const HeadPositions& P, Leaning& l) {
    l = {0, 0, 0, Order::none};
    for (int h = 0; h < HEADSIZE; h++) {
        if (b2n[h] == h + 1) continue;
        l.moved++;
        XYZ a = xyzzy(P.p[h]);
        double db = (a.x - bv[h].x) * (a.x - bv[h].x) + (a.y - bv[h].y) * (a.y - bv[h].y) +
                    (a.z - bv[h].z) * (a.z - bv[h].z);
        double dn = (a.x - nv[h].x) * (a.x - nv[h].x) + (a.y - nv[h].y) * (a.y - nv[h].y) +
                    (a.z - nv[h].z) * (a.z - nv[h].z);
        if (db < dn) l.business++;
        else if (dn < db) l.nude++;
    }
    int decided = l.business + l.nude;
    if (decided > 0 && 10 * l.business >= 9 * decided) l.probably = Order::business;
    else if (decided > 0 && 10 * l.nude >= 9 * decided) l.probably = Order::nude;
}
