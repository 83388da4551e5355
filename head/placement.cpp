// Where a head lies against the reference, found in closed form (the
// similarity fit of Umeyama, with the mirror allowed) and refitted on the
// vertexes that lie on the reference, and said in words.
#include "head/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "head/identify.h"
#include "head/reference.h"
#include "head/workflow.h"

namespace {

enum { freeScale = 1, freeTurn = 2, freeOffset = 4, freeAll = 7 };

struct Fit {
    bool ok = false;
    double s = 1;
    double R[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    XYZ t{0, 0, 0};
    double rest = 0;  // sum of squared distances left, in the head's units
};

double& at(XYZ& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Eigenvalues w and eigenvectors (the columns of V) of the symmetric A, by
// Jacobi rotations; A is destroyed.
void eigensym(double A[3][3], double w[3], double V[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) V[i][j] = i == j;
    static const int pq[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 60; sweep++) {
        double off = A[0][1] * A[0][1] + A[0][2] * A[0][2] + A[1][2] * A[1][2];
        double diag = A[0][0] * A[0][0] + A[1][1] * A[1][1] + A[2][2] * A[2][2];
        if (!(off > 1e-32 * diag)) break;
        for (const auto& e : pq) {
            int p = e[0], q = e[1];
            if (A[p][q] == 0) continue;
            double theta = (A[q][q] - A[p][p]) / (2 * A[p][q]);
            double t = 1 / (std::fabs(theta) + std::sqrt(theta * theta + 1));
            if (theta < 0) t = -t;
            double c = 1 / std::sqrt(t * t + 1), s = t * c, tau = s / (1 + c), h = t * A[p][q];
            A[p][p] -= h;
            A[q][q] += h;
            A[p][q] = A[q][p] = 0;
            int r = 3 - p - q;
            double g = A[r][p], k = A[r][q];
            A[r][p] = A[p][r] = g - s * (k + g * tau);
            A[r][q] = A[q][r] = k + s * (g - k * tau);
            for (int i = 0; i < 3; i++) {
                g = V[i][p], k = V[i][q];
                V[i][p] = g - s * (k + g * tau);
                V[i][q] = k + s * (g - k * tau);
            }
        }
    }
    for (int i = 0; i < 3; i++) w[i] = A[i][i];
}

// The orthogonal factor R of M = R P (P symmetric, positive): the turn, with
// a mirror allowed, that best carries the reference onto the head. false
// when M is too near singular for it to mean anything (a flat head).
bool polar(const double M[3][3], double R[3][3]) {
    double A[3][3], w[3], V[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) A[i][j] = M[0][i] * M[0][j] + M[1][i] * M[1][j] + M[2][i] * M[2][j];
    eigensym(A, w, V);
    double top = std::fmax(w[0], std::fmax(w[1], w[2]));
    if (!(top > 0) || !std::isfinite(top)) return false;
    for (double l : w)
        if (!(l > 1e-12 * top)) return false;
    // R = M V diag(1 / sqrt w) V^T
    double B[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double b = 0;
            for (int k = 0; k < 3; k++) b += V[i][k] * V[j][k] / std::sqrt(w[k]);
            B[i][j] = b;
        }
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) R[i][j] = M[i][0] * B[0][j] + M[i][1] * B[1][j] + M[i][2] * B[2][j];
    return true;
}

XYZ mul(const double R[3][3], XYZ v) {
    return {R[0][0] * v.x + R[0][1] * v.y + R[0][2] * v.z, R[1][0] * v.x + R[1][1] * v.y + R[1][2] * v.z,
            R[2][0] * v.x + R[2][1] * v.y + R[2][2] * v.z};
}

// The least-squares fit of Q ~ s R T + t with the parts in mask free (the
// others the identity), R taken as fixed when given, over the vertexes on
// marks (every one when null); what it leaves is summed over them all.
Fit fitwith(const std::vector<XYZ>& Q, const XYZ* T, int mask, const double (*fixed)[3],
            const std::vector<char>* on = nullptr) {
    Fit f;
    auto used = [on](int h) { return !on || (*on)[size_t(h)]; };
    int n = 0;
    for (int h = 0; h < HEADSIZE; h++) n += used(h);
    if (n == 0) return f;
    XYZ qm{0, 0, 0}, tm{0, 0, 0};
    if (mask & freeOffset) {
        for (int h = 0; h < HEADSIZE; h++) {
            if (!used(h)) continue;
            qm = {qm.x + Q[size_t(h)].x, qm.y + Q[size_t(h)].y, qm.z + Q[size_t(h)].z};
            tm = {tm.x + T[h].x, tm.y + T[h].y, tm.z + T[h].z};
        }
        qm = {qm.x / n, qm.y / n, qm.z / n};
        tm = {tm.x / n, tm.y / n, tm.z / n};
    }
    double M[3][3] = {}, tt = 0;
    for (int h = 0; h < HEADSIZE; h++) {
        if (!used(h)) continue;
        XYZ q{Q[size_t(h)].x - qm.x, Q[size_t(h)].y - qm.y, Q[size_t(h)].z - qm.z};
        XYZ r{T[h].x - tm.x, T[h].y - tm.y, T[h].z - tm.z};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) M[i][j] += at(q, i) * at(r, j);
        tt += r.x * r.x + r.y * r.y + r.z * r.z;
    }
    for (const auto& row : M)
        for (double e : row)
            if (!std::isfinite(e)) return f;
    if (fixed) std::memcpy(f.R, fixed, sizeof f.R);
    else if ((mask & freeTurn) && !polar(M, f.R)) return f;
    if (mask & freeScale) {
        double tr = 0;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) tr += f.R[i][j] * M[i][j];
        // note: a head turned away from an unturned fit gives no positive
        // scale; the identity's is then the fit's
        f.s = tt > 0 && tr > 0 ? tr / tt : 1;
    }
    if (mask & freeOffset) {
        XYZ r = mul(f.R, tm);
        f.t = {qm.x - f.s * r.x, qm.y - f.s * r.y, qm.z - f.s * r.z};
    }
    double w = 0;
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ r = mul(f.R, T[h]);
        double dx = Q[size_t(h)].x - f.s * r.x - f.t.x, dy = Q[size_t(h)].y - f.s * r.y - f.t.y,
               dz = Q[size_t(h)].z - f.s * r.z - f.t.z;
        w += dx * dx + dy * dy + dz * dz;
    }
    f.rest = w;
    f.ok = std::isfinite(w) && std::isfinite(f.s);
    return f;
}

