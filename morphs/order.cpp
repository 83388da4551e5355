// Telling a head morph's order by how smooth its deltas are in each reading.
#include "morphs/order.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <memory>

#include "head/faces.h"
#include "head/head.h"
#include "head/reference.h"
#include "mesh/workers.h"
#include "morphs/dlines.h"
#include "mesh/objnumbers.h"
#include "platform/files/files.h"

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
    const RefEdges* E = nullptr;  // the reference's edges
    std::vector<int32_t> at;  // the vertexes roughness is summed at
    std::vector<int32_t> place;  // at[i] is in place place[i]
    int places = 0;
    std::vector<char> read;   // HEADSIZE flags: deltas needed (at, and their neighbours)
    std::vector<double> w;    // the prediction's weight of each neighbour (the edges' nbr order)
};

XYZ operator-(const XYZ& a, const XYZ& b) { return XYZ{a.x - b.x, a.y - b.y, a.z - b.z}; }
XYZ cross(const XYZ& a, const XYZ& b) { return XYZ{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const XYZ& a, const XYZ& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Weights that predict a vertex's value from its neighbours' by a least
// squares plane over the tangent plane; the plain mean where the ring is too
// small or too flat to fit one.
void planeweights(const Reference& ref, int v, const XYZ& normal, Region& R) {
    const RefEdges& E = ref.edges;
    const std::vector<XYZ>& P = ref.bv;
    int32_t b = E.first[size_t(v)], e = E.first[size_t(v) + 1];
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
        XYZ o = P[E.nbr[size_t(b + j)]] - P[v];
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

Region region(const Reference& ref) {
    const RefEdges& E = ref.edges;
    const FaceList& F = ref.faces;
    const std::vector<XYZ>& P = ref.bv;
    Region R;
    R.E = &ref.edges;
    R.read.assign(HEADSIZE, 0);
    R.w.assign(E.nbr.size(), 0);
    std::vector<char> in(HEADSIZE, 0);
    for (int v = 0; v < HEADSIZE; v++) {
        if (b2n[v] == v + 1) continue;
        in[size_t(v)] = 1;
        for (int32_t i = E.first[size_t(v)]; i < E.first[size_t(v) + 1]; i++)
            in[size_t(E.nbr[size_t(i)])] = 1;
    }
    // The surface's normal at each vertex: its faces' areas summed (Newell).
    std::vector<XYZ> normal(HEADSIZE, XYZ{0, 0, 0});
    for (size_t i = 0; i < F.size(); i += size_t(F[i]) + 1) {
        int n = F[i];
        const int32_t* c = &F[i + 1];
        XYZ a{0, 0, 0};
        for (int j = 0; j < n; j++) {
            XYZ p = P[c[j]], r = P[c[(j + 1) % n]];
            a.x += (p.y - r.y) * (p.z + r.z), a.y += (p.z - r.z) * (p.x + r.x), a.z += (p.x - r.x) * (p.y + r.y);
        }
        for (int j = 0; j < n; j++) {
            XYZ& m = normal[size_t(c[j])];
            m.x += a.x, m.y += a.y, m.z += a.z;
        }
    }
    // Places: renumbered vertexes that share a ring are one place, so that
    // every vertex of a ring belongs to one place.
    std::vector<int32_t> up(HEADSIZE);
    for (int v = 0; v < HEADSIZE; v++) up[size_t(v)] = v;
    auto root = [&up](int32_t x) {
        while (up[size_t(x)] != x) x = up[size_t(x)] = up[size_t(up[size_t(x)])];
        return x;
    };
    auto moved = [](int32_t v) { return b2n[v] != v + 1; };
    for (int v = 0; v < HEADSIZE; v++) {
        int32_t one = moved(v) ? v : -1;
        for (int32_t i = E.first[size_t(v)]; i < E.first[size_t(v) + 1]; i++) {
            int32_t u = E.nbr[size_t(i)];
            if (!moved(u)) continue;
            if (one < 0) one = u;
            else up[size_t(root(u))] = root(one);
        }
    }
    std::vector<int32_t> number(HEADSIZE, -1);
    for (int v = 0; v < HEADSIZE; v++)
        if (moved(v) && number[size_t(root(v))] < 0) number[size_t(root(v))] = R.places++;
    for (int v = 0; v < HEADSIZE; v++) {
        if (!in[size_t(v)]) continue;
        int32_t p = -1;
        if (moved(v)) p = number[size_t(root(v))];
        for (int32_t i = E.first[size_t(v)]; i < E.first[size_t(v) + 1] && p < 0; i++)
            if (moved(E.nbr[size_t(i)])) p = number[size_t(root(E.nbr[size_t(i)]))];
        R.place.push_back(p);
        R.at.push_back(v);
        R.read[size_t(v)] = 1;
        for (int32_t i = E.first[size_t(v)]; i < E.first[size_t(v) + 1]; i++)
            R.read[size_t(E.nbr[size_t(i)])] = 1;
        planeweights(ref, v, normal[size_t(v)], R);
    }
    return R;
}

// The three values of f.deltas[i], after its vertex number: as parsemorphs
// packed them, else from the text, which it has checked holds decimal
// numbers there.
XYZ values(const Morphs& f, size_t i) {
    const Delta& d = f.deltas[i];
    if (d.rec() >= 0) {
        const PmdDelta& r = f.pmd.deltas[size_t(d.rec())];
        return XYZ{r.x, r.y, r.z};
    }
    double c[3] = {0, 0, 0};
    if (i < f.values.size() && dline::unpack(f.values[i], c)) return XYZ{c[0], c[1], c[2]};
    // note: from_chars gives out-of-range results as errors and leaves the
    // value; such a value is no smooth field in either reading
    dline::valuesat(f.view().data(), d.at, f.view().size(), c);
    return XYZ{c[0], c[1], c[2]};
}

// The roughness summed over the region in either reading (D[0] Business,
// D[1] Nude), and over each place: its sum (each[k]) and the vertexes
// where it is not zero (spots[k]), R.places entries. Both readings in one
// pass, each summed as it would be alone.
void roughness(const Region& R, const XYZ* const* D, double* r, double* const* each, int* const* spots) {
    const RefEdges& E = *R.E;
    for (int k = 0; k < 2; k++) {
        r[k] = 0;
        for (int p = 0; p < R.places; p++) each[k][p] = 0, spots[k][p] = 0;
    }
    for (size_t a = 0; a < R.at.size(); a++) {
        int32_t v = R.at[a];
        int32_t b = E.first[size_t(v)], e = E.first[size_t(v) + 1];
        if (b == e) continue;
        XYZ m[2] = {{0, 0, 0}, {0, 0, 0}};
        for (int32_t i = b; i < e; i++) {
            int32_t n = E.nbr[size_t(i)];
            double w = R.w[size_t(i)];
            for (int k = 0; k < 2; k++) {
                const XYZ& u = D[k][n];
                m[k].x += w * u.x, m[k].y += w * u.y, m[k].z += w * u.z;
            }
        }
        int32_t place = R.place[a];
        for (int k = 0; k < 2; k++) {
            double dx = D[k][v].x - m[k].x, dy = D[k][v].y - m[k].y, dz = D[k][v].z - m[k].z;
            double here = dx * dx + dy * dy + dz * dz;
            r[k] += here;
            each[k][place] += here;
            spots[k][place] += here > 0;
        }
    }
}

// A place's evidence: its roughness in either reading and where it is not
// zero.
struct Place {
    double r[2];
    int spots;
};

// The clarity of the reading whose places are smoother in sum (lead: 0
// Business, 1 Nude) by the sums of roughness over places P, which differ
// between the readings (r[0]: Business, r[1]: Nude); places: how many are
// smoother by a fifth in either. P is a copy: the ranks rewrite it.
//
// note: four tests, each of the evidence as a whole, and all must agree: the
// clarity is the weaker of the first two (the spread scaled by 4 / 0.75),
// and 0 unless the last two hold:
// - the places but the one that favours the leading reading most: their
//   summed roughness, the difference of the two readings against what
//   chance gives two sums of 3n squares of the smoother one's size, so that
//   no single place (a vertex pulled by hand next to its partner) decides;
// - the same places' differences, their sum against their own spread
//   (sum over root of sum of squares; a place that dominates the rest
//   dominates the spread too), so that many places must add up;
// - the places ranked by how many times rougher one reading is there, the
//   ranks of those that favour the leading reading outweigh the others'
//   (Wilcoxon's signed ranks), so that most places, not the roughest,
//   agree;
// - at least three places smoother in it by a fifth, two more than in the
//   other reading and two of them by half, and those against it at most
//   0.3 of the differences summed either way: a feature that spans two places (a pulled
//   vertex beside its partner) can make either reading look smoother there.
double sums(std::vector<Place> P, int& lead, int* places) {
    double total[2] = {0, 0};
    for (const Place& p : P) total[0] += p.r[0], total[1] += p.r[1];
    lead = total[1] < total[0];
    places[0] = places[1] = 0;
    int strong = 0;  // places where the leading reading is smoother by half
    for (const Place& p : P) {
        if (p.r[1] >= 1.2 * p.r[0]) places[0]++;
        if (p.r[0] >= 1.2 * p.r[1]) places[1]++;
        strong += p.r[1 - lead] >= 1.5 * p.r[lead];
    }
    if (P.size() < 2) return 0;
    auto favour = [lead](const Place& p) { return p.r[1 - lead] - p.r[lead]; };
    size_t top = 0;
    for (size_t i = 1; i < P.size(); i++)
        if (favour(P[i]) > favour(P[top])) top = i;
    double lo = 0, hi = 0, sum = 0, squares = 0, against = 0;
    int n = 0;
    for (size_t i = 0; i < P.size(); i++) {
        if (i == top) continue;
        lo += P[i].r[lead], hi += P[i].r[1 - lead], n += P[i].spots;
        double d = favour(P[i]);
        sum += d, squares += d * d, against -= d < 0 ? d : 0;
    }
    double pooled = lo > 0 ? (hi - lo) / lo * std::sqrt(3.0 * n) : hi > 0 ? 1e9 : 0;
    double spread = squares > 0 ? sum / std::sqrt(squares) : 0;
    bool few = against <= 0.3 * (sum + against);
    bool spreadout = places[lead] >= 3 && places[lead] >= places[1 - lead] + 2 && strong >= 2;
    if (!few || !spreadout) return 0;
    // Signed ranks of the log ratio; a place smooth in one reading only
    // ranks highest.
    for (Place& p : P) {
        p.spots = favour(p) > 0;
        p.r[0] = p.r[0] > 0 && p.r[1] > 0 ? std::fabs(std::log(p.r[1] / p.r[0])) : 1e300;
    }
    std::sort(P.begin(), P.end(), [](const Place& a, const Place& b) { return a.r[0] < b.r[0]; });
    double k = double(P.size()), w = 0;
    for (size_t i = 0; i < P.size(); i++) w += P[i].spots ? double(i + 1) : 0;
    bool most = w >= k * (k + 1) / 4;
    // note: named at 4, where the spread reaches 0.75; of 38000 patches of
    // pure noise (5 to 35 mm across, 0.1 to 2 mm deep) none reached it (one
    // did, over five places, before two were asked to be smoother by half)
    return most ? std::max(0.0, std::min(pooled, spread * 4 / 0.75)) : 0;
}

void weigh(const std::vector<Place>& P, MorphOrder& m);
double lean(const std::vector<Place>& P, int lead);

// The verdict on places P, into m.order, m.clarity, m.places, m.clear and
// m.weight: mixed where two places are clear each way; else named where the
// sums' tests and the place-by-place ones agree.
void decide(std::vector<Place>& P, MorphOrder& m) {
    weigh(P, m);
    int lead;
    double clarity = sums(P, lead, m.places);
    if (m.clear[0] >= 2 && m.clear[1] >= 2) {
        m.order = Order::mixed;
        return;
    }
    m.clarity = clarity;
    if (m.clarity < nameclarity) return;
    // A few rough places must not outweigh many smooth ones: the places
    // against the leading reading, each by its capped log ratio, weigh at
    // most half as much as those for it, and at most one of them is clear;
    // nor may the places that are not clearly for it lean the other way as
    // a group (their sum over the root of their sum of squares under 1.5;
    // in the morphs generated in one order it stays under 1.2).
    if (m.clear[1 - lead] > 1 || m.weight[1 - lead] > 0.5 * m.weight[lead] || lean(P, lead) >= 1.5) return;
    m.order = lead ? Order::nude : Order::business;
}

// Each place's evidence on its own, whatever its size: the log of how many
// times rougher the other reading is there, capped at 16 times, summed over
// the places that favour either reading (weight), and the places where it is
// 3 times or more (clear). Of the morphs generated in one order (sculpts,
// creases, pulled vertexes, noise) no place but a rare one favours the other
// reading that clearly; two places each way are two morphs in one.
const double cap = std::log(16.0), clearly = std::log(3.0);

// A place's log ratio of roughness, capped: positive where Business is the
// smoother reading.
double logratio(const Place& p) {
    double l = p.r[0] > 0 && p.r[1] > 0 ? std::log(p.r[1] / p.r[0]) : p.r[0] > 0 ? -cap : cap;
    return std::max(-cap, std::min(cap, l));
}

void weigh(const std::vector<Place>& P, MorphOrder& m) {
    m.clear[0] = m.clear[1] = 0;
    m.weight[0] = m.weight[1] = 0;
    for (const Place& p : P) {
        double l = logratio(p);
        int k = l < 0;
        m.weight[k] += std::fabs(l);
        m.clear[k] += std::fabs(l) >= clearly;
    }
}

// How far the places that are not clearly for reading lead lean the other
// way together: their log ratios towards the other, summed, over the root
// of their sum of squares.
double lean(const std::vector<Place>& P, int lead) {
    double sum = 0, squares = 0;
    for (const Place& p : P) {
        double l = lead ? -logratio(p) : logratio(p);
        if (l >= clearly) continue;
        sum -= l, squares += l * l;
    }
    return squares > 0 ? sum / std::sqrt(squares) : 0;
}

// Where the file's vertex v lands in Business numbering, read in order o.
inline int business(long long v, Order o) { return o == Order::nude ? n2b[v] - 1 : int(v); }

}  // namespace

void bychannel(const Morphs& f, std::vector<int32_t>& first, std::vector<int32_t>& order) {
    first.assign(f.channels.size() + 1, 0);
    bool runs = true;
    for (size_t i = 0; i < f.deltas.size(); i++) {
        const Delta& d = f.deltas[i];
        // note: a channel met again after another's d lines, or before one
        // met earlier, breaks the runs
        if (i && d.channel != f.deltas[i - 1].channel && (d.channel < f.deltas[i - 1].channel || first[size_t(d.channel) + 1]))
            runs = false;
        first[size_t(d.channel) + 1]++;
    }
    for (size_t c = 0; c < f.channels.size(); c++) first[c + 1] += first[c];
    order.clear();
    if (runs) return;
    order.assign(f.deltas.size(), 0);
    std::vector<int32_t> at(first.begin(), first.end() - 1);
    for (size_t i = 0; i < f.deltas.size(); i++) order[size_t(at[size_t(f.deltas[i].channel)]++)] = int32_t(i);
}

namespace {

// One thread's telling: the deltas of a morph in either reading and the
// sums over places, reused from morph to morph.
struct Teller {
    std::vector<XYZ> D[2] = {std::vector<XYZ>(HEADSIZE), std::vector<XYZ>(HEADSIZE)};
    std::vector<double> each[2];
    std::vector<int> spots[2];
    std::vector<Place> P;
    std::vector<int32_t> written;

    explicit Teller(const Region& R) {
        for (int k = 0; k < 2; k++) each[k].assign(size_t(R.places), 0), spots[k].assign(size_t(R.places), 0);
        P.reserve(size_t(R.places));
    }

    // The verdict on channel c, whose d lines are f.deltas[order[i]] for i
    // in [b, e).
    MorphOrder tell(const Morphs& f, const Region& R, const int32_t* order, int32_t b, int32_t e, int32_t c) {
        // note: only what the last morph wrote is cleared, not the whole head
        for (int32_t v : written) D[0][size_t(v)] = D[1][size_t(v)] = XYZ{0, 0, 0};
        written.clear();
        const size_t packed = f.values.size();
        for (int32_t i = b; i < e; i++) {
            size_t k = size_t(order ? order[i] : i);
            const Delta& d = f.deltas[k];
            int32_t nude = business(d.v, Order::nude);
            if (!R.read[size_t(d.v)] && !R.read[size_t(nude)]) continue;
            double got[3];
            // note: the values the parser packed, the common case, without a call
            XYZ x = k < packed && dline::unpack(f.values[k], got) ? XYZ{got[0], got[1], got[2]} : values(f, k);
            D[0][size_t(d.v)] = x;
            D[1][size_t(nude)] = x;
            written.push_back(int32_t(d.v)), written.push_back(nude);
        }
        MorphOrder m{c, Order::either, {0, 0}, 0, {0, 0}, {0, 0}, {0, 0}};
        const XYZ* readings[2] = {D[0].data(), D[1].data()};
        double* sums[2] = {each[0].data(), each[1].data()};
        int* where[2] = {spots[0].data(), spots[1].data()};
        roughness(R, readings, m.rough, sums, where);
        bool same = true;
        for (size_t k = 0; k < R.at.size() && same; k++) {
            size_t v = size_t(R.at[k]);
            same = D[0][v].x == D[1][v].x && D[0][v].y == D[1][v].y && D[0][v].z == D[1][v].z;
        }
        if (!same) {
            P.clear();
            for (size_t p = 0; p < size_t(R.places); p++)
                if (each[0][p] != each[1][p])
                    P.push_back(Place{{each[0][p], each[1][p]}, std::max(spots[0][p], spots[1][p])});
            m.order = Order::unsure;
            decide(P, m);
        }
        return m;
    }
};

}  // namespace

static std::vector<MorphOrder> tellall(const Reference& ref, const Morphs& f) {
    std::vector<int32_t> first, order;
    bychannel(f, first, order);
    std::vector<int32_t> heads;
    for (size_t c = 0; c < f.channels.size(); c++)
        if (headmorph(f.channels[c])) heads.push_back(int32_t(c));
    std::vector<MorphOrder> out(heads.size());
    if (heads.empty()) return out;
    const Region R = region(ref);
    // note: morphs are told apart from each other, a few at a time on every
    // core; each thread keeps its own buffers
    const int each = 8;
    int blocks = int((heads.size() + each - 1) / each);
    int workers = std::min(int(plat::Cores()), blocks);
    std::vector<std::unique_ptr<Teller>> T(static_cast<size_t>(workers));
    parallel(workers, blocks, [&](int w, int b) {
        if (!T[size_t(w)]) T[size_t(w)] = std::make_unique<Teller>(R);
        for (size_t i = size_t(b) * each; i < heads.size() && i < size_t(b + 1) * each; i++) {
            size_t c = size_t(heads[i]);
            out[i] = T[size_t(w)]->tell(f, R, order.empty() ? nullptr : order.data(), first[c], first[c + 1],
                                        int32_t(c));
        }
    });
    return out;
}

bool tellmorphs(const Reference& ref, const Morphs& f, std::vector<MorphOrder>& told, Failures& said) {
    try {
        told = tellall(ref, f);
        // note: values read again from a text cut short under its mapping
        // were zeros: no verdict of them stands
        if (f.mapped.changed()) {
            told = std::vector<MorphOrder>();
            said.push_back(filefailure(f.mapped.name.c_str(), CHANGED));
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        told = std::vector<MorphOrder>();
        said.push_back(nomemory("morphs"));
        return false;
    }
}

bool tablesto(const Morphs& f, const std::vector<MorphOrder>& told, Order to, std::vector<const int16_t*>& tables,
              Failures& said) {
    try {
        tables.assign(f.channels.size(), nullptr);
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        return false;
    }
    for (const MorphOrder& m : told)
        if (isorder(m.order) && m.order != to) tables[size_t(m.channel)] = to == Order::nude ? b2n : n2b;
    return true;
}

void morphdeltas(const Morphs& f, int32_t c, Order o, XYZ* D) {
    for (int v = 0; v < HEADSIZE; v++) D[v] = XYZ{0, 0, 0};
    for (size_t i = 0; i < f.deltas.size(); i++) {
        const Delta& d = f.deltas[i];
        if (d.channel == c && d.v >= 0 && d.v < HEADSIZE) D[business(d.v, o)] = values(f, i);
    }
}

bool standinblamed(const Reference& ref, const std::vector<MorphOrder>& told) {
    if (ref.kind != refBuiltin || builtinreal) return false;
    bool unsure = false;
    for (const MorphOrder& m : told) {
        if (isorder(m.order)) return false;
        unsure = unsure || m.order == Order::unsure;
    }
    return unsure;
}

std::string morphname(const Morphs& f, int32_t c) {
    const Channel& k = f.channels[size_t(c)];
    if (k.target >= 0 && !k.actorlen && !k.namelen) {
        const PmdTarget& t = f.pmd.targets[size_t(k.target)];
        return shownline(t.actor + (t.actor.empty() ? "" : " ") + t.name);
    }
    std::string s(f.view().substr(k.actorat, k.actorlen));
    if (k.namelen) s += (s.empty() ? "" : " ") + std::string(f.view().substr(k.nameat, k.namelen));
    return shownline(s);
}
