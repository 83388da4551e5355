// Makes the stand-in reference head and the sample files made from it.
//
//   standin HEAD.obj SAMPLEDIR
//
// The real Business Man head cannot be shipped, so the program carries this
// stand-in, built to every published fact about the real one: 3502 distinct
// positions with six decimals, the exact ranges, 108 vertexes on the plane
// x = 0, the published vertexes, and the distance 0.0033358288 between the
// two orders.
//
// How the surface is made. Seen from a centre inside the head, the surface
// is the outermost crossing, along each direction, of a smooth implicit head
// (skull, face, jaw, chin, brow, cheeks, eyes, nose, lips, ears and neck
// joined by a smooth minimum). The directions form 53 rings around an axis
// running from the published top vertex to the published bottom one, which
// are the two poles; the rings pinch together at the lips. Rings 2-3, 4-5, ...
// pair up, and each pair is numbered as a zigzag strip, so that consecutive
// numbers are neighbours on the surface; the strips are laid out so that the
// published vertexes get their numbers. Then the published positions are
// pinned (the surface around them follows), the ranges are made exact, and
// the spacing within the groups that the two orders number differently is
// scaled, and finally tuned to the micrometre, so that the two orders lie
// exactly 0.0033358288 apart. Everything is deterministic.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef M_PI  // not in strict ISO C++ headers (mingw-w64)
#define M_PI 3.14159265358979323846
#endif

#include "head/check/check.h"
#include "head/facts.h"
#include "head/head.h"
#include "head/renumber.h"

namespace {

// ---- vectors -------------------------------------------------------------

struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V a) { return std::sqrt(dot(a, a)); }
V unit(V a) { return a * (1 / len(a)); }
V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "standin: %s\n", what);
    std::exit(1);
}

// ---- the published facts -------------------------------------------------

const int64_t XMIN = facts::LO[0], XMAX = facts::HI[0], YMIN = facts::LO[1], YMAX = facts::HI[1],
              ZMIN = facts::LO[2], ZMAX = facts::HI[2];  // micrometres
const int64_t TARGET = facts::ORDERS_APART;

// The published vertexes, pinned where they belong.
struct Pin {
    int number;
    V at;
};
const std::vector<Pin> PINS = [] {
    std::vector<Pin> v;
    for (const facts::Row& r : facts::ROWS) v.push_back({r.number, {r.p[0] * 1e-6, r.p[1] * 1e-6, r.p[2] * 1e-6}});
    return v;
}();
V pin(int number) {
    for (const Pin& p : PINS)
        if (p.number == number) return p.at;
    fail("no such pin");
}

// ---- the implicit head: negative inside ---------------------------------

double smin(double a, double b, double k) {
    double h = std::max(k - std::fabs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}
double smax(double a, double b, double k) { return -smin(-a, -b, k); }

double ellipsoid(V p, V c, V r) {
    V q = p - c;
    V a{q.x / r.x, q.y / r.y, q.z / r.z};
    V b{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)};
    double k0 = len(a), k1 = len(b);
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(r.x, std::min(r.y, r.z));
}

// An ellipsoid whose level cuts are superellipses of exponent n: flatter
// fronts and sides.
double superellipsoid(V p, V c, V r, double n) {
    double x = std::fabs(p.x - c.x) / r.x, y = (p.y - c.y) / r.y, z = std::fabs(p.z - c.z) / r.z;
    double h = std::pow(std::pow(x, n) + std::pow(z, n), 2.0 / n);
    return (std::sqrt(h + y * y) - 1) * std::min(r.x, std::min(r.y, r.z));
}

double field(V p) {
    V q{std::fabs(p.x), p.y, p.z};  // mirror: paired features on both sides
    double d = superellipsoid(p, {0, 0.7115, -0.002}, {0.0305, 0.041, 0.0398}, 2.3);
    d = smin(d, superellipsoid(p, {0, 0.6975, 0.006}, {0.0265, 0.031, 0.0302}, 3.0), 0.010);
    d = smin(d, superellipsoid(p, {0, 0.6865, 0.005}, {0.0282, 0.0155, 0.0285}, 2.5), 0.008);
    d = smin(d, ellipsoid(p, {0, 0.6755, 0.0293}, {0.0118, 0.0050, 0.0086}), 0.004);
    d = smin(d, ellipsoid(p, {0, 0.7135, 0.0312}, {0.0225, 0.0045, 0.0074}), 0.004);
    d = smin(d, ellipsoid(q, {0.0185, 0.6975, 0.0262}, {0.0085, 0.0065, 0.0070}), 0.005);
    d = smax(d, -ellipsoid(q, {0.0118, 0.7065, 0.0405}, {0.0078, 0.0052, 0.0062}), 0.003);
    d = smin(d, ellipsoid(q, {0.0118, 0.7063, 0.0303}, {0.0066, 0.0060, 0.0066}), 0.0015);
    d = smin(d, ellipsoid(p, {0, 0.7035, 0.0385}, {0.0042, 0.0095, 0.0062}), 0.003);
    d = smin(d, ellipsoid(p, {0, 0.6955, 0.04485}, {0.0053, 0.0046, 0.0049}), 0.003);
    d = smin(d, ellipsoid(q, {0.0052, 0.6945, 0.0405}, {0.0037, 0.0033, 0.0040}), 0.002);
    d = smin(d, ellipsoid(p, {0, 0.6812, 0.0343}, {0.0115, 0.0032, 0.0048}), 0.003);
    d = smin(d, ellipsoid(p, {0, 0.6762, 0.0338}, {0.0105, 0.0033, 0.0047}), 0.003);
    d = smin(d, ellipsoid(q, {0.0343, 0.7005, -0.0050}, {0.0042, 0.0115, 0.0068}), 0.006);
    // The neck: a tube with flattish sides, its end rising towards the back
    // from the lowest point of the head.
    double tube = (std::cbrt(std::pow(q.x / 0.0233, 3) + std::pow(std::fabs(p.z + 0.007) / 0.023, 3)) - 1) * 0.0233;
    double cut = (0.65377 + 3.5 * (p.z - 0.014186) * (p.z - 0.014186) + 2 * p.x * p.x) - p.y;
    double neck = std::max(smax(tube, cut, 0.002), p.y - 0.695);
    return smin(d, neck, 0.004);
}

// ---- directions from the centre -----------------------------------------

struct Frame {
    V c, a, f, s;  // centre, axis (up), front, side (+x)
};

Frame makeframe() {
    V top = pin(2097), bottom = pin(1973);
    double t = (top.y - 0.700) / (top.y - bottom.y);
    Frame fr;
    fr.c = top + (bottom - top) * t;
    fr.a = unit(top - fr.c);
    V ez{0, 0, 1};
    fr.f = unit(ez - fr.a * dot(ez, fr.a));
    fr.s = {1, 0, 0};
    return fr;
}

// theta from the axis, phi around it from the front towards +x.
V direction(const Frame& fr, double th, double ph) {
    return fr.a * std::cos(th) + (fr.f * std::cos(ph) + fr.s * std::sin(ph)) * std::sin(th);
}