// The squared distance of each head vertex from where fit f puts its
// reference vertex, in the reference's units.
std::vector<double> misfits(const std::vector<XYZ>& Q, const XYZ* T, const Fit& f) {
    std::vector<double> d(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ r = mul(f.R, T[h]);
        double dx = Q[size_t(h)].x - f.s * r.x - f.t.x, dy = Q[size_t(h)].y - f.s * r.y - f.t.y,
               dz = Q[size_t(h)].z - f.s * r.z - f.t.z;
        d[size_t(h)] = (dx * dx + dy * dy + dz * dz) / (f.s * f.s);
    }
    return d;
}

// Below a tenth of the millionths a head's file carries, vertexes lie on the
// reference whatever the fit's spread (squared, in the reference's units).
const double onfloor = 1e-14;
// Fixed points are met within a few rounds; this many ends a cycle.
const int refits = 30;

// Fit f refitted on the vertexes that lie on the fitted reference, again
// until they are the same ones, so that the vertexes a sculpt moved do not
// pull it: a vertex lies on it within three times the middle vertex's
// distance (or onfloor), so that the unmoved vertexes of a head sculpted in
// less than half its vertexes decide, to the file's precision.
Fit refit(const std::vector<XYZ>& Q, const XYZ* T, int mask, const double (*fixed)[3], Fit f,
          std::vector<char>* kept = nullptr) {
    std::vector<char> on(HEADSIZE, 1);
    for (int round = 0; round < refits && f.ok; round++) {
        std::vector<double> d = misfits(Q, T, f), sorted = d;
        std::nth_element(sorted.begin(), sorted.begin() + HEADSIZE / 2, sorted.end());
        double cut = std::fmax(onfloor, 9 * sorted[HEADSIZE / 2]);
        std::vector<char> next(HEADSIZE);
        for (int h = 0; h < HEADSIZE; h++) next[size_t(h)] = d[size_t(h)] <= cut;
        if (next == on) break;
        on = next;
        Fit g = fitwith(Q, T, mask, fixed, &on);
        if (!g.ok) break;
        f = g;
    }
    if (kept) *kept = on;
    return f;
}

