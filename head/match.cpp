// Matching a head numbered some other way to the reference: seeds by
// position (as the head lies, or after a placement fit), then the faces carry
// the match across shared edges, breadth first, and the whole is checked.
#include "head/match.h"

#include <algorithm>
#include <cmath>

// Fewer seeds than this and the positions are not trusted to anchor the faces.
static const int minseeds = HEADSIZE / 10;
// A seed lies within this much of its reference vertex, as a share of the
// head's RMS size; or within what six decimals and float rounding allow at
// the head's largest coordinate, whichever is more.
static const double seedshare = 2.5e-5;
static const double sixdecimals = 1e-6;  // a position rounded to six decimals is off by up to 0.87e-6
static const double floatshare = 2.4e-7; // two floats' roundings, as a share of a coordinate
// The grid's cell, as a share of the reference's RMS size: about two median
// edges, so that the search's widest radius mostly falls in one or two cells
// an axis.
static const double cellshare = 0.1;
// The placement search: head vertexes sampled for each permutation, the
// radii of its passes and of its count (shares of the reference's RMS size).
static const int samplestep = 53;
static const double passradius[] = {0.05, 0.01};
static const double countradius = 0.002;
// Placements whose sample count is at least this share of the best's are
// refined; those whose seeds then are at least this share of the most fit
// the positions alike.
static const double tieshare = 7.0 / 8;

static const char* const notfaces = "its faces are not the reference's faces";
static const char* const disagree = "where its vertexes lie disagrees with its faces";
static const char* const openfaces = "its faces leave the match open";
static const char* const openmirror = "its positions leave the match open (a head symmetric left and right)";
static const char* const toofew = "too few of its vertexes lie where the reference's do";
static const char* const badref = "the reference has no faces to match by";

// Head units to the reference's: x = s Q p + t.
struct Sim {
    double s = 1;
    double Q[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    XYZ t{0, 0, 0};
};

static XYZ apply(const Sim& m, XYZ p) {
    return {m.s * (m.Q[0][0] * p.x + m.Q[0][1] * p.y + m.Q[0][2] * p.z) + m.t.x,
            m.s * (m.Q[1][0] * p.x + m.Q[1][1] * p.y + m.Q[1][2] * p.z) + m.t.y,
            m.s * (m.Q[2][0] * p.x + m.Q[2][1] * p.y + m.Q[2][2] * p.z) + m.t.z};
}

static bool finite(XYZ p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

static double det3(const double A[3][3]) {
    return A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
           A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]);
}

// The orthogonal factor of M (its determinant's sign kept), by Newton's
// iteration X <- (X + X^-T) / 2; false when M is near singular.
static bool polar(const double M[3][3], double Q[3][3]) {
    double X[3][3], n = 0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) n += M[i][j] * M[i][j];
    if (!(n > 0) || !std::isfinite(n)) return false;
    n = std::sqrt(n / 3);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) X[i][j] = M[i][j] / n;
    for (int it = 0; it < 60; it++) {
        double d = det3(X);
        if (!(std::fabs(d) > 1e-9)) return false;
        double C[3][3];  // cofactors: X^-T = C / d
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                C[i][j] = X[i1][j1] * X[i2][j2] - X[i1][j2] * X[i2][j1];
            }
        double change = 0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double y = 0.5 * (X[i][j] + C[i][j] / d);
                change += (y - X[i][j]) * (y - X[i][j]);
                X[i][j] = y;
            }
        if (change < 1e-28) break;
    }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) Q[i][j] = X[i][j];
    return true;
}

// The reference's positions in the cells of a box, kept in a hash table by
// cell (a dense box would be mostly empty, and fresh memory is dear), for
// finding the vertexes within a small radius of a point.
struct Grid {
    XYZ lo{0, 0, 0};
    double cell = 1;
    int64_t nx = 1, ny = 1, nz = 1;
    int bits = 0;
    std::vector<uint64_t> key;   // a slot's cell + 1; 0 for an empty slot
    std::vector<int32_t> first;  // slot s holds idx[first[s]] .. idx[first[s + 1] - 1]
    std::vector<int32_t> idx;
};