// The outermost crossing of the surface along direction d.
V cast(const Frame& fr, V d) {
    const double step = 0.00025;
    double t = 0.09;
    while (t > step && field(fr.c + d * t) >= 0) t -= step;
    double lo = t, hi = t + step;
    for (int i = 0; i < 60; i++) {
        double m = (lo + hi) / 2;
        (field(fr.c + d * m) < 0 ? lo : hi) = m;
    }
    V p = fr.c + d * lo;
    if (d.x == 0) p.x = 0;
    return p;
}

void angles(const Frame& fr, V p, double& th, double& ph) {
    V d = unit(p - fr.c);
    th = std::acos(std::max(-1.0, std::min(1.0, dot(d, fr.a))));
    ph = std::atan2(dot(d, fr.s), dot(d, fr.f));
}

// ---- the grid of rings ---------------------------------------------------

const int NRINGS = 53;   // ring 0 alone, then pairs (1,2), (3,4), ... (51,52)
const int NPAIRS = 26;
const int TOPRING = 8;   // vertexes of ring 0
const double WARP = 0.3; // columns gather towards the face: phi = u - WARP sin u

struct Grid {
    Frame fr;
    int M[NRINGS];
    std::vector<int> id[NRINGS];       // vertex of each column
    std::vector<double> th[NRINGS], ps[NRINGS];  // angles; ps in [0, 2 pi)
    int top, bottom;
    std::vector<V> pos;
    std::vector<int> ring, col;        // -1 for the poles
    std::vector<std::vector<int>> faces;
};

double colangle(int j, int M) {
    double u = 2 * M_PI * j / M;
    return u - WARP * std::sin(u);
}
double signedangle(double ps) { return ps > M_PI ? ps - 2 * M_PI : ps; }

// Average arc length along the meridians, normalised to 0..1, at NT+1 thetas.
std::vector<double> meridianlength(const Frame& fr, int NT) {
    std::vector<double> s(NT + 1, 0.0);
    const int NPH = 16;
    for (int k = 0; k < NPH; k++) {
        double ph = 2 * M_PI * k / NPH;
        std::vector<double> a(NT + 1, 0.0);
        V prev = cast(fr, direction(fr, 0, ph));
        for (int i = 1; i <= NT; i++) {
            V p = cast(fr, direction(fr, M_PI * i / NT, ph));
            a[i] = a[i - 1] + len(p - prev);
            prev = p;
        }
        for (int i = 0; i <= NT; i++) s[i] += a[i] / a[NT] / NPH;
    }
    return s;
}

// The base theta of each ring, with the middle rings shifted by beta spacings.
std::vector<double> ringthetas(const std::vector<double>& s, double beta) {
    int NT = int(s.size()) - 1;
    std::vector<double> th(NRINGS);
    for (int i = 0; i < NRINGS; i++) {
        double u = (i + 1 + beta * std::sin(M_PI * (i + 1) / (NRINGS + 1))) / (NRINGS + 1);
        int k = 1;
        while (k < NT && s[k] < u) k++;
        double f = (u - s[k - 1]) / (s[k] - s[k - 1]);
        th[i] = M_PI * (k - 1 + f) / NT;
    }
    return th;
}

// The lips: rings near the crease theta tc are drawn towards it on the face.
double pinch(double th, double ph, double tc) {
    const double A = 0.8, sigma = 0.07;
    double g = std::exp(-std::pow(ph / 0.32, 4));
    double u = (th - tc) / sigma;
    return th - g * A * (th - tc) * std::exp(-u * u);
}

Grid makegrid() {
    Grid g;
    g.fr = makeframe();
    std::vector<double> s = meridianlength(g.fr, 720);

    // Put the lip crease in the middle of a pair: 515 on the upper ring, 516 on the lower.
    double tc, ph;
    angles(g.fr, (pin(515) + pin(516)) * 0.5, tc, ph);
    double bestbeta = 0, best = 1e9;
    for (int k = -18; k <= 18; k++) {
        double beta = k * 0.05;
        std::vector<double> th = ringthetas(s, beta);
        for (int q = 0; q < NPAIRS; q++) {
            double u = th[2 * q + 1], l = th[2 * q + 2];
            if (u < tc && tc < l) {
                double off = std::fabs((tc - (u + l) / 2) / (l - u));
                if (off < best) best = off, bestbeta = beta;
            }
        }
    }
    std::vector<double> base = ringthetas(s, bestbeta);

    // Vertexes per ring: ring 0 has TOPRING; the two rings of a pair share a
    // count, shared out by circumference (largest remainders), even.
    double C[NPAIRS], total = 0;
    for (int q = 0; q < NPAIRS; q++) {
        C[q] = 0;
        for (int r = 2 * q + 1; r <= 2 * q + 2; r++) {
            const int N = 256;
            V prev = cast(g.fr, direction(g.fr, base[r], colangle(N - 1, N)));
            for (int j = 0; j < N; j++) {
                V p = cast(g.fr, direction(g.fr, base[r], colangle(j, N)));
                C[q] += len(p - prev);
                prev = p;
            }
        }
        total += C[q];
    }
    const int halves = (HEADSIZE - 2 - TOPRING) / 4;  // sum over pairs of M/2
    int m[NPAIRS], given = 0;
    double rest[NPAIRS];
    for (int q = 0; q < NPAIRS; q++) {
        double e = C[q] / total * halves;
        m[q] = int(e);
        rest[q] = e - m[q];
        given += m[q];
    }
    while (given < halves) {
        int b = 0;
        for (int q = 1; q < NPAIRS; q++)
            if (rest[q] > rest[b]) b = q;
        m[b]++, rest[b] = -1, given++;
    }
    g.M[0] = TOPRING;
    for (int q = 0; q < NPAIRS; q++) g.M[2 * q + 1] = g.M[2 * q + 2] = 2 * m[q];

    // Vertexes: the top pole, the rings, the bottom pole.
    auto add = [&](V p, int r, int c) {
        g.pos.push_back(p);
        g.ring.push_back(r);
        g.col.push_back(c);
        return int(g.pos.size()) - 1;
    };
    g.top = add(pin(2097), -1, -1);
    for (int r = 0; r < NRINGS; r++) {
        int M = g.M[r];
        g.id[r].assign(M, -1);
        g.th[r].assign(M, 0);
        g.ps[r].assign(M, 0);
        for (int j = 0; j <= M / 2; j++) {
            double ps = colangle(j, M);
            double th = pinch(base[r], ps, tc);
            V p = cast(g.fr, direction(g.fr, th, ps));
            if (j == 0 || j == M / 2) p.x = 0;
            g.th[r][j] = th, g.ps[r][j] = ps;
            g.id[r][j] = add(p, r, j);
            if (j != 0 && j != M / 2) {  // its mirror image
                g.th[r][M - j] = th, g.ps[r][M - j] = 2 * M_PI - ps;
                g.id[r][M - j] = add({-p.x, p.y, p.z}, r, M - j);
            }
        }
    }
    g.bottom = add(pin(1973), -1, -1);
    if (int(g.pos.size()) != HEADSIZE) fail("the grid does not have 3502 vertexes");

    // Faces: fans at the poles, quads within a pair, zips between unequal rings.
    for (int j = 0; j < g.M[0]; j++)
        g.faces.push_back({g.top, g.id[0][j], g.id[0][(j + 1) % g.M[0]]});
    for (int r = 0; r + 1 < NRINGS; r++) {
        const std::vector<int>& A = g.id[r];
        const std::vector<int>& B = g.id[r + 1];
        int m1 = int(A.size()), n1 = int(B.size());
        if (m1 == n1) {
            for (int j = 0; j < m1; j++)
                g.faces.push_back({A[j], A[(j + 1) % m1], B[(j + 1) % m1], B[j]});
            continue;
        }
        int i = 0, j = 0;
        while (i < m1 || j < n1) {
            double na = i < m1 ? (i + 1 < m1 ? g.ps[r][i + 1] : 2 * M_PI) : 1e9;
            double nb = j < n1 ? (j + 1 < n1 ? g.ps[r + 1][j + 1] : 2 * M_PI) : 1e9;
            if (na <= nb) {
                g.faces.push_back({A[i % m1], A[(i + 1) % m1], B[j % n1]});
                i++;
            } else {
                g.faces.push_back({A[i % m1], B[(j + 1) % n1], B[j % n1]});
                j++;
            }
        }
    }
    int L = g.M[NRINGS - 1];
    for (int j = 0; j < L; j++)
        g.faces.push_back({g.bottom, g.id[NRINGS - 1][(j + 1) % L], g.id[NRINGS - 1][j]});
    return g;
}