// What fit f leaves at the vertexes on marks, in the head's units.
double restover(const std::vector<XYZ>& Q, const XYZ* T, const Fit& f, const std::vector<char>& on) {
    std::vector<double> d = misfits(Q, T, f);
    double w = 0;
    for (int h = 0; h < HEADSIZE; h++) w += on[size_t(h)] ? d[size_t(h)] * f.s * f.s : 0;
    return w;
}

// The signed permutation within about a degree of R, if there is one.
bool quarter(const double R[3][3], double P[3][3]) {
    for (int i = 0; i < 3; i++) {
        int ones = 0;
        for (int j = 0; j < 3; j++) {
            double e = R[i][j], r = e > 0.5 ? 1 : e < -0.5 ? -1 : 0;
            if (std::fabs(e - r) > 0.0175) return false;
            ones += r != 0;
            P[i][j] = r;
        }
        if (ones != 1) return false;
    }
    for (int j = 0; j < 3; j++)
        if (std::fabs(P[0][j]) + std::fabs(P[1][j]) + std::fabs(P[2][j]) != 1) return false;
    return true;
}

bool isidentity(const double R[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (R[i][j] != (i == j)) return false;
    return true;
}

// The steps a quarter-turn turn is named by.
struct Step {
    std::string words;
    int kind;  // 0 a mirror, 1 a swap, 2 a turn
    double R[3][3];
};

std::vector<Step> steps() {
    std::vector<Step> v;
    static const char* const axis[3] = {"x", "y", "z"};
    static const char* const upper[3] = {"X", "Y", "Z"};
    char b[64];
    for (int a = 0; a < 3; a++) {
        Step s{};
        s.kind = 0;
        for (int i = 0; i < 3; i++) s.R[i][i] = i == a ? -1 : 1;
        snprintf(b, sizeof b, "mirrored in %s", axis[a]);
        s.words = b;
        v.push_back(s);
    }
    static const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
    for (const auto& p : pairs) {
        Step s{};
        s.kind = 1;
        int other = 3 - p[0] - p[1];
        s.R[other][other] = 1;
        s.R[p[0]][p[1]] = s.R[p[1]][p[0]] = 1;
        snprintf(b, sizeof b, "%s and %s swapped", upper[p[0]], upper[p[1]]);
        s.words = b;
        v.push_back(s);
    }
    static const int angles[3] = {90, 180, -90};
    for (int a = 0; a < 3; a++)
        for (int deg : angles) {
            Step s{};
            s.kind = 2;
            double c = deg == 180 ? -1 : 0, sn = deg == 90 ? 1 : deg == -90 ? -1 : 0;
            int i = (a + 1) % 3, j = (a + 2) % 3;
            s.R[a][a] = 1;
            s.R[i][i] = c, s.R[i][j] = -sn, s.R[j][i] = sn, s.R[j][j] = c;
            snprintf(b, sizeof b, "turned %d degrees about %s", deg, axis[a]);
            s.words = b;
            v.push_back(s);
        }
    return v;
}

bool same(const double A[3][3], const double B[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            if (A[i][j] != B[i][j]) return false;
    return true;
}

// M = B A: A done first, then B.
void product(const double B[3][3], const double A[3][3], double M[3][3]) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) M[i][j] = B[i][0] * A[0][j] + B[i][1] * A[1][j] + B[i][2] * A[2][j];
}