static const int64_t mostcells = int64_t(1) << 20;  // per axis

static int64_t cellof(double x, double lo, double cell) { return int64_t(std::floor((x - lo) / cell)); }

static size_t slotof(const Grid& G, uint64_t k) {
    size_t mask = G.key.size() - 1, s = size_t((k * 0x9E3779B97F4A7C15ull) >> (64 - G.bits));
    while (G.key[s] != 0 && G.key[s] != k + 1) s = (s + 1) & mask;
    return s;
}

static void makegrid(Grid& G, const XYZ* ref, XYZ lo, XYZ hi, double cell) {
    double ext = std::max(hi.x - lo.x, std::max(hi.y - lo.y, hi.z - lo.z));
    G.cell = std::max(cell, ext / double(mostcells - 1));
    G.lo = lo;
    G.nx = cellof(hi.x, lo.x, G.cell) + 1, G.ny = cellof(hi.y, lo.y, G.cell) + 1, G.nz = cellof(hi.z, lo.z, G.cell) + 1;
    for (G.bits = 1; (size_t(1) << G.bits) < size_t(2 * HEADSIZE);) G.bits++;
    G.key.assign(size_t(1) << G.bits, 0);
    G.first.assign(G.key.size() + 1, 0);
    std::vector<int32_t> at(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) {
        uint64_t c = uint64_t((cellof(ref[k].z, lo.z, G.cell) * G.ny + cellof(ref[k].y, lo.y, G.cell)) * G.nx +
                              cellof(ref[k].x, lo.x, G.cell));
        size_t s = slotof(G, c);
        G.key[s] = c + 1;
        at[size_t(k)] = int32_t(s);
        G.first[s + 1]++;
    }
    for (size_t s = 1; s < G.first.size(); s++) G.first[s] += G.first[s - 1];
    G.idx.assign(HEADSIZE, 0);
    std::vector<int32_t> fill(G.first.begin(), G.first.end() - 1);
    for (int k = 0; k < HEADSIZE; k++) G.idx[size_t(fill[size_t(at[size_t(k)])]++)] = k;
}

// Reference vertexes within r of p: how many (up to 2), the nearest in k,
// another in k2 (-1 when none).
static int within(const Grid& G, const XYZ* ref, XYZ p, double r, int& k, int& k2) {
    k = k2 = -1;
    if (!finite(p)) return 0;
    int64_t x0 = std::max<int64_t>(0, cellof(p.x - r, G.lo.x, G.cell)), x1 = std::min(G.nx - 1, cellof(p.x + r, G.lo.x, G.cell));
    int64_t y0 = std::max<int64_t>(0, cellof(p.y - r, G.lo.y, G.cell)), y1 = std::min(G.ny - 1, cellof(p.y + r, G.lo.y, G.cell));
    int64_t z0 = std::max<int64_t>(0, cellof(p.z - r, G.lo.z, G.cell)), z1 = std::min(G.nz - 1, cellof(p.z + r, G.lo.z, G.cell));
    int n = 0;
    double best = r * r;
    for (int64_t z = z0; z <= z1; z++)
        for (int64_t y = y0; y <= y1; y++)
            for (int64_t x = x0; x <= x1; x++) {
                size_t c = slotof(G, uint64_t((z * G.ny + y) * G.nx + x));
                if (G.key[c] == 0) continue;
                for (int32_t i = G.first[c]; i < G.first[c + 1]; i++) {
                    XYZ q = ref[G.idx[size_t(i)]];
                    double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
                    if (d > r * r) continue;
                    n += n < 2;
                    int j = G.idx[size_t(i)];
                    if (d <= best) {
                        if (k >= 0) k2 = k;
                        best = d, k = j;
                    } else {
                        k2 = j;
                    }
                }
            }
    return n;
}

