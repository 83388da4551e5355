// The stand-in's surface, numbered in Business order.
//
// Seen from a centre inside the head, the surface is the outermost
// crossing, along each direction, of a smooth implicit head (skull, face,
// jaw, chin, brow, cheeks, eyes, nose, lips, ears and neck joined by a
// smooth minimum). The directions form 53 rings around an axis running from
// the published top vertex to the published bottom one, which are the two
// poles; the rings pinch together at the lips. Rings 2-3, 4-5, ... pair up,
// and each pair is numbered as a zigzag strip, so that consecutive numbers
// are neighbours on the surface; the strips are laid out so that the
// published vertexes get their numbers. Then the published positions are
// pinned, and the surface around them follows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "head/standin/standin.h"

namespace {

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

}  // namespace

Head makesurface(Report& rep) {
    Grid g = makegrid();
    orient(g);
    Numbering nb = number(g);
    aim(g, nb, 1754, 1757);
    Head h = renumber(g, nb);
    pinall(h, rep.pinworst);
    rep.rings.push_back(g.M[0]);
    for (int q = 0; q < NPAIRS; q++) rep.rings.push_back(g.M[2 * q + 1]);
    rep.strips = nb.pairs;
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
