// The stand-in's exact positions, in micrometres: the ranges are made
// exact, and the spacing within the groups that the two orders number
// differently is scaled, and finally tuned to the micrometre, so that the two
// orders lie exactly 0.0033358288 apart. And the other head made from them
// for the tests.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "head/check/check.h"
#include "head/standin/standin.h"

namespace {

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

}  // namespace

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

std::vector<std::string> checkfacts(const std::vector<I3>& u) {
    std::vector<xyz> a;
    for (const I3& p : u) a.push_back(xyz(p.x * 1e-6, p.y * 1e-6, p.z * 1e-6));
    std::vector<XYZ> pos;
    return checkhead(a, pos);
}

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