// Turns every face to face outwards (counter-clockwise seen from outside).
void orient(Grid& g) {
    for (std::vector<int>& f : g.faces) {
        V n{0, 0, 0}, m{0, 0, 0};
        for (size_t i = 0; i < f.size(); i++) {
            V a = g.pos[f[i]], b = g.pos[f[(i + 1) % f.size()]];
            n = n + cross(a, b);
            m = m + a;
        }
        m = m * (1.0 / f.size());
        if (dot(n, m - g.fr.c) < 0) std::reverse(f.begin(), f.end());
    }
}

// ---- numbering -----------------------------------------------------------

// The moved group (index) of each Business number, -1 for fixed ones.
std::vector<int> groupof() {
    std::vector<int> gid(HEADSIZE + 2, -1);
    int n = 0;
    for (int k : SWAPS) gid[k] = gid[k + 1] = n++;
    for (const auto& r : ROTATIONS) {
        for (int i = 0; i < (r[3] ? 4 : 3); i++) gid[r[i]] = n;
        n++;
    }
    return gid;
}

// The zigzag cycle through a pair of rings: columns c0, c0+dir, ...; in the
// s-th column the upper ring first when s + ph is even. Consecutive entries,
// and the last and the first, are neighbours on the surface.
std::vector<int> zigzag(const Grid& g, int q, int c0, int dir, int ph) {
    const std::vector<int>& U = g.id[2 * q + 1];
    const std::vector<int>& L = g.id[2 * q + 2];
    int M = int(U.size());
    std::vector<int> z;
    for (int s = 0; s < M; s++) {
        int c = ((c0 + dir * s) % M + M) % M;
        bool upfirst = (s + ph) % 2 == 0;
        z.push_back(upfirst ? U[c] : L[c]);
        z.push_back(upfirst ? L[c] : U[c]);
    }
    return z;
}

std::vector<int> rotated(const std::vector<int>& z, int k) {
    std::vector<int> r(z.begin() + k, z.end());
    r.insert(r.end(), z.begin(), z.begin() + k);
    return r;
}

double sq(V a) { return dot(a, a); }

struct Numbering {
    std::vector<int> vertex;  // Business number - 1 -> grid vertex
    std::vector<int> pairs;   // pair index of each anchored strip, to report
};

Numbering number(const Grid& g) {
    const std::vector<int> gid = groupof();
    auto allowed = [&](int e) { return gid[e] < 0 || gid[e] != gid[e + 1]; };
    auto at = [&](int q, bool up, int c) {
        const std::vector<int>& R = g.id[2 * q + 1 + (up ? 0 : 1)];
        int M = int(R.size());
        return R[((c % M) + M) % M];
    };

    // Which pair and columns fit each published group best, each group on a
    // strip of its own: the lips first, then the chin, 1, 3502, the neck.
    std::vector<int> used;
    auto free = [&](int q) { return std::find(used.begin(), used.end(), q) == used.end(); };
    int qm = -1;
    double best = 1e9;
    for (int q = 0; q < NPAIRS; q++) {
        double c = sq(g.pos[at(q, true, -1)] - pin(514)) + sq(g.pos[at(q, true, 0)] - pin(515)) +
                   sq(g.pos[at(q, false, 0)] - pin(516));
        if (c < best) best = c, qm = q;
    }
    used.push_back(qm);
    int qc = -1;
    bool upc = true;
    best = 1e9;
    for (int q = 0; q < NPAIRS; q++)
        for (int up = 0; up < 2 && free(q); up++) {
            double c = sq(g.pos[at(q, up, 0)] - pin(120)) + sq(g.pos[at(q, up, -1)] - pin(121));
            if (c < best) best = c, qc = q, upc = up;
        }
    used.push_back(qc);
    auto nearest = [&](V p, int& q, bool& up, int& c) {
        double b = 1e9;
        for (int r = 1; r < NRINGS; r++)
            for (int j = 0; j < g.M[r] && free((r - 1) / 2); j++) {
                double e = sq(g.pos[g.id[r][j]] - p);
                if (e < b) b = e, q = (r - 1) / 2, up = r % 2 == 1, c = j;
            }
        used.push_back(q);
    };
    int qe, ce, qj, cj;
    bool upe, upj;
    nearest(pin(1), qe, upe, ce);
    nearest(pin(3502), qj, upj, cj);
    int qn = -1, jn = 0, dn = 1;
    best = 1e9;
    for (int q = 0; q < NPAIRS; q++)
        for (int j = 0; j < g.M[2 * q + 1] && free(q); j++)
            for (int d = -1; d <= 1; d += 2) {
                double e = sq(g.pos[at(q, false, j)] - pin(1754)) +
                           sq(g.pos[at(q, true, j)] - pin(1755)) +
                           sq(g.pos[at(q, true, j + d)] - pin(1756)) +
                           sq(g.pos[at(q, false, j + d)] - pin(1757));
                if (e < best) best = e, qn = q, jn = j, dn = d;
            }

    // The strips that hold published vertexes, cut so that they fall right.
    // 1: the first of its strip.
    std::vector<int> E = zigzag(g, qe, ce, 1, upe ? 0 : 1);
    // 120 then 121 along the same ring, towards -x: 120 second in its column.
    std::vector<int> Cz = rotated(zigzag(g, qc, 0, -1, upc ? 1 : 0), 1);
    // 514 (column -1, upper), 515 (column 0, upper), 516 (column 0, lower).
    std::vector<int> Mo = rotated(zigzag(g, qm, -1, 1, 1), 1);
    // 1754 lower, 1755 upper in one column, 1756 upper, 1757 lower in the next.
    std::vector<int> Nk = zigzag(g, qn, jn, dn, 1);
    // 3502: the last of its strip.
    std::vector<int> J = zigzag(g, qj, cj, 1, upj ? 0 : 1);
    std::reverse(J.begin(), J.end());  // the pin last

    // The other pieces, top to bottom, to fill between.
    std::vector<std::vector<int>> pending;
    pending.push_back(g.id[0]);
    for (int q = 0; q < NPAIRS; q++) {
        if (q == qc || q == qm || q == qn || q == qj) continue;
        if (q == qe) {
            pending.push_back(std::vector<int>(E.begin() + 119, E.end()));
            continue;
        }
        pending.push_back(zigzag(g, q, 0, 1, 0));
    }
    // The end of J: as long a tail as a boundary allows.
    int K = int(J.size());
    while (!allowed(HEADSIZE - K)) K--;
    if (K < int(J.size())) pending.push_back(std::vector<int>(J.begin(), J.end() - K));

    Numbering nb;
    std::vector<int>& out = nb.vertex;
    // A rotation of four is one quad of its strip only when it begins a
    // column; otherwise its ends lie three edges apart.
    auto onquads = [&](const std::vector<int>& piece, int n, int e) {
        for (const auto& r : ROTATIONS) {
            if (!r[3]) continue;
            int a = *std::min_element(r, r + 4);
            if (a >= n && a <= e && g.col[piece[a - n]] != g.col[piece[a - n + 1]]) return false;
        }
        return true;
    };
    // Places up to the limit (a whole piece when it fits), ending at an
    // allowed boundary; what is left goes back to the front of pending.
    auto place = [&](std::vector<int> piece, int limit) {
        int n = int(out.size()) + 1;
        int e = std::min(n + int(piece.size()) - 1, limit);
        while (e >= n && !allowed(e)) e--;
        if (e < n) return false;
        // note: a whole strip is a cycle, so it may begin one place later.
        bool whole = g.ring[piece[0]] > 0 && int(piece.size()) == 2 * g.M[g.ring[piece[0]]];
        if (!onquads(piece, n, e) && whole) piece = rotated(piece, 1);
        if (!onquads(piece, n, e)) return false;
        out.insert(out.end(), piece.begin(), piece.begin() + (e - n + 1));
        if (e - n + 1 < int(piece.size()))
            pending.insert(pending.begin(), std::vector<int>(piece.begin() + (e - n + 1), piece.end()));
        return true;
    };
    // Fills up to number t, taking the first piece that can end at an
    // allowed boundary.
    auto fillto = [&](int t) {
        while (int(out.size()) < t) {
            bool placed = false;
            for (size_t i = 0; i < pending.size() && !placed; i++) {
                std::vector<int> p = pending[i];
                pending.erase(pending.begin() + i);
                placed = place(p, t);
                if (!placed) pending.insert(pending.begin() + i, p);
            }
            if (!placed) fail("no piece fits");
        }
    };
    auto placeall = [&](const std::vector<int>& piece, int limit) {
        if (!place(piece, limit)) fail("no boundary for a strip");
    };
    placeall(std::vector<int>(E.begin(), E.begin() + 119), 119);
    placeall(Cz, 513);
    fillto(513);
    placeall(Mo, 1753);
    fillto(1753);
    placeall(Nk, 1972);
    fillto(1972);
    out.push_back(g.bottom);
    fillto(2096);
    out.push_back(g.top);
    fillto(HEADSIZE - K);
    out.insert(out.end(), J.end() - K, J.end());
    if (int(out.size()) != HEADSIZE || !pending.empty()) {
        std::fprintf(stderr, "%zu placed, %zu pieces left:", out.size(), pending.size());
        for (auto& p : pending) std::fprintf(stderr, " %zu", p.size());
        fail("the numbering does not add up");
    }
    nb.pairs = {qe, qc, qm, qn, qj};
    return nb;
}