static int within(const Grid& G, const XYZ* ref, XYZ p, double r, int32_t& k) {
    int k2;
    return within(G, ref, p, r, k, k2);
}

// A face list split into faces: face f's corners are c[at[f]] .. c[at[f] + len - 1].
struct Faces {
    const int32_t* c = nullptr;
    std::vector<int32_t> at, len;
};

// false when a face is cut short, has fewer than two corners or a corner
// off the head.
static bool splitfaces(const FaceList& F, Faces& out) {
    out.c = F.data();
    for (size_t i = 0; i < F.size();) {
        int n = F[i];
        if (n < 2 || size_t(n) > F.size() - i - 1) return false;
        for (int k = 1; k <= n; k++)
            if (F[i + size_t(k)] < 0 || F[i + size_t(k)] >= HEADSIZE) return false;
        out.at.push_back(int32_t(i + 1));
        out.len.push_back(n);
        i += size_t(n) + 1;
    }
    return true;
}

// The reference's directed edges by their first vertex: edge e runs from
// its vertex to to[e], corner pos[e] of face face[e].
struct Directed {
    std::vector<int32_t> first;  // HEADSIZE + 1
    std::vector<int32_t> to, face, pos;
};

static void makedirected(const Faces& R, Directed& D) {
    D.first.assign(HEADSIZE + 1, 0);
    for (size_t f = 0; f < R.at.size(); f++)
        for (int i = 0; i < R.len[f]; i++) D.first[size_t(R.c[R.at[f] + i]) + 1]++;
    for (int v = 0; v < HEADSIZE; v++) D.first[size_t(v) + 1] += D.first[size_t(v)];
    size_t m = size_t(D.first[HEADSIZE]);
    D.to.assign(m, 0), D.face.assign(m, 0), D.pos.assign(m, 0);
    std::vector<int32_t> fill(D.first.begin(), D.first.end() - 1);
    for (size_t f = 0; f < R.at.size(); f++) {
        int n = R.len[f];
        const int32_t* c = R.c + R.at[f];
        for (int i = 0; i < n; i++) {
            size_t e = size_t(fill[size_t(c[i])]++);
            D.to[e] = c[(i + 1) % n], D.face[e] = int32_t(f), D.pos[e] = i;
        }
    }
}

// The edge from a to b of a face of n corners: its index, -1 for none, -2
// when two faces have it (the faces cannot say which).
static int32_t directed(const Directed& D, const Faces& R, int a, int b, int n) {
    int32_t found = -1;
    for (int32_t e = D.first[size_t(a)]; e < D.first[size_t(a) + 1]; e++)
        if (D.to[size_t(e)] == b && R.len[size_t(D.face[size_t(e)])] == n) {
            if (found >= 0) return -2;
            found = e;
        }
    return found;
}

// Everything a try at the match needs, made once per call.
struct Work {
    const XYZ* P;
    const XYZ* ref;
    Faces H, R;
    Directed D;
    std::vector<int32_t> incfirst, incface, incpos;  // head vertex v is corner incpos of face incface, CSR
    Grid G;
    double headsize = 0;  // RMS distance from the centroid
    double refsize = 0;
    double tolh = 0;      // the seed tolerance in the head's units, before the reference's rounding
    double refround = 0;  // the reference's own rounding
    std::vector<XYZ> X;   // the head in the reference's units
};

