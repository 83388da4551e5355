// Telling a head morph's order by how smooth its deltas are in each reading.
#include "morphs/order.h"

#include <charconv>
#include <cmath>

#include "head/faces.h"
#include "head/head.h"

bool headmorph(const Channel& c) { return c.head && c.numbdeltas == HEADSIZE; }

namespace {

// The two readings differ only at the renumbered vertexes, so roughness is
// summed where it can differ: at them and at their neighbours. Their values
// are all that is read of a morph's d lines.
//
// Roughness at a vertex is how far its delta lies from the value a plane
// fitted through its neighbours' deltas (over the reference head's tangent
// plane there) predicts: a smooth morph is nearly linear across one ring of
// neighbours, whatever the shape of the ring, so only the swapped deltas of
// the wrong reading stand out.
struct Region {
    std::vector<int32_t> at;  // the vertexes roughness is summed at
    std::vector<char> read;   // HEADSIZE flags: deltas needed (at, and their neighbours)
    std::vector<double> w;    // the prediction's weight of each neighbour (refedges.nbr's order)
};

XYZ operator-(const XYZ& a, const XYZ& b) { return XYZ{a.x - b.x, a.y - b.y, a.z - b.z}; }
XYZ cross(const XYZ& a, const XYZ& b) { return XYZ{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const XYZ& a, const XYZ& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Weights that predict a vertex's value from its neighbours' by a least
// squares plane over the tangent plane; the plain mean where the ring is too
// small or too flat to fit one.
void planeweights(int v, const XYZ& normal, Region& R) {
    int32_t b = refedges.first[size_t(v)], e = refedges.first[size_t(v) + 1];
    int k = e - b;
    for (int32_t i = b; i < e; i++) R.w[size_t(i)] = 1.0 / k;
    double l = std::sqrt(dot(normal, normal));
    if (k < 3 || l == 0) return;
    XYZ n{normal.x / l, normal.y / l, normal.z / l};
    XYZ t1 = std::fabs(n.x) < 0.9 ? cross(n, XYZ{1, 0, 0}) : cross(n, XYZ{0, 1, 0});
    double l1 = std::sqrt(dot(t1, t1));
    t1 = XYZ{t1.x / l1, t1.y / l1, t1.z / l1};
    XYZ t2 = cross(n, t1);
    // A = sum of [1 q1 q2]^T [1 q1 q2]; the value at v is the first row of
    // A^-1 applied to sum of [1 q1 q2]^T D_u.
    double A[3][3] = {};
    std::vector<double> q(size_t(2 * k));
    for (int j = 0; j < k; j++) {
        XYZ o = bv[refedges.nbr[size_t(b + j)]] - bv[v];
        double r[3] = {1, dot(o, t1), dot(o, t2)};
        q[size_t(2 * j)] = r[1], q[size_t(2 * j + 1)] = r[2];
        for (int x = 0; x < 3; x++)
            for (int y = 0; y < 3; y++) A[x][y] += r[x] * r[y];
    }
    double c0 = A[1][1] * A[2][2] - A[1][2] * A[2][1], c1 = A[1][2] * A[2][0] - A[1][0] * A[2][2],
           c2 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
    double det = A[0][0] * c0 + A[0][1] * c1 + A[0][2] * c2;
    // note: the ring's spread squared, times the count: a ring along a line
    // has no plane
    double spread = A[1][1] + A[2][2];
    if (!(std::fabs(det) > 1e-6 * spread * spread * k)) return;
    for (int j = 0; j < k; j++) R.w[size_t(b + j)] = (c0 + c1 * q[size_t(2 * j)] + c2 * q[size_t(2 * j + 1)]) / det;
}

Region region() {
    Region R;
    R.read.assign(HEADSIZE, 0);
    R.w.assign(refedges.nbr.size(), 0);
    std::vector<char> in(HEADSIZE, 0);
    for (int v = 0; v < HEADSIZE; v++) {
        if (b2n[v] == v + 1) continue;
        in[size_t(v)] = 1;
        for (int32_t i = refedges.first[size_t(v)]; i < refedges.first[size_t(v) + 1]; i++)
            in[size_t(refedges.nbr[size_t(i)])] = 1;
    }
    // The surface's normal at each vertex: its faces' areas summed (Newell).
    std::vector<XYZ> normal(HEADSIZE, XYZ{0, 0, 0});
    for (size_t i = 0; i < reffaces.size(); i += size_t(reffaces[i]) + 1) {
        int n = reffaces[i];
        const int32_t* c = &reffaces[i + 1];
        XYZ a{0, 0, 0};
        for (int j = 0; j < n; j++) {
            XYZ p = bv[c[j]], r = bv[c[(j + 1) % n]];
            a.x += (p.y - r.y) * (p.z + r.z), a.y += (p.z - r.z) * (p.x + r.x), a.z += (p.x - r.x) * (p.y + r.y);
        }
        for (int j = 0; j < n; j++) {
            XYZ& m = normal[size_t(c[j])];
            m.x += a.x, m.y += a.y, m.z += a.z;
        }
    }
    for (int v = 0; v < HEADSIZE; v++) {
        if (!in[size_t(v)]) continue;
        R.at.push_back(v);
        R.read[size_t(v)] = 1;
        for (int32_t i = refedges.first[size_t(v)]; i < refedges.first[size_t(v) + 1]; i++)
            R.read[size_t(refedges.nbr[size_t(i)])] = 1;
        planeweights(v, normal[size_t(v)], R);
    }
    return R;
}

// The three values of a d line, after its vertex number. parsemorphs has
// checked that they are decimal numbers.
XYZ values(const Morphs& f, const Delta& d) {
    if (d.rec >= 0) {
        const PmdDelta& r = f.pmd.deltas[size_t(d.rec)];
        return XYZ{r.x, r.y, r.z};
    }
    double c[3] = {0, 0, 0};
    const char* p = f.text.data() + d.numend;
    const char* e = f.text.data() + d.end;
    for (double& x : c) {
        while (p < e && (*p == ' ' || *p == '\t' || *p == '+' || static_cast<unsigned char>(*p) < 32)) p++;
        p = std::from_chars(p, e, x).ptr;
        // note: from_chars gives out-of-range results as errors and leaves x;
        // such a value is no smooth field in either reading
    }
    return XYZ{c[0], c[1], c[2]};
}

// The roughness summed over the region; spots counts the vertexes where it
// is not zero.
double roughness(const Region& R, const XYZ* D, int& spots) {
    double r = 0;
    spots = 0;
    for (int32_t v : R.at) {
        int32_t b = refedges.first[size_t(v)], e = refedges.first[size_t(v) + 1];
        if (b == e) continue;
        XYZ m{0, 0, 0};
        for (int32_t i = b; i < e; i++) {
            const XYZ& u = D[refedges.nbr[size_t(i)]];
            double w = R.w[size_t(i)];
            m.x += w * u.x, m.y += w * u.y, m.z += w * u.z;
        }
        double dx = D[v].x - m.x, dy = D[v].y - m.y, dz = D[v].z - m.z;
        double here = dx * dx + dy * dy + dz * dz;
        r += here;
        spots += here > 0;
    }
    return r;
}

// The channels' d lines, grouped by channel in file order.
void bychannel(const Morphs& f, std::vector<int32_t>& first, std::vector<int32_t>& order) {
    first.assign(f.channels.size() + 1, 0);
    for (const Delta& d : f.deltas) first[size_t(d.channel) + 1]++;
    for (size_t c = 0; c < f.channels.size(); c++) first[c + 1] += first[c];
    order.assign(f.deltas.size(), 0);
    std::vector<int32_t> at(first.begin(), first.end() - 1);
    for (size_t i = 0; i < f.deltas.size(); i++) order[size_t(at[size_t(f.deltas[i].channel)]++)] = int32_t(i);
}

// Where the file's vertex v lands in Business numbering, read in order o.
inline int business(long long v, char o) { return o == 'n' ? n2b[v] - 1 : int(v); }

}  // namespace

// note: how clearly the smoother reading must win to be named. Measured on
// the stand-in: deltas of pure noise, in patches of 30 to 1500 vertexes,
// reach 6.3 at most in 4000 tries; smooth bumps two to eight edges wide
// with a roughness of their own of a 50th of their height score 10 and more
// (without it, 140 and more); at a 20th most are too rough to tell.
static const double clear = 8;

std::vector<MorphOrder> tellmorphs(const Morphs& f) {
    std::vector<MorphOrder> out;
    std::vector<int32_t> first, order;
    bychannel(f, first, order);
    Region R = region();
    std::vector<XYZ> D[2] = {std::vector<XYZ>(HEADSIZE), std::vector<XYZ>(HEADSIZE)};
    for (size_t c = 0; c < f.channels.size(); c++) {
        if (!headmorph(f.channels[c])) continue;
        for (std::vector<XYZ>& d : D) d.assign(HEADSIZE, XYZ{0, 0, 0});
        for (int32_t i = first[c]; i < first[c + 1]; i++) {
            const Delta& d = f.deltas[size_t(order[size_t(i)])];
            if (!R.read[size_t(d.v)] && !R.read[size_t(business(d.v, 'n'))]) continue;
            XYZ x = values(f, d);
            D[0][size_t(d.v)] = x;
            D[1][size_t(business(d.v, 'n'))] = x;
        }
        int spots[2];
        MorphOrder m{int32_t(c), 'e', {roughness(R, D[0].data(), spots[0]), roughness(R, D[1].data(), spots[1])}, 0};
        bool same = true;
        for (int v = 0; v < HEADSIZE && same; v++)
            same = b2n[v] == v + 1 || (D[0][size_t(v)].x == D[1][size_t(v)].x && D[0][size_t(v)].y == D[1][size_t(v)].y &&
                                       D[0][size_t(v)].z == D[1][size_t(v)].z);
        if (!same) {
            double lo = m.rough[0] < m.rough[1] ? m.rough[0] : m.rough[1];
            double hi = m.rough[0] < m.rough[1] ? m.rough[1] : m.rough[0];
            // note: the two readings' difference against the spread that
            // chance gives a difference of two sums of 3n squares of the
            // smoother reading's size
            int n = spots[0] > spots[1] ? spots[0] : spots[1];
            m.clarity = lo > 0 ? (hi - lo) / lo * std::sqrt(3.0 * n) : hi > 0 ? 1e9 : 0;
            m.order = m.clarity >= clear ? (lo == m.rough[0] ? 'b' : 'n') : 'u';
        }
        out.push_back(m);
    }
    return out;
}

std::vector<const int16_t*> tablesto(const Morphs& f, const std::vector<MorphOrder>& told, char to) {
    std::vector<const int16_t*> tables(f.channels.size(), nullptr);
    for (const MorphOrder& m : told)
        if ((m.order == 'b' || m.order == 'n') && m.order != to) tables[size_t(m.channel)] = to == 'n' ? b2n : n2b;
    return tables;
}

void morphdeltas(const Morphs& f, int32_t c, char o, XYZ* D) {
    for (int v = 0; v < HEADSIZE; v++) D[v] = XYZ{0, 0, 0};
    for (const Delta& d : f.deltas)
        if (d.channel == c && d.v >= 0 && d.v < HEADSIZE) D[business(d.v, o)] = values(f, d);
}

std::string morphname(const Morphs& f, int32_t c) {
    const Channel& k = f.channels[size_t(c)];
    if (k.target >= 0 && !k.actorlen && !k.namelen) {
        const PmdTarget& t = f.pmd.targets[size_t(k.target)];
        return t.actor + (t.actor.empty() ? "" : " ") + t.name;
    }
    std::string s = f.text.substr(k.actorat, k.actorlen);
    if (k.namelen) s += (s.empty() ? "" : " ") + f.text.substr(k.nameat, k.namelen);
    return s;
}

const char* morphword(char o) {
    switch (o) {
    case 'b': return "business";
    case 'n': return "nude";
    case 'e': return "either";
    default: return "unsure";
    }
}