// Bends the grid's directions so that the vertexes numbered first .. last
// look at their published positions: an exact Gaussian blend of the angle
// changes, fading within a few degrees.
void aim(Grid& g, const Numbering& nb, int first, int last) {
    const double sigma = 0.07;
    const int n = last - first + 1;
    std::vector<int> v(n);
    std::vector<double> pt(n), pp(n), dt(n), dp(n);
    for (int i = 0; i < n; i++) {
        v[i] = nb.vertex[first - 1 + i];
        int r = g.ring[v[i]], c = g.col[v[i]];
        double th, ph;
        angles(g.fr, pin(first + i), th, ph);
        pt[i] = g.th[r][c], pp[i] = signedangle(g.ps[r][c]);
        dt[i] = th - pt[i];
        dp[i] = ph - pp[i];
    }
    auto kernel = [&](double t1, double p1, double t2, double p2) {
        double dphi = signedangle(std::fmod(p1 - p2 + 4 * M_PI, 2 * M_PI));
        double a = t1 - t2, b = dphi * std::sin((t1 + t2) / 2);
        return std::exp(-(a * a + b * b) / (sigma * sigma));
    };
    // Weights: solve K w = d by Gaussian elimination (n is small).
    std::vector<std::vector<double>> K(n, std::vector<double>(n + 2));
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) K[i][j] = kernel(pt[i], pp[i], pt[j], pp[j]);
        K[i][n] = dt[i], K[i][n + 1] = dp[i];
    }
    for (int i = 0; i < n; i++) {
        int b = i;
        for (int j = i + 1; j < n; j++)
            if (std::fabs(K[j][i]) > std::fabs(K[b][i])) b = j;
        std::swap(K[i], K[b]);
        for (int j = 0; j < n; j++) {
            if (j == i) continue;
            double f = K[j][i] / K[i][i];
            for (int c = i; c < n + 2; c++) K[j][c] -= f * K[i][c];
        }
    }
    for (int r = 0; r < NRINGS; r++)
        for (int c = 0; c < g.M[r]; c++) {
            if (c == 0 || c == g.M[r] / 2) continue;  // the midline stays
            double t = g.th[r][c], p = signedangle(g.ps[r][c]), at = 0, ap = 0;
            for (int i = 0; i < n; i++) {
                double k = kernel(t, p, pt[i], pp[i]);
                at += k * K[i][n] / K[i][i];
                ap += k * K[i][n + 1] / K[i][i];
            }
            if (std::fabs(at) + std::fabs(ap) < 1e-9) continue;
            g.pos[g.id[r][c]] = cast(g.fr, direction(g.fr, t + at, p + ap));
        }
}

// ---- the positions in Business order -----------------------------------

struct Head {
    std::vector<V> p;                        // Business number - 1
    std::vector<std::vector<int>> faces;     // 0-based Business numbers
    std::vector<int> ring, col;              // of each number
    std::vector<int> mirror;                 // number of the mirror image
};

Head renumber(const Grid& g, const Numbering& nb) {
    Head h;
    std::vector<int> num(HEADSIZE);
    for (int b = 0; b < HEADSIZE; b++) num[nb.vertex[b]] = b;
    for (int b = 0; b < HEADSIZE; b++) {
        int v = nb.vertex[b];
        h.p.push_back(g.pos[v]);
        h.ring.push_back(g.ring[v]);
        h.col.push_back(g.col[v]);
    }
    h.mirror.assign(HEADSIZE, -1);
    for (int b = 0; b < HEADSIZE; b++) {
        int r = h.ring[b], c = h.col[b];
        if (r < 0) {
            h.mirror[b] = b;
        } else {
            int M = g.M[r];
            h.mirror[b] = num[g.id[r][(M - c) % M]];
        }
    }
    for (const std::vector<int>& f : g.faces) {
        std::vector<int> n;
        for (int v : f) n.push_back(num[v]);
        h.faces.push_back(n);
    }
    return h;
}