// Seeds of the head at W.X: seed[h] is the one reference vertex within tol
// of h, when no other head vertex lies within tol of it; -1 elsewhere.
static int seedsof(const Work& W, double tol, std::vector<int32_t>& seed) {
    std::vector<uint8_t> near(HEADSIZE, 0);
    seed.assign(HEADSIZE, -1);
    std::vector<int32_t> only(HEADSIZE, -1);
    for (int h = 0; h < HEADSIZE; h++) {
        int k, k2;
        int n = within(W.G, W.ref, W.X[size_t(h)], tol, k, k2);
        // near counts every head vertex close to a reference vertex, not only the unique ones
        if (k >= 0 && near[size_t(k)] < 2) near[size_t(k)]++;
        if (k2 >= 0 && near[size_t(k2)] < 2) near[size_t(k2)]++;
        if (n == 1) only[size_t(h)] = k;
    }
    int count = 0;
    for (int h = 0; h < HEADSIZE; h++)
        if (only[size_t(h)] >= 0 && near[size_t(only[size_t(h)])] == 1) seed[size_t(h)] = only[size_t(h)], count++;
    return count;
}

// The least-squares similarity carrying head vertexes h (every step-th)
// onto the reference vertexes pair[h] (-1: left out): with the turn free
// (its sign kept from m's), or with the turn of m fixed. false when too few
// pairs or flat.
static bool fitsim(const Work& W, const std::vector<int32_t>& pair, int step, bool turnfree, Sim& m) {
    XYZ pm{0, 0, 0}, rm{0, 0, 0};
    int n = 0;
    for (int h = 0; h < HEADSIZE; h += step) {
        int k = pair[size_t(h)];
        if (k < 0) continue;
        XYZ p = W.P[h], r = W.ref[k];
        pm = {pm.x + p.x, pm.y + p.y, pm.z + p.z};
        rm = {rm.x + r.x, rm.y + r.y, rm.z + r.z};
        n++;
    }
    if (n < 4) return false;
    pm = {pm.x / n, pm.y / n, pm.z / n};
    rm = {rm.x / n, rm.y / n, rm.z / n};
    double M[3][3] = {}, pp = 0;
    for (int h = 0; h < HEADSIZE; h += step) {
        int k = pair[size_t(h)];
        if (k < 0) continue;
        double p[3] = {W.P[h].x - pm.x, W.P[h].y - pm.y, W.P[h].z - pm.z};
        double r[3] = {W.ref[k].x - rm.x, W.ref[k].y - rm.y, W.ref[k].z - rm.z};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) M[i][j] += r[i] * p[j];
        pp += p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    }
    Sim f = m;
    if (turnfree) {
        if (!polar(M, f.Q) || det3(f.Q) * det3(m.Q) < 0) return false;
    }
    double tr = 0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) tr += f.Q[i][j] * M[i][j];
    if (!(pp > 0) || !(tr > 0)) return false;
    f.s = tr / pp;
    f.t = {0, 0, 0};
    XYZ q = apply(f, pm);
    f.t = {rm.x - q.x, rm.y - q.y, rm.z - q.z};
    if (!std::isfinite(f.s) || !finite(f.t)) return false;
    m = f;
    return true;
}

static void place(Work& W, const Sim& m) {
    for (int h = 0; h < HEADSIZE; h++) W.X[size_t(h)] = apply(m, W.P[h]);
}

// The tolerance for seeds under m, in the reference's units.
static double tolerance(const Work& W, const Sim& m) { return W.tolh * m.s + W.refround; }