// "A then B" for the step a done first and b after.
std::string twosteps(const Step& a, const Step& b) {
    if (a.kind == 2 && b.kind == 2) return a.words + ", then" + b.words.substr(6);
    return a.words + " and " + b.words;
}

// Positions carry six decimals; a smaller part is rounding.
double tidy(double c, double size) { return std::fabs(c) < 1e-3 * size ? 0.0 : c; }

}  // namespace

std::string turnwords(const double R[3][3]) {
    double P[3][3];
    if (quarter(R, P)) {
        if (isidentity(P)) return "";
        static const std::vector<Step> all = steps();
        for (const Step& s : all)
            if (same(s.R, P)) return s.words;
        // note: the simpler pair first: a swap and a mirror, then a mirror or
        // swap and a turn (or the other way round), then two turns
        for (int round = 0; round < 4; round++)
            for (const Step& a : all)
                for (const Step& b : all) {
                    bool fits = round == 0 ? a.kind == 1 && b.kind == 0
                              : round == 1 ? a.kind < 2 && b.kind == 2
                              : round == 2 ? a.kind == 2 && b.kind < 2
                                           : a.kind == 2 && b.kind == 2;
                    if (!fits) continue;
                    double M[3][3];
                    product(b.R, a.R, M);
                    if (same(M, P)) return twosteps(a, b);
                }
        // note: the turns of a mirror by a sixth of a turn take three steps
        for (const Step& a : all)
            for (const Step& b : all)
                for (const Step& c : all) {
                    if (a.kind != 0 || b.kind != 2 || c.kind != 2) continue;
                    double M[3][3], N[3][3];
                    product(b.R, a.R, M);
                    product(c.R, M, N);
                    if (same(N, P)) return a.words + " and " + twosteps(b, c);
                }
    }
    // Any other turn: its axis and angle, after a mirror in x when it has one.
    double det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                 R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                 R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
    double Q[3][3];
    std::memcpy(Q, R, sizeof Q);
    if (det < 0)
        for (int i = 0; i < 3; i++) Q[i][0] = -Q[i][0];
    double c = (Q[0][0] + Q[1][1] + Q[2][2] - 1) / 2;
    c = c > 1 ? 1 : c < -1 ? -1 : c;
    double angle = std::acos(c) * 57.29577951308232;
    XYZ a{Q[2][1] - Q[1][2], Q[0][2] - Q[2][0], Q[1][0] - Q[0][1]};
    if (c < -0.9) {
        // note: near half a turn the skew part vanishes; the diagonal holds the axis
        int k = Q[0][0] >= Q[1][1] && Q[0][0] >= Q[2][2] ? 0 : Q[1][1] >= Q[2][2] ? 1 : 2;
        XYZ d{0, 0, 0};
        at(d, k) = std::sqrt(std::fmax(0, (Q[k][k] - c) / (1 - c)));
        for (int i = 0; i < 3; i++)
            if (i != k) at(d, i) = (Q[i][k] + Q[k][i]) / (2 * (1 - c) * at(d, k));
        if (a.x * d.x + a.y * d.y + a.z * d.z < 0) d = {-d.x, -d.y, -d.z};
        a = d;
    }
    double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (n > 0) a = {a.x / n, a.y / n, a.z / n};
    char b[160];
    snprintf(b, sizeof b, "%sturned %.3g degrees about (%.3g, %.3g, %.3g)", det < 0 ? "mirrored in x and " : "",
             angle, tidy(a.x, 1), tidy(a.y, 1), tidy(a.z, 1));
    return b;
}

std::string placementwords(const Placement& p) {
    std::vector<std::string> parts;
    char b[160];
    if (p.scaled) {
        // note: as many digits as it takes not to say "1 times"
        for (int digits = 3; digits <= 7; digits++) {
            snprintf(b, sizeof b, "%.*g", digits, p.scale);
            if (std::strcmp(b, "1") != 0) break;
        }
        parts.push_back(std::string(b) + " times the Poser head's size");
    }
    if (p.moved) {
        const XYZ& t = p.offset;
        double size = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        snprintf(b, sizeof b, "moved by (%.3g, %.3g, %.3g)", tidy(t.x, size), tidy(t.y, size), tidy(t.z, size));
        parts.push_back(b);
    }
    if (p.turned) {
        // note: last, since its own words may hold an "and"
        std::string w = turnwords(p.turn);
        parts.push_back(w.rfind("turned", 0) == 0 || w.rfind("mirrored", 0) == 0 ? w : "turned: " + w);
    }
    std::string s;
    for (size_t i = 0; i < parts.size(); i++)
        s += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return s;
}