// Neighbours of each vertex along the faces' edges.
std::vector<std::vector<int>> neighbours(const Head& h) {
    std::vector<std::vector<int>> nb(HEADSIZE);
    for (const std::vector<int>& f : h.faces)
        for (size_t i = 0; i < f.size(); i++) {
            int a = f[i], b = f[(i + 1) % f.size()];
            if (std::find(nb[a].begin(), nb[a].end(), b) == nb[a].end()) nb[a].push_back(b);
            if (std::find(nb[b].begin(), nb[b].end(), a) == nb[b].end()) nb[b].push_back(a);
        }
    return nb;
}

bool midline(const Head& h, int b) { return h.mirror[b] == b; }

// Moves the published vertexes to their places; the surface within a few
// millimetres follows, fading with distance.
void pinall(Head& h, double& worst) {
    const double sigma = 0.0045;
    std::vector<V> from = h.p;
    std::vector<bool> pinned(HEADSIZE, false);
    worst = 0;
    for (const Pin& p : PINS) pinned[p.number - 1] = true;
    for (int b = 0; b < HEADSIZE; b++) {
        if (pinned[b]) continue;
        V sum{0, 0, 0};
        double w = 0;
        for (const Pin& p : PINS) {
            double e = std::exp(-sq(from[b] - from[p.number - 1]) / (sigma * sigma));
            sum = sum + (p.at - from[p.number - 1]) * e;
            w += e;
        }
        V d = sum * (1 / std::max(1.0, w));
        if (midline(h, b)) d.x = 0;
        h.p[b] = from[b] + d;
    }
    for (const Pin& p : PINS) {
        worst = std::max(worst, len(p.at - from[p.number - 1]));
        h.p[p.number - 1] = p.at;
    }
}

// ---- exact positions ---------------------------------------------------

struct I3 {
    int64_t x, y, z;
};
bool operator<(I3 a, I3 b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
}

I3 micro(V p) { return {std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)}; }

// The sum of squared distances between the two orders, in 1e-12.
int64_t distance(const std::vector<I3>& u, const Renumbering& R) {
    int64_t s = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        I3 a = u[k], b = u[R.n2b[k] - 1];
        s += (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z);
    }
    return s;
}

struct Report {
    double pinworst;
    double lambda;
    int clamped;
    int tuned[4];
    int64_t tune[4];
};

// Makes the head's positions meet every published fact; returns them in
// micrometres.
std::vector<I3> finish(Head& h, Report& rep) {
    const Renumbering R = makerenumbering();
    const std::vector<int> gid = groupof();
    std::vector<bool> frozen(HEADSIZE, false);  // never moved from here on
    for (const Pin& p : PINS) frozen[p.number - 1] = true;

    // The extremes: the outermost vertex on each side is put exactly on the
    // published bound; nothing else may pass it.
    auto extreme = [&](double V::*c, double bound, bool most) {
        int b = -1;
        for (int k = 0; k < HEADSIZE; k++) {
            if (frozen[k]) continue;
            if (b < 0 || (most ? h.p[k].*c > h.p[b].*c : h.p[k].*c < h.p[b].*c)) b = k;
        }
        h.p[b].*c = bound;
        frozen[b] = true;
    };
    extreme(&V::x, XMAX * 1e-6, true);
    extreme(&V::x, XMIN * 1e-6, false);
    extreme(&V::z, ZMAX * 1e-6, true);
    extreme(&V::z, ZMIN * 1e-6, false);
    rep.clamped = 0;
    auto clamp = [&](double& v, int64_t lo, int64_t hi) {
        double l = lo * 1e-6, u = hi * 1e-6;
        if (v < l || v > u) rep.clamped++;
        v = std::min(u, std::max(l, v));
    };
    for (int k = 0; k < HEADSIZE; k++) {
        if (frozen[k]) continue;
        clamp(h.p[k].x, XMIN, XMAX);
        clamp(h.p[k].y, YMIN + 1, YMAX - 1);
        clamp(h.p[k].z, ZMIN, ZMAX);
    }

    // Groups with a pinned or extreme member keep their spacing; the others
    // are scaled about one member (on the midline when one is) so that the
    // distance comes out right.
    std::vector<std::vector<int>> groups;
    for (int k : SWAPS) groups.push_back({k - 1, k});
    for (const auto& r : ROTATIONS) {
        std::vector<int> m;
        for (int i = 0; i < (r[3] ? 4 : 3); i++) m.push_back(r[i] - 1);
        groups.push_back(m);
    }
    auto cyc = [&](const std::vector<int>& m) {  // this group's share of the distance
        double s = 0;
        for (int b : m) s += sq(h.p[b] - h.p[R.n2b[b] - 1]);
        return s;
    };
    double sfixed = 0, sfree = 0;
    std::vector<bool> free(groups.size());
    for (size_t i = 0; i < groups.size(); i++) {
        free[i] = true;
        for (int b : groups[i]) free[i] = free[i] && !frozen[b];
        (free[i] ? sfree : sfixed) += cyc(groups[i]);
    }
    rep.lambda = std::sqrt((TARGET * 1e-12 - sfixed) / sfree);
    for (size_t i = 0; i < groups.size(); i++) {
        if (!free[i]) continue;
        int anchor = groups[i][0];
        for (int b : groups[i])
            if (midline(h, b)) {
                anchor = b;
                break;
            }
        for (int b : groups[i])
            if (b != anchor) h.p[b] = h.p[anchor] + (h.p[b] - h.p[anchor]) * rep.lambda;
    }

    std::vector<I3> u(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) u[k] = micro(h.p[k]);

    // The last few micrometres: one coordinate of the second vertex of three
    // swaps, searched so that the sum is exact; a fourth swap steps in when
    // no three squares make the sum (Legendre: not for 4^a (8b + 7)).
    std::vector<std::pair<int64_t, int>> cand;  // (spacing, swap) of free off-midline swaps
    for (int i = 0; i < NSWAPS; i++) {
        int a = SWAPS[i] - 1, b = SWAPS[i];
        if (!free[i] || midline(h, a) || midline(h, b)) continue;
        cand.push_back({std::llabs(u[b].y - u[a].y), i});
    }
    std::sort(cand.begin(), cand.end(), [](auto& l, auto& r) {
        return l.first != r.first ? l.first > r.first : l.second < r.second;
    });
    if (cand.size() < 4) fail("too few swaps to tune");
    int64_t d[4];
    for (int t = 0; t < 4; t++) {
        rep.tuned[t] = SWAPS[cand[t].second];
        int a = rep.tuned[t] - 1, b = rep.tuned[t];
        d[t] = u[b].y - u[a].y;
    }
    int64_t D0 = TARGET - distance(u, R);
    if (D0 % 2) fail("the distance is odd");
    // Each swap counts twice: 2((d + e)^2 - d^2) per tuned swap. The first
    // three are searched for the smallest largest change that makes D exact.
    const int64_t RANGE = 400;
    auto three = [&](int64_t D) {
        int64_t best = -1;
        for (int64_t e1 = -RANGE; e1 <= RANGE; e1++)
            for (int64_t e2 = -RANGE; e2 <= RANGE; e2++) {
                int64_t rest = D / 2 - ((d[0] + e1) * (d[0] + e1) - d[0] * d[0]) -
                               ((d[1] + e2) * (d[1] + e2) - d[1] * d[1]);
                int64_t Q = d[2] * d[2] + rest;
                if (Q < 0) continue;
                int64_t r = std::llround(std::sqrt(double(Q)));
                while (r * r > Q) r--;
                while ((r + 1) * (r + 1) <= Q) r++;
                if (r * r != Q) continue;
                for (int64_t root : {r, -r}) {
                    int64_t e3 = root - d[2];
                    int64_t m = std::max(std::llabs(e1), std::max(std::llabs(e2), std::llabs(e3)));
                    if (m <= RANGE && (best < 0 || m < best)) {
                        best = m;
                        rep.tune[0] = e1, rep.tune[1] = e2, rep.tune[2] = e3;
                    }
                }
            }
        return best >= 0;
    };
    // The fourth: 0 when three suffice, else the smallest change, + first.
    bool found = false;
    for (int64_t i = 0; i <= 2 * RANGE && !found; i++) {
        int64_t e4 = i % 2 ? (i + 1) / 2 : -i / 2;
        rep.tune[3] = e4;
        found = three(D0 - 2 * ((d[3] + e4) * (d[3] + e4) - d[3] * d[3]));
    }
    if (!found) fail("no exact tuning found");
    for (int t = 0; t < 4; t++) u[rep.tuned[t]].y += rep.tune[t];
    return u;
}