// Carries the seeds across the faces into b (the reference vertex of each
// head vertex) and checks the whole; returns "" when it holds.
static const char* carry(const Work& W, const std::vector<int32_t>& seed, std::vector<int32_t>& b) {
    const size_t nf = W.H.at.size();
    b.assign(HEADSIZE, -1);
    std::vector<int32_t> owner(HEADSIZE, -1), facemap(nf, -1), queue;
    std::vector<uint8_t> used(nf, 0);
    queue.reserve(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++)
        if (seed[size_t(h)] >= 0) {
            b[size_t(h)] = seed[size_t(h)];
            owner[size_t(seed[size_t(h)])] = h;
            queue.push_back(h);
        }
    for (size_t qi = 0; qi < queue.size(); qi++) {
        int v = queue[qi];
        for (int32_t e = W.incfirst[size_t(v)]; e < W.incfirst[size_t(v) + 1]; e++) {
            size_t f = size_t(W.incface[size_t(e)]);
            if (facemap[f] >= 0) continue;
            int n = W.H.len[f], pos = W.incpos[size_t(e)];
            const int32_t* c = W.H.c + W.H.at[f];
            int i = b[size_t(c[(pos + 1) % n])] >= 0 ? pos : b[size_t(c[(pos + n - 1) % n])] >= 0 ? (pos + n - 1) % n : -1;
            if (i < 0) continue;
            int a = c[i], a2 = c[(i + 1) % n];
            int32_t d = directed(W.D, W.R, b[size_t(a)], b[size_t(a2)], n);
            if (d == -2) continue;  // tried again from its other corners, or checked at the end
            if (d < 0) return seed[size_t(a)] >= 0 && seed[size_t(a2)] >= 0 ? disagree : notfaces;
            size_t g = size_t(W.D.face[size_t(d)]);
            const int32_t* rc = W.R.c + W.R.at[g];
            int j = W.D.pos[size_t(d)];
            for (int k = 0; k < n; k++) {
                int h = c[(i + k) % n], r = rc[(j + k) % n];
                if (b[size_t(h)] < 0) {
                    if (owner[size_t(r)] >= 0) return notfaces;
                    b[size_t(h)] = r, owner[size_t(r)] = h;
                    queue.push_back(h);
                } else if (b[size_t(h)] != r) {
                    return seed[size_t(h)] >= 0 ? disagree : notfaces;
                }
            }
            if (used[g]) return notfaces;
            used[g] = 1, facemap[f] = int32_t(g);
        }
    }
    for (int h = 0; h < HEADSIZE; h++)
        if (b[size_t(h)] < 0) return openfaces;
    // faces reached only through edges two reference faces share: any unused
    // reference face with the same corners will do
    for (size_t f = 0; f < nf; f++) {
        if (facemap[f] >= 0) continue;
        int n = W.H.len[f];
        const int32_t* c = W.H.c + W.H.at[f];
        int a = b[size_t(c[0])], a2 = b[size_t(c[1 % n])];
        for (int32_t e = W.D.first[size_t(a)]; e < W.D.first[size_t(a) + 1] && facemap[f] < 0; e++) {
            size_t g = size_t(W.D.face[size_t(e)]);
            if (W.D.to[size_t(e)] != a2 || W.R.len[g] != n || used[g]) continue;
            const int32_t* rc = W.R.c + W.R.at[g];
            int j = W.D.pos[size_t(e)], k = 0;
            while (k < n && b[size_t(c[k])] == rc[(j + k) % n]) k++;
            if (k == n) used[g] = 1, facemap[f] = int32_t(g);
        }
        if (facemap[f] < 0) return notfaces;
    }
    return "";
}

// A placement to try, with what it found.
struct Try {
    Sim m;
    int count = 0;  // sampled vertexes on the reference, in the search; then seeds
    std::vector<int32_t> seed, b;
    const char* why = "";
};

// Matches from the seeds of W.X under tolerance tol into t.
static void attempt(const Work& W, double tol, Try& t) {
    t.count = seedsof(W, tol, t.seed);
    t.why = t.count < minseeds ? toofew : carry(W, t.seed, t.b);
}