XYZ unplace(const Placement& p, XYZ x) {
    XYZ d = unturn(p, {x.x - p.offset.x, x.y - p.offset.y, x.z - p.offset.z});
    return {d.x / p.scale, d.y / p.scale, d.z / p.scale};
}

XYZ unturn(const Placement& p, XYZ d) {
    const auto& R = p.turn;
    return {R[0][0] * d.x + R[1][0] * d.y + R[2][0] * d.z, R[0][1] * d.x + R[1][1] * d.y + R[2][1] * d.z,
            R[0][2] * d.x + R[1][2] * d.y + R[2][2] * d.z};
}

Placement placehead(const Reference& ref, const LoadedHead& L, Order order) {
    const XYZ* T = ref.in(order);
    Placement p;
    std::vector<XYZ> Q(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) Q[size_t(h)] = xyzzy(L.m.point[L.HP[size_t(h)]].a);
    p.before = headdist(L.m, L.HP.data(), T);
    p.after = p.before;
    Fit full = fitwith(Q, T, freeAll, nullptr);
    if (!full.ok) return p;
    p.fitscale = full.s;
    std::memcpy(p.fitturn, full.R, sizeof p.fitturn);
    p.fitoffset = full.t;
    p.fitafter = full.rest / (full.s * full.s);

    // The fewest parts that leave little more than the full fit does, at
    // the vertexes that lie on its reference (those the sculpt did not
    // move, or all but the farthest): at most four times as much, or no
    // more than the identifying threshold. note: a part left out is undone
    // by the others as far as it can be (a small scale about the origin is
    // mostly a move), so the parts are chosen together, not one by one.
    std::vector<char> on;
    Fit held = refit(Q, T, freeAll, nullptr, full, &on);
    double least = restover(Q, T, held, on);
    double enough = std::fmax(4 * least, least + sameheaddist * held.s * held.s);
    static const int bycount[8] = {0, freeScale, freeTurn, freeOffset, freeScale | freeTurn, freeScale | freeOffset,
                                   freeTurn | freeOffset, freeAll};
    int keep = freeAll, found = -1;
    double best = least;
    for (int mask : bycount) {
        int n = (mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1);
        if (found >= 0 && n > found) break;
        Fit w = fitwith(Q, T, mask, nullptr, &on);
        if (!w.ok) continue;
        double rest = restover(Q, T, w, on);
        if (rest > enough) continue;
        if (found < 0 || rest < best) keep = mask, best = rest, found = n;
    }
    if (!keep) return p;
    Fit f = refit(Q, T, keep, nullptr, fitwith(Q, T, keep, nullptr, &on));
    double P[3][3];
    if ((keep & freeTurn) && quarter(f.R, P)) f = refit(Q, T, keep, P, fitwith(Q, T, keep, P));
    if (!f.ok) return p;
    p.scale = f.s;
    std::memcpy(p.turn, f.R, sizeof p.turn);
    p.offset = f.t;
    p.scaled = keep & freeScale;
    p.turned = (keep & freeTurn) && !isidentity(p.turn);
    p.moved = keep & freeOffset;
    p.after = f.rest / (f.s * f.s);
    return p;
}

Likeness lookslike(const Reference& ref, const LoadedHead& L) {
    Likeness best;
    for (Order o : {Order::business, Order::nude}) {
        Placement p = placehead(ref, L, o);
        if (!misplaced(p) || !(p.after < sameheaddist)) continue;
        if (best.order == Order::none || p.after < best.placed.after) best = {o, p};
    }
    return best;
}