// ---- checks --------------------------------------------------------------

// Members of a moved group more than two edges apart, in pairs: the two
// orders should differ only between near neighbours.
int groupsapart(const Head& h) {
    int apart = 0;
    std::vector<std::vector<int>> nb = neighbours(h);
    auto near = [&](int a, int b) {
        for (int c : nb[a]) {
            if (c == b) return true;
            for (int e : nb[c])
                if (e == b) return true;
        }
        return false;
    };
    std::vector<int> gid = groupof();
    for (int b = 1; b <= HEADSIZE; b++)
        for (int c = b + 1; c <= b + 3 && c <= HEADSIZE && gid[b] >= 0; c++)
            if (gid[c] == gid[b] && !near(b - 1, c - 1)) apart++;
    return apart;
}

// The checker's verdict on positions, as the program reads them.
std::vector<std::string> checkfacts(const std::vector<I3>& u) {
    std::vector<xyz> a;
    for (const I3& p : u) a.push_back(xyz(p.x * 1e-6, p.y * 1e-6, p.z * 1e-6));
    std::vector<XYZ> pos;
    return checkhead(a, pos);
}

// ---- writing -------------------------------------------------------------

std::string num6(int64_t v) { return facts::decimal(v); }

std::string num4(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

struct Out {
    FILE* f;
    std::string name;
    explicit Out(const std::string& n) : f(std::fopen(n.c_str(), "wb")), name(n) {
        if (!f) fail(("cannot write " + n).c_str());
    }
    ~Out() {
        if (std::fclose(f) != 0) fail(("cannot write " + name).c_str());
    }
    void line(const std::string& s) { std::fprintf(f, "%s\n", s.c_str()); }
};

std::string vline(I3 p) { return "v " + num6(p.x) + " " + num6(p.y) + " " + num6(p.z); }

// A head alone: positions given in the file's order, faces as 0-based slots.
void writehead(const std::string& file, const std::vector<std::string>& comment,
               const std::vector<I3>& v, const std::vector<std::vector<int>>& faces,
               const char* group) {
    Out o(file);
    for (const std::string& c : comment) o.line("# " + c);
    for (const I3& p : v) o.line(vline(p));
    if (group) o.line(std::string("g ") + group);
    for (const std::vector<int>& f : faces) {
        std::string s = "f";
        for (int k : f) s += " " + std::to_string(k + 1);
        o.line(s);
    }
}

// The Business head in Nude order: slot n holds Business vertex n2b[n],
// and a corner on Business vertex b names Nude vertex b2n[b].
std::vector<I3> tonude(const std::vector<I3>& v, const Renumbering& R) {
    std::vector<I3> n(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) n[k] = v[R.n2b[k] - 1];
    return n;
}
std::vector<std::vector<int>> tonude(const std::vector<std::vector<int>>& faces,
                                     const Renumbering& R) {
    std::vector<std::vector<int>> out = faces;
    for (std::vector<int>& f : out)
        for (int& k : f) k = R.b2n[k] - 1;
    return out;
}

V tov(I3 p) { return {p.x * 1e-6, p.y * 1e-6, p.z * 1e-6}; }

// Normals of a closed mesh at its vertexes: area-weighted face normals.
std::vector<V> normals(const std::vector<V>& p, const std::vector<std::vector<int>>& faces) {
    std::vector<V> n(p.size(), V{0, 0, 0});
    for (const std::vector<int>& f : faces) {
        V s{0, 0, 0};
        for (size_t i = 0; i < f.size(); i++) s = s + cross(p[f[i]], p[f[(i + 1) % f.size()]]);
        for (int k : f) n[k] = n[k] + s;
    }
    for (V& v : n) v = len(v) > 0 ? unit(v) : V{0, 1, 0};
    return n;
}

// The model: a neck whose top ring is made of head vertexes around the
// head's own neck, and a body stub below it; in the file the neck's own
// points come first, then the head's, then the body's.
struct Model {
    std::vector<I3> neckpts, bodypts;          // micrometres
    std::vector<std::vector<int>> neck, body;  // faces; head vertexes 0..3501,
                                               // then the neck's points, then
                                               // the body's
};

Model makemodel(const std::vector<I3>& u) {
    const int K = 24, NN = 4, NB = 4;  // points around; neck rings; body rings
    const double zc = -0.007, ytop = 0.6635;
    Model m;
    std::vector<std::vector<int>> rows(1);
    for (int j = 0; j < K; j++) {  // the head vertex on the neck nearest each direction
        double a = 2 * M_PI * j / K;
        int best = -1;
        double bd = 1e9;
        for (int b = 0; b < HEADSIZE; b++) {
            V p = tov(u[b]);
            double r = std::hypot(p.x, p.z - zc);
            if (r < 0.018 || p.y > 0.667) continue;
            double da = std::fabs(std::remainder(std::atan2(p.x, p.z - zc) - a, 2 * M_PI));
            double e = da * r + std::fabs(p.y - ytop);
            if (e < bd) bd = e, best = b;
        }
        rows[0].push_back(best);
    }
    int next = HEADSIZE;
    for (int k = 1; k <= NN + NB; k++) {
        std::vector<int> row;
        double f = k <= NN ? 0 : double(k - NN) / NB;
        for (int j = 0; j < K; j++) {
            V p = tov(u[rows[0][j]]);
            double sx = 0.97 + 2.6 * std::sin(f * M_PI / 2), sz = 0.97 + 0.5 * f;
            double y = ytop - 0.009 * k - 0.01 * f * f;
            I3 q{std::llround(p.x * sx * 1e6), std::llround(y * 1e6),
                 std::llround(((p.z - zc) * sz + zc) * 1e6)};
            (k <= NN ? m.neckpts : m.bodypts).push_back(q);
            row.push_back(next++);
        }
        rows.push_back(row);
    }
    for (size_t k = 0; k + 1 < rows.size(); k++) {
        std::vector<std::vector<int>>& dst = k < size_t(NN) ? m.neck : m.body;
        for (int j = 0; j < K; j++)
            dst.push_back({rows[k][j], rows[k + 1][j], rows[k + 1][(j + 1) % K], rows[k][(j + 1) % K]});
    }
    return m;
}

void writemodel(const std::string& file, const std::vector<std::string>& comment,
                const std::vector<I3>& head, const std::vector<std::vector<int>>& headfaces,
                const Model& m, const std::vector<int>& corner /* head slot a corner names */) {
    // Points in file order: neck, head, body.
    int nneck = int(m.neckpts.size());
    std::vector<I3> pts;
    pts.insert(pts.end(), m.neckpts.begin(), m.neckpts.end());
    pts.insert(pts.end(), head.begin(), head.end());
    pts.insert(pts.end(), m.bodypts.begin(), m.bodypts.end());
    auto filepoint = [&](int k) {  // model index -> 1-based v number
        if (k < HEADSIZE) return nneck + k + 1;
        if (k < HEADSIZE + nneck) return k - HEADSIZE + 1;
        return k + 1;  // the body, after the neck and the head
    };
    // Texture coordinates and normals follow the Business positions, one
    // per model point, in model order (head slots first); the corners pick
    // them by the vertex they mean, whichever line it is written on.
    std::vector<V> p;
    for (int k = 0; k < HEADSIZE; k++) p.push_back(tov(head[corner[k]]));
    for (const I3& q : m.neckpts) p.push_back(tov(q));
    for (const I3& q : m.bodypts) p.push_back(tov(q));
    std::vector<std::vector<int>> all;  // faces in Business meaning, model indexes
    all.insert(all.end(), headfaces.begin(), headfaces.end());
    all.insert(all.end(), m.neck.begin(), m.neck.end());
    all.insert(all.end(), m.body.begin(), m.body.end());
    std::vector<V> n = normals(p, all);

    Out o(file);
    for (const std::string& c : comment) o.line("# " + c);
    o.line("mtllib model.mtl");
    for (const I3& q : pts) o.line(vline(q));
    for (size_t k = 0; k < p.size(); k++) {
        double u = std::atan2(p[k].x, p[k].z) / (2 * M_PI) + 0.5;
        double v = (p[k].y - 0.55) / 0.25;
        o.line("vt " + num4(u) + " " + num4(v));
    }
    for (const V& q : n) o.line("vn " + num4(q.x) + " " + num4(q.y) + " " + num4(q.z));
    auto face = [&](const std::vector<int>& f) {
        std::string s = "f";
        for (int k : f) {
            int vk = k < HEADSIZE ? corner[k] : k;  // the vertex line this corner names
            std::string t = std::to_string(k + 1);
            s += " " + std::to_string(filepoint(vk)) + "/" + t + "/" + t;
        }
        o.line(s);
    };
    o.line("g head");
    o.line("usemtl skin");
    for (const std::vector<int>& f : headfaces) face(f);
    o.line("g neck");
    for (const std::vector<int>& f : m.neck) face(f);
    o.line("g body");
    o.line("usemtl shirt");
    for (const std::vector<int>& f : m.body) face(f);
}

// A smooth bump: the surface around the vertex nearest centre moved out
// along its normal by up to depth, falling to nothing at radius.
std::vector<I3> bump(const std::vector<I3>& u, const std::vector<std::vector<int>>& faces, V centre, double radius,
                     double depth) {
    std::vector<V> p;
    for (const I3& q : u) p.push_back(tov(q));
    std::vector<V> n = normals(p, faces);
    int c = 0;
    for (int k = 1; k < HEADSIZE; k++)
        if (len(p[k] - centre) < len(p[c] - centre)) c = k;
    centre = p[c];
    std::vector<I3> out = u;
    for (int k = 0; k < HEADSIZE; k++) {
        double r = len(p[k] - centre) / radius;
        if (r >= 1) continue;
        double w = (1 - r * r) * (1 - r * r) * depth;
        out[k] = {std::llround((p[k].x + n[k].x * w) * 1e6), std::llround((p[k].y + n[k].y * w) * 1e6),
                  std::llround((p[k].z + n[k].z * w) * 1e6)};
    }
    return out;
}

// A morph target: the left cheek puffed out along the surface normal by up
// to 0.0015 (about 4 mm at Poser's 2.62 m to the unit).
std::vector<I3> morph(const std::vector<I3>& u, const std::vector<std::vector<int>>& faces) {
    return bump(u, faces, V{-0.0195, 0.6945, 0.0275}, 0.012, 0.0015);
}

// A Poser character file whose actor head:1 carries the morphs, each given as
// moved Business positions, written with the vertex numbers of order ('b' or
// 'n'), as Poser writes them: the moved vertexes only, in increasing number.
void writeposer(const std::string& file, const std::vector<I3>& u,
                const std::vector<std::pair<std::string, std::vector<I3>>>& morphs, char order) {
    const Renumbering R = makerenumbering();
    Out o(file);
    o.line("{");
    o.line("");
    o.line("version");
    o.line("\t{");
    o.line("\tnumber 4.01");
    o.line("\t}");
    o.line("actor head:1");
    o.line("\t{");
    o.line("\tchannels");
    o.line("\t\t{");
    for (const auto& [name, m] : morphs) {
        std::vector<std::string> d;
        for (int v = 0; v < HEADSIZE; v++) {
            int b = order == 'n' ? R.n2b[v] - 1 : v;
            I3 a = u[size_t(b)], c = m[size_t(b)];
            if (a.x == c.x && a.y == c.y && a.z == c.z) continue;
            d.push_back("\t\t\t\td " + std::to_string(v) + " " + num6(c.x - a.x) + " " + num6(c.y - a.y) + " " +
                        num6(c.z - a.z));
        }
        o.line("\t\ttargetGeom " + name);
        o.line("\t\t\t{");
        o.line("\t\t\tname " + name);
        o.line("\t\t\tinitValue 0");
        o.line("\t\t\tmin -100000");
        o.line("\t\t\tmax 100000");
        o.line("\t\t\ttrackingScale 0.02");
        o.line("\t\t\tindexes " + std::to_string(d.size()));
        o.line("\t\t\tnumbDeltas " + std::to_string(HEADSIZE));
        o.line("\t\t\tdeltas");
        o.line("\t\t\t\t{");
        for (const std::string& l : d) o.line(l);
        o.line("\t\t\t\t}");
        o.line("\t\t\t}");
    }
    o.line("\t\t}");
    o.line("\t}");
    o.line("}");
}

// Another head that meets every published fact, for tests that need a
// user's real head the stand-in does not recognise: the stand-in with each
// vertex that no fact ties down moved by up to about a millimetre (0.0004).
// Published vertexes, extremes and the groups the two orders number
// differently stay, so the distance between the orders stays; vertexes on
// x = 0 stay on it and no other reaches it.
std::vector<I3> otherhead(const std::vector<I3>& u) {
    const Renumbering R = makerenumbering();
    std::vector<bool> tied(HEADSIZE, false);
    for (const Pin& p : PINS) tied[p.number - 1] = true;
    for (int k = 0; k < HEADSIZE; k++) {
        const int64_t c[3] = {u[k].x, u[k].y, u[k].z};
        for (int i = 0; i < 3; i++)
            if (c[i] == facts::LO[i] || c[i] == facts::HI[i]) tied[k] = true;
        if (R.b2n[k] != k + 1) tied[k] = true;
    }
    std::vector<I3> v = u;
    std::vector<I3> taken = u;
    std::sort(taken.begin(), taken.end());
    for (int k = 0; k < HEADSIZE; k++) {
        if (tied[k]) continue;
        I3 p = u[k];
        I3 q{p.x + std::llround(230 * std::sin(0.37 * k + 1)), p.y + std::llround(230 * std::cos(0.61 * k + 2)),
             p.z + std::llround(230 * std::sin(0.83 * k + 3))};
        if (p.x == 0 || q.x == 0 || (q.x < 0) != (p.x < 0)) q.x = p.x;
        auto inside = [](int64_t c, int i) { return c > facts::LO[i] && c < facts::HI[i]; };
        if (!inside(q.x, 0) || !inside(q.y, 1) || !inside(q.z, 2)) continue;
        if (std::binary_search(taken.begin(), taken.end(), q)) continue;
        taken.insert(std::lower_bound(taken.begin(), taken.end(), q), q);
        v[k] = q;
    }
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: standin HEAD.obj SAMPLEDIR [OTHERHEADDIR]\n");
        return 2;
    }
    const std::string headfile = argv[1], dir = argv[2];

    Grid g = makegrid();
    orient(g);
    Numbering nb = number(g);
    aim(g, nb, 1754, 1757);
    Head h = renumber(g, nb);
    Report rep{};
    pinall(h, rep.pinworst);
    std::vector<I3> u = finish(h, rep);
    int apart = groupsapart(h);
    std::vector<std::string> why = checkfacts(u);

    std::fprintf(stderr, "rings: top %d, pairs", g.M[0]);
    for (int q = 0; q < NPAIRS; q++) std::fprintf(stderr, " %d", g.M[2 * q + 1]);
    std::fprintf(stderr, "\nstrips of 1, 120, 514, 1754, 3502: pairs %d %d %d %d %d\n", nb.pairs[0],
                 nb.pairs[1], nb.pairs[2], nb.pairs[3], nb.pairs[4]);
    std::fprintf(stderr, "faces %zu; pins moved by at most %.6f; group spacing scaled by %.4f\n",
                 h.faces.size(), rep.pinworst, rep.lambda);
    std::fprintf(stderr, "tuned swaps %d %d %d %d by %lld %lld %lld %lld um in y; %d coordinates clamped\n",
                 rep.tuned[0], rep.tuned[1], rep.tuned[2], rep.tuned[3], (long long)rep.tune[0],
                 (long long)rep.tune[1], (long long)rep.tune[2], (long long)rep.tune[3], rep.clamped);
    std::fprintf(stderr, "group members apart: %d\n", apart);
    for (const std::string& w : why) std::fprintf(stderr, "checker: %s\n", w.c_str());
    if (!why.empty() || apart) fail("the head does not meet the published facts");

    const Renumbering R = makerenumbering();
    const std::vector<std::vector<int>> nudefaces = tonude(h.faces, R);
    const std::string what = "the ZEMBRAKO stand-in head (not the Poser head; see the README)";
    writehead(headfile,
              {"The ZEMBRAKO stand-in reference head: 3502 vertexes in Business order.",
               "Made by head/standin; do not edit. The build compiles bv from it."},
              u, h.faces, "head");
    writehead(dir + "/business-head.obj", {"A head alone, in Business order: " + what + "."}, u,
              h.faces, "head");
    writehead(dir + "/nude-head.obj", {"A head alone, in Nude order: " + what + "."},
              tonude(u, R), nudefaces, "head");

    Model md = makemodel(u);
    std::vector<int> same(HEADSIZE), nude(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) same[k] = k, nude[k] = R.b2n[k] - 1;
    writemodel(dir + "/business-model.obj",
               {"A model with other parts: " + what + " in Business order,",
                "with a neck that shares vertexes with it and a body; two materials."},
               u, h.faces, md, same);
    writemodel(dir + "/nude-model.obj",
               {"A model with other parts: " + what + " in Nude order,",
                "with a neck that shares vertexes with it and a body; two materials."},
               tonude(u, R), h.faces, md, nude);
    {
        Out o(dir + "/model.mtl");
        o.line("# Materials of the ZEMBRAKO sample models.");
        o.line("newmtl skin");
        o.line("Kd 0.85 0.68 0.58");
        o.line("newmtl shirt");
        o.line("Kd 0.25 0.35 0.6");
    }

    std::vector<I3> mu = morph(u, h.faces);
    writehead(dir + "/business-morph.obj",
              {"A head morph target, in Business order: " + what + ",",
               "its left cheek puffed out by up to 0.0015 (about 4 mm). No group is named head."},
              mu, h.faces, nullptr);
    writehead(dir + "/nude-morph.obj",
              {"A head morph target, in Nude order: " + what + ",",
               "its left cheek puffed out by up to 0.0015 (about 4 mm). No group is named head."},
              tonude(mu, R), nudefaces, nullptr);

    // Poser character files with two head morphs: the cheek above, and the
    // brows raised by up to 0.001 (about 3 mm).
    std::vector<std::pair<std::string, std::vector<I3>>> pm = {
        {"Cheek", mu}, {"BrowUp", bump(u, h.faces, V{0.0, 0.716, 0.04}, 0.025, 0.001)}};
    writeposer(dir + "/business-morphs.cr2", u, pm, 'b');
    writeposer(dir + "/nude-morphs.cr2", u, pm, 'n');

    if (argc == 4) {
        const std::string odir = argv[3];
        std::vector<I3> v = otherhead(u);
        std::vector<std::string> vwhy = checkfacts(v);
        for (const std::string& w : vwhy) std::fprintf(stderr, "checker, other head: %s\n", w.c_str());
        if (!vwhy.empty()) fail("the other head does not meet the published facts");
        const std::string other = "a head that is neither the stand-in nor the Poser head, but meets every "
                                  "published fact";
        writehead(odir + "/other-business-head.obj", {"For the tests: " + other + "; Business order."}, v,
                  h.faces, "head");
        writehead(odir + "/other-nude-head.obj", {"For the tests: " + other + "; Nude order."}, tonude(v, R),
                  nudefaces, "head");
        Model mv = makemodel(v);
        writemodel(odir + "/other-business-model.obj",
                   {"For the tests: a model whose head is " + other + ";", "Business order."}, v, h.faces, mv,
                   same);
        writemodel(odir + "/other-nude-model.obj",
                   {"For the tests: a model whose head is " + other + ";", "Nude order."}, tonude(v, R),
                   h.faces, mv, nude);
    }
    return 0;
}