// Scale and move for the signed permutation in t.m (head to reference),
// refined on a sample of the head; t.count: the sampled vertexes then lying
// on the reference.
static void searchfit(const Work& W, XYZ hc, XYZ rc, Try& t) {
    t.m.s = W.refsize / W.headsize;
    t.m.t = {0, 0, 0};
    XYZ q = apply(t.m, hc);
    t.m.t = {rc.x - q.x, rc.y - q.y, rc.z - q.z};
    std::vector<int32_t> pair(HEADSIZE, -1);
    for (double r : passradius) {
        int near = 0, sampled = 0;
        for (int h = 0; h < HEADSIZE; h += samplestep, sampled++)
            near += within(W.G, W.ref, apply(t.m, W.P[h]), r * W.refsize, pair[size_t(h)]) > 0;
        // most of a head in place lies within an edge of the reference's
        // vertexes however it was sculpted; a wrong turn leaves many further
        if (near * 3 < sampled || !fitsim(W, pair, samplestep, false, t.m)) {
            t.count = 0;
            return;
        }
    }
    int n = 0, k;
    for (int h = 0; h < HEADSIZE; h += samplestep) n += within(W.G, W.ref, apply(t.m, W.P[h]), countradius * W.refsize, k) > 0;
    t.count = n;
}

// Refines t's placement on every vertex near the reference, turn free, then
// on its seeds, and matches from them.
static void refine(Work& W, Try& t) {
    std::vector<int32_t> pair(HEADSIZE, -1);
    place(W, t.m);
    for (int h = 0; h < HEADSIZE; h++) within(W.G, W.ref, W.X[size_t(h)], countradius * W.refsize, pair[size_t(h)]);
    if (!fitsim(W, pair, 1, true, t.m)) {
        t.count = 0, t.why = toofew;
        return;
    }
    place(W, t.m);
    if (seedsof(W, tolerance(W, t.m), pair) < minseeds || !fitsim(W, pair, 1, true, t.m)) {
        t.count = 0, t.why = toofew;
        return;
    }
    place(W, t.m);
    attempt(W, tolerance(W, t.m), t);
}

static HeadMatch refused(const char* why) {
    HeadMatch r;
    r.why = why;
    return r;
}

static HeadMatch accepted(const Try& t) {
    HeadMatch r;
    r.matched = true;
    r.business.resize(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) r.business[size_t(h)] = int16_t(t.b[size_t(h)] + 1);
    r.bypos = t.count;
    return r;
}

HeadMatch matchhead(const XYZ* P, const FaceList& F, const XYZ* ref, const FaceList& reff) {
    Work W;
    W.P = P, W.ref = ref;
    if (!splitfaces(reff, W.R) || W.R.at.empty()) return refused(badref);
    if (!splitfaces(F, W.H) || W.H.at.size() != W.R.at.size()) return refused(notfaces);
    {
        // the same number of faces of each corner count
        int most = 0;
        for (int32_t n : W.R.len) most = std::max(most, int(n));
        std::vector<int32_t> count(size_t(most) + 1, 0);
        for (int32_t n : W.R.len) count[size_t(n)]++;
        for (int32_t n : W.H.len)
            if (n > most || --count[size_t(n)] < 0) return refused(notfaces);
    }
    for (int k = 0; k < HEADSIZE; k++)
        if (!finite(ref[k])) return refused(badref);
    makedirected(W.R, W.D);
    W.incfirst.assign(HEADSIZE + 1, 0);
    for (size_t f = 0; f < W.H.at.size(); f++)
        for (int i = 0; i < W.H.len[f]; i++) W.incfirst[size_t(W.H.c[W.H.at[f] + i]) + 1]++;
    for (int v = 0; v < HEADSIZE; v++) W.incfirst[size_t(v) + 1] += W.incfirst[size_t(v)];
    W.incface.assign(size_t(W.incfirst[HEADSIZE]), 0);
    W.incpos.assign(W.incface.size(), 0);
    {
        std::vector<int32_t> fill(W.incfirst.begin(), W.incfirst.end() - 1);
        for (size_t f = 0; f < W.H.at.size(); f++)
            for (int i = 0; i < W.H.len[f]; i++) {
                size_t e = size_t(fill[size_t(W.H.c[W.H.at[f] + i])]++);
                W.incface[e] = int32_t(f), W.incpos[e] = i;
            }
    }

    // sizes: centroids and RMS sizes, the largest coordinates, the box
    XYZ hc{0, 0, 0}, rc{0, 0, 0}, lo = ref[0], hi = ref[0];
    double hmax = 0, rmax = 0;
    int nh = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        rc = {rc.x + ref[k].x, rc.y + ref[k].y, rc.z + ref[k].z};
        lo = {std::min(lo.x, ref[k].x), std::min(lo.y, ref[k].y), std::min(lo.z, ref[k].z)};
        hi = {std::max(hi.x, ref[k].x), std::max(hi.y, ref[k].y), std::max(hi.z, ref[k].z)};
        rmax = std::max(rmax, std::max(std::fabs(ref[k].x), std::max(std::fabs(ref[k].y), std::fabs(ref[k].z))));
        if (!finite(P[k])) continue;
        hc = {hc.x + P[k].x, hc.y + P[k].y, hc.z + P[k].z};
        hmax = std::max(hmax, std::max(std::fabs(P[k].x), std::max(std::fabs(P[k].y), std::fabs(P[k].z))));
        nh++;
    }
    if (nh < minseeds) return refused(toofew);
    rc = {rc.x / HEADSIZE, rc.y / HEADSIZE, rc.z / HEADSIZE};
    hc = {hc.x / nh, hc.y / nh, hc.z / nh};
    double hs = 0, rs = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        rs += (ref[k].x - rc.x) * (ref[k].x - rc.x) + (ref[k].y - rc.y) * (ref[k].y - rc.y) +
              (ref[k].z - rc.z) * (ref[k].z - rc.z);
        if (finite(P[k]))
            hs += (P[k].x - hc.x) * (P[k].x - hc.x) + (P[k].y - hc.y) * (P[k].y - hc.y) + (P[k].z - hc.z) * (P[k].z - hc.z);
    }
    W.refsize = std::sqrt(rs / HEADSIZE);
    W.headsize = std::sqrt(hs / nh);
    if (!(W.refsize > 0) || !(W.headsize > 0) || !std::isfinite(W.headsize)) return refused(toofew);
    W.tolh = std::max(seedshare * W.headsize, sixdecimals + floatshare * hmax);
    W.refround = floatshare * rmax;
    makegrid(W.G, ref, lo, hi, cellshare * W.refsize);
    W.X.assign(P, P + HEADSIZE);

    // as the head lies, its positions decide
    Try lies;
    attempt(W, tolerance(W, lies.m), lies);
    if (lies.count >= minseeds) return *lies.why ? refused(lies.why) : accepted(lies);

    // placed otherwise: the signed permutations that put most of a sample
    // on the reference, then each of those as good refined
    static const int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    Try tries[48];
    int best = 0;
    for (int p = 0; p < 6; p++)
        for (int signs = 0; signs < 8; signs++) {
            Try& t = tries[p * 8 + signs];
            for (int i = 0; i < 3; i++)
                for (int j = 0; j < 3; j++) t.m.Q[i][j] = j == perm[p][i] ? (signs >> i & 1 ? -1 : 1) : 0;
            searchfit(W, hc, rc, t);
            best = std::max(best, t.count);
        }
    int sampled = (HEADSIZE + samplestep - 1) / samplestep;
    if (best * HEADSIZE < minseeds * sampled) return refused(toofew);
    // the sample's equals refined, then compared by their seeds: two
    // placements that fit the positions alike (a head symmetric left and
    // right, mirrored or not) leave the match open, whichever the faces take
    std::vector<Try*> equals;
    int most = 0;
    for (Try& t : tries)
        if (t.count >= tieshare * best) {
            refine(W, t);
            equals.push_back(&t);
            most = std::max(most, t.count);
        }
    Try* found = nullptr;
    for (Try* t : equals) {
        if (t->count < tieshare * most) continue;
        if (found) return refused(openmirror);
        found = t;
    }
    if (!found || found->count < minseeds) return refused(toofew);
    return *found->why ? refused(found->why) : accepted(*found);
}
