// Telling a head morph's order by its deltas: morphs generated on the
// reference head, made in Business and in Nude numbering: smooth sculpts,
// and sculpts with local features at renumbered vertexes that look alike in
// either reading (vertexes pulled by hand, creases, dents, cone points);
// small ones far from every renumbered vertex; pure noise. A search for a
// wrong verdict among edits around a few renumbered vertexes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"
#include "morphs/morphs.h"
#include "head/tests/headfixture.h"
#include "morphs/tests/told.h"
#include "morphs/order.h"
#include "platform/recording/recording.h"

using headfix::builtin;

namespace {

// A character file whose actor head:1 has one head morph per field, each
// field in Business numbering written with the vertex numbers of order, its
// values with the given decimals (0: as many as a float needs).
std::string characterfile(const std::vector<std::vector<XYZ>>& fields, Order order, int decimals = 0) {
    std::string s = "{\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
    char line[160];
    for (size_t m = 0; m < fields.size(); m++) {
        std::string d;
        int n = 0;
        // note: listed in the file's own vertex order, as Poser writes them
        for (int v = 0; v < HEADSIZE; v++) {
            int b = order == Order::nude ? n2b[v] - 1 : v;
            const XYZ& x = fields[m][size_t(b)];
            if (x.x == 0 && x.y == 0 && x.z == 0) continue;
            if (decimals)
                std::snprintf(line, sizeof line, "\t\t\t\td %d %.*f %.*f %.*f\n", v, decimals, x.x, decimals, x.y,
                              decimals, x.z);
            else
                std::snprintf(line, sizeof line, "\t\t\t\td %d %.7g %.7g %.7g\n", v, x.x, x.y, x.z);
            d += line;
            n++;
        }
        std::snprintf(line, sizeof line, "\t\ttargetGeom morph%zu\n\t\t\t{\n\t\t\tindexes %d\n\t\t\tnumbDeltas %d\n", m,
                      n, HEADSIZE);
        s += line + std::string("\t\t\tdeltas\n\t\t\t\t{\n") + d + "\t\t\t\t}\n\t\t\t}\n";
    }
    return s + "\t\t}\n\t}\n}\n";
}

double dot3(const XYZ& a, const XYZ& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double dist2(const XYZ& a, const XYZ& b) {
    double x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// About a millimetre, and the reference head's usual edge, in its units.
const double mm = 0.0004, edge = 0.0026;

// The vertexes the two orders number differently.
std::vector<int> renumbered() {
    std::vector<int> r;
    for (int v = 0; v < HEADSIZE; v++)
        if (b2n[v] != v + 1) r.push_back(v);
    return r;
}

// Morphs as users make them, in Business numbering, from smooth sculpts to
// the local features that look alike in either reading.
struct Generator {
    std::mt19937 rng;
    std::vector<int> moved = renumbered();
    explicit Generator(unsigned seed) : rng(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    double normal(double sd) { return std::normal_distribution<double>(0, sd)(rng); }
    int pick(int n) { return int(rng() % unsigned(n)); }
    XYZ direction() {
        XYZ d{normal(1), normal(1), normal(1)};
        double l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return XYZ{d.x / l, d.y / l, d.z / l};
    }
    int renumberedvertex() { return moved[size_t(pick(int(moved.size())))]; }
    // A renumbered vertex or one of its neighbours.
    int nearrenumbered() {
        int v = renumberedvertex();
        int b = builtin().edges.first[size_t(v)], k = builtin().edges.first[size_t(v) + 1] - b;
        return rng() % 2 || !k ? v : builtin().edges.nbr[size_t(b + pick(k))];
    }
    // Adds w(distance from vertex c) times a direction to every vertex
    // where w is not zero.
    template <class W> void add(std::vector<XYZ>& D, int c, const XYZ& dir, W w) {
        for (int v = 0; v < HEADSIZE; v++) {
            double x = w(std::sqrt(dist2(builtin().bv[v], builtin().bv[c])), v);
            if (x == 0) continue;
            D[size_t(v)].x += x * dir.x, D[size_t(v)].y += x * dir.y, D[size_t(v)].z += x * dir.z;
        }
    }

    // One to three smooth bumps (2 to 8 edges wide, 1 to 6 mm high), a
    // roughness of their own (a part of the height, a 50th by default), cut
    // off where they fall below a 1000th.
    std::vector<XYZ> bumps(int centre = -1, double width = 0, double rough = 1.0 / 50, double height = 0) {
        std::vector<XYZ> D(HEADSIZE, XYZ{0, 0, 0});
        int n = centre >= 0 ? 1 : 1 + pick(3);
        for (int i = 0; i < n; i++) {
            int c = centre >= 0 ? centre : pick(HEADSIZE);
            double s = width ? width : uniform(0.005, 0.02), h = height ? height : uniform(1 * mm, 6 * mm);
            XYZ dir = direction();
            for (int v = 0; v < HEADSIZE; v++) {
                double w = h * std::exp(-dist2(builtin().bv[v], builtin().bv[c]) / (2 * s * s));
                if (w < h * 1e-3) continue;
                D[size_t(v)].x += w * dir.x + normal(h * rough);
                D[size_t(v)].y += w * dir.y + normal(h * rough);
                D[size_t(v)].z += w * dir.z + normal(h * rough);
            }
        }
        return D;
    }
    // A smooth sculpt plus 1 to 9 vertexes at or beside renumbered ones
    // pulled by hand, 2 to 20 mm.
    std::vector<XYZ> pulled() {
        std::vector<XYZ> D = bumps();
        for (int i = 1 + pick(9); i > 0; i--) {
            int v = nearrenumbered();
            XYZ dir = direction();
            double l = uniform(2 * mm, 20 * mm);
            D[size_t(v)].x += l * dir.x, D[size_t(v)].y += l * dir.y, D[size_t(v)].z += l * dir.z;
        }
        return D;
    }
    // A smooth sculpt plus one sharp detail at a renumbered place: a crease
    // one edge wide, a dent with a hard edge, or a cone's point.
    std::vector<XYZ> crease() {
        std::vector<XYZ> D = bumps();
        int c = nearrenumbered();
        XYZ across = direction(), dir = direction();
        double depth = uniform(1 * mm, 5 * mm), length = uniform(4, 12) * edge;
        add(D, c, dir, [&](double r, int v) {
            double a = std::fabs((builtin().bv[v].x - builtin().bv[c].x) * across.x + (builtin().bv[v].y - builtin().bv[c].y) * across.y +
                                 (builtin().bv[v].z - builtin().bv[c].z) * across.z);
            return r < length && a < edge / 2 ? depth : 0.0;
        });
        return D;
    }
    std::vector<XYZ> dent() {
        std::vector<XYZ> D = bumps();
        double radius = uniform(1, 4) * edge, fall = uniform(0, edge / 2), depth = uniform(1 * mm, 6 * mm);
        add(D, nearrenumbered(), direction(), [&](double r, int) {
            return r <= radius ? depth : r < radius + fall ? depth * (radius + fall - r) / fall : 0.0;
        });
        return D;
    }
    std::vector<XYZ> cone() {
        std::vector<XYZ> D = bumps();
        double radius = uniform(2, 6) * edge, h = uniform(1 * mm, 8 * mm);
        add(D, nearrenumbered(), direction(), [&](double r, int) { return r < radius ? h * (1 - r / radius) : 0.0; });
        return D;
    }
    // At a renumbered vertex, a 1 mm bump 10 edges wide, and that vertex and
    // one neighbour (its partner in the other order, half the time) pulled
    // 5 mm.
    std::vector<XYZ> pair() {
        int c = renumberedvertex();
        std::vector<XYZ> D = bumps(c, 10 * edge / 4, 1.0 / 50, 1 * mm);
        int b = builtin().edges.first[size_t(c)], k = builtin().edges.first[size_t(c) + 1] - b;
        int o = rng() % 2 ? n2b[c] - 1 : builtin().edges.nbr[size_t(b + pick(k))];
        for (int v : {c, o}) {
            XYZ dir = direction();
            D[size_t(v)].x += 5 * mm * dir.x, D[size_t(v)].y += 5 * mm * dir.y, D[size_t(v)].z += 5 * mm * dir.z;
        }
        return D;
    }
    // A sculpt of any size: one to three bumps 1 to 20 edges wide.
    std::vector<XYZ> sized() { return bumps(-1, uniform(1, 20) * edge / 2); }
    // A small bump (1 to 3 edges wide, 0.2 to 2 mm high) at vertex c.
    std::vector<XYZ> small(int c) { return bumps(c, uniform(1, 3) * edge / 2, 1.0 / 50, uniform(0.5 * mm, 2 * mm)); }
    // Random deltas over a patch: no field at all.
    std::vector<XYZ> noise() {
        std::vector<XYZ> D(HEADSIZE, XYZ{0, 0, 0});
        int c = pick(HEADSIZE);
        for (int v = 0; v < HEADSIZE; v++)
            if (dist2(builtin().bv[v], builtin().bv[c]) < 0.02 * 0.02) D[size_t(v)] = XYZ{normal(0.001), normal(0.001), normal(0.001)};
        return D;
    }
};

// The field that, written in order made, carries G (in Business numbering)
// as made in the other order.
std::vector<XYZ> otherorder(const std::vector<XYZ>& G, Order made) {
    std::vector<XYZ> H(HEADSIZE);
    for (int v = 0; v < HEADSIZE; v++) H[size_t(v)] = G[size_t((made == Order::nude ? b2n[v] : n2b[v]) - 1)];
    return H;
}

// The vertex whose delta the other reading puts at v.
int partner(int v, Order made) { return (made == Order::nude ? b2n[v] : n2b[v]) - 1; }

std::vector<XYZ> plus(std::vector<XYZ> a, const std::vector<XYZ>& b, double k = 1) {
    for (size_t v = 0; v < a.size(); v++) a[v].x += k * b[v].x, a[v].y += k * b[v].y, a[v].z += k * b[v].z;
    return a;
}

// The places as the telling has them: the renumbered vertexes that share a
// ring are one place; each with its renumbered vertexes and their rings.
std::vector<std::vector<int>> places() {
    std::vector<int> up(HEADSIZE);
    for (int v = 0; v < HEADSIZE; v++) up[size_t(v)] = v;
    auto root = [&up](int x) {
        while (up[size_t(x)] != x) x = up[size_t(x)] = up[size_t(up[size_t(x)])];
        return x;
    };
    auto moved = [](int v) { return b2n[v] != v + 1; };
    for (int v = 0; v < HEADSIZE; v++) {
        int one = moved(v) ? v : -1;
        for (int32_t i = builtin().edges.first[size_t(v)]; i < builtin().edges.first[size_t(v) + 1]; i++) {
            int u = builtin().edges.nbr[size_t(i)];
            if (!moved(u)) continue;
            if (one < 0) one = u;
            else up[size_t(root(u))] = root(one);
        }
    }
    std::vector<int> number(HEADSIZE, -1);
    std::vector<std::vector<int>> P;
    for (int v = 0; v < HEADSIZE; v++) {
        if (!moved(v)) continue;
        int& n = number[size_t(root(v))];
        if (n < 0) n = int(P.size()), P.emplace_back();
        P[size_t(n)].push_back(v);
        for (int32_t i = builtin().edges.first[size_t(v)]; i < builtin().edges.first[size_t(v) + 1]; i++)
            P[size_t(n)].push_back(builtin().edges.nbr[size_t(i)]);
    }
    return P;
}

// Whether every vertex within r of vertex c keeps its number.
bool farfromrenumbered(int c, double r) {
    for (int v = 0; v < HEADSIZE; v++)
        if (b2n[v] != v + 1 && dist2(builtin().bv[v], builtin().bv[c]) < r * r) return false;
    return true;
}

std::vector<MorphOrder> tell(const std::string& text) {
    resetsaid();
    Morphs f;
    f.text = text;
    EXPECT_EQ(parsemorphs(f, said), 1) << (told().empty() ? "" : told()[0].why);
    return tellall(builtin(), f);
}

}  // namespace

// Fewer morphs under the sanitizers, which run some twenty times slower.
#if defined(__SANITIZE_ADDRESS__)
const int scale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const int scale = 4;
#else
const int scale = 1;
#endif
#else
const int scale = 1;
#endif

// What the verdicts on a class of morphs were.
struct Tally {
    int right = 0, wrong = 0, either = 0, unsure = 0;
    int told() const { return right + wrong; }
    int touching() const { return right + wrong + unsure; }
};

// Every class of generated morph, each written in either order with 6, 4
// and 3 decimals, as real files have them: none may be given the wrong
// order; smooth sculpts are told, small ones far from every renumbered
// vertex are "either", pure noise "unsure". The table is printed.
TEST(MorphOrder, GeneratedMorphsAreNeverGivenTheWrongOrder) {
    struct Class {
        const char* name;
        int count;
        std::vector<XYZ> (*make)(Generator&);
    };
    const int n = 150 / scale;
    const Class classes[] = {
        {"smooth", n, [](Generator& g) { return g.bumps(); }},
        {"rough (5%)", n, [](Generator& g) { return g.bumps(-1, 0, 1.0 / 20); }},
        {"pulled", n, [](Generator& g) { return g.pulled(); }},
        {"crease", n, [](Generator& g) { return g.crease(); }},
        {"dent", n, [](Generator& g) { return g.dent(); }},
        {"cone", n, [](Generator& g) { return g.cone(); }},
        {"pair", n, [](Generator& g) { return g.pair(); }},
        {"far", 8, [](Generator& g) {
             int c;
             do c = g.pick(HEADSIZE);
             while (!farfromrenumbered(c, 0.008));
             return g.bumps(c, 0.002);
         }},
        {"noise", 10, [](Generator& g) { return g.noise(); }},
    };
    Generator g(2026);
    std::printf("%-12s %3s %6s %6s %6s %6s\n", "class", "dec", "right", "wrong", "either", "unsure");
    int adversarial = 0;
    for (const Class& k : classes) {
        std::vector<std::vector<XYZ>> fields;
        for (int i = 0; i < k.count; i++) fields.push_back(k.make(g));
        for (int decimals : {6, 4, 3}) {
            Tally t;
            for (Order made : {Order::business, Order::nude}) {
                if (getenv("ORDER_DUMP")) fprintf(stderr, "C %s %d %c\n", k.name, decimals, char(made));
                std::vector<MorphOrder> told = tell(characterfile(fields, made, decimals));
                ASSERT_EQ(told.size(), fields.size());
                for (const MorphOrder& m : told) {
                    EXPECT_TRUE(m.order != (made == Order::business ? Order::nude : Order::business))
                        << k.name << " made in " << orderword(made) << " with " << decimals << " decimals: morph " << m.channel;
                    (m.order == made ? t.right : m.order == Order::either ? t.either : m.order == Order::unsure ? t.unsure : t.wrong)++;
                }
            }
            std::printf("%-12s %3d %6d %6d %6d %6d\n", k.name, decimals, t.right, t.wrong, t.either, t.unsure);
            std::string name = k.name;
            if (name != "smooth" && name != "far" && name != "noise") adversarial += 2 * k.count;
            if (name == "smooth" && decimals == 6) {
                EXPECT_GE(t.right, t.touching() * 95 / 100);
            }
            if (name == "far") {
                EXPECT_EQ(t.either, 2 * k.count);
            }
            if (name == "noise") {
                EXPECT_EQ(t.unsure, 2 * k.count);
            }
        }
    }
    std::printf("%d adversarial morphs\n", adversarial);
}

// Morphs in which the other order has a part, each written in either order
// with 6 and 4 decimals: two sculpts, one made in each order, cut or faded
// into each other along a plane; told sculpts of any size whose deltas at 1
// to 20 renumbered vertexes are made their partners' in the other order; and
// told sculpts with small bumps made in the other order at 1 to 20 places.
// Each part must show its order where it is alone (where the other is under
// a 20th of it, and the places not edited): told, with two places clear.
// The mixtures are never named, the edited sculpts never take the other
// order. The table is printed.
TEST(MorphOrder, MixturesAndOtherOrderEditsAreNeverGivenTheWrongOrder) {
    Generator g(1701);
    const std::vector<std::vector<int>> P = places();
    const int n = 24 / scale;
    std::printf("%-14s %3s %6s %6s %6s %6s %6s\n", "class", "dec", "made", "other", "either", "unsure", "mixed");
    for (const char* name : {"parts", "blend", "partner copies", "other bumps"}) {
        std::string k = name;
        bool two = k == "parts" || k == "blend";
        for (int decimals : {6, 4}) {
            int counts[5] = {};
            for (Order made : {Order::business, Order::nude}) {
                Order other = made == Order::business ? Order::nude : Order::business;
                // Each morph, and its parts where they are alone (in the
                // order made, and in the other).
                std::vector<std::vector<XYZ>> morphs, alone[2];
                for (int i = 0; i < (two ? 8 : 2) * n; i++) {
                    if (two) {
                        std::vector<XYZ> A = g.bumps(), B = g.bumps(), A1 = A, B1 = B;
                        XYZ dir = g.direction();
                        const XYZ& c = builtin().bv[g.renumberedvertex()];
                        double width = k == "blend" ? g.uniform(0.002, 0.01) : 0;
                        for (int v = 0; v < HEADSIZE; v++) {
                            double t = dot3(XYZ{builtin().bv[v].x - c.x, builtin().bv[v].y - c.y, builtin().bv[v].z - c.z}, dir);
                            double w = width ? 1 / (1 + std::exp(-t / width)) : t > 0;
                            XYZ &x = A[size_t(v)], &y = B[size_t(v)];
                            x = XYZ{w * x.x, w * x.y, w * x.z}, y = XYZ{(1 - w) * y.x, (1 - w) * y.y, (1 - w) * y.z};
                            A1[size_t(v)] = w > 0.95 ? x : XYZ{0, 0, 0};
                            B1[size_t(v)] = w < 0.05 ? y : XYZ{0, 0, 0};
                        }
                        morphs.push_back(plus(A, otherorder(B, made)));
                        alone[0].push_back(A1), alone[1].push_back(B1);
                        continue;
                    }
                    std::vector<XYZ> S = g.sized(), E = S, L = S;
                    for (int j = 1 + g.pick(20); j > 0; j--) {
                        const std::vector<int>& place = P[size_t(g.pick(int(P.size())))];
                        if (k == "partner copies") {
                            int v = place[0];  // a renumbered vertex
                            E[size_t(v)] = E[size_t(partner(v, made))];
                            continue;
                        }
                        std::vector<XYZ> B = otherorder(g.small(place[0]), made);
                        for (int v : place) E[size_t(v)] = plus({E[size_t(v)]}, {B[size_t(v)]})[0], L[size_t(v)] = XYZ{0, 0, 0};
                    }
                    morphs.push_back(E);
                    alone[0].push_back(k == "partner copies" ? S : L);
                }
                std::vector<MorphOrder> a = tell(characterfile(alone[0], made, decimals)), b;
                if (two) b = tell(characterfile(alone[1], other, decimals));
                std::vector<std::vector<XYZ>> kept;
                for (size_t i = 0; i < morphs.size() && int(kept.size()) < n; i++) {
                    if (a[i].order != made || a[i].clear[made == Order::nude] < 2) continue;
                    if (two && (b[i].order != other || b[i].clear[other == Order::nude] < 2)) continue;
                    kept.push_back(morphs[i]);
                }
                // note: few candidates under the sanitizers
                if (decimals == 6 && scale == 1) {
                    ASSERT_GE(int(kept.size()), 1) << name;
                }
                for (const MorphOrder& m : tell(characterfile(kept, made, decimals))) {
                    std::string what = std::string(name) + " made in " + orderword(made) + " with " +
                                       std::to_string(decimals) + " decimals: morph " + std::to_string(m.channel);
                    if (two) EXPECT_FALSE(isorder(m.order)) << what << ", clarity " << m.clarity;
                    else EXPECT_NE(m.order, other) << what << ", clarity " << m.clarity;
                    counts[m.order == made ? 0 : m.order == other ? 1 : m.order == Order::either ? 2
                                           : m.order == Order::unsure ? 3 : 4]++;
                }
            }
            std::printf("%-14s %3d %6d %6d %6d %6d %6d\n", name, decimals, counts[0], counts[1], counts[2], counts[3],
                        counts[4]);
        }
    }
}

// How near a morph made in order made comes to being named the other: the
// least of what naming asks, each 1 where it is just met: the other
// reading's clarity over 4, half its places' weight over the made order's,
// two over one more than the made order's clear places. Below 1 it is not
// named (nor is it unless the rest lean its way too).
double wrongmargin(const MorphOrder& m, Order made) {
    int right = made == Order::business ? 0 : 1, wrong = 1 - right;
    double clarity = (m.rough[wrong] < m.rough[right] ? m.clarity : -m.clarity) / 4;
    double weight = m.weight[right] > 0 ? 0.5 * m.weight[wrong] / m.weight[right] : m.weight[wrong] > 0 ? 1e9 : 0;
    return std::min({clarity, weight, 2.0 / (1 + m.clear[right])});
}

// The search's guide: the margin, and below it how far the sums and the
// places favour the other reading.
double lean(const MorphOrder& m, Order made) {
    int right = made == Order::business ? 0 : 1, wrong = 1 - right;
    double r = m.rough[right], w = m.rough[wrong];
    double sums = r + w > 0 ? (r - w) / (r + w) : 0;
    double k = m.weight[0] + m.weight[1];
    double places = k > 0 ? (m.weight[wrong] - m.weight[right]) / k : 0;
    return wrongmargin(m, made) + 0.01 * (sums + places);
}

// Starting from told sculpts of every kind and size, a search edits the
// deltas at 4 to 60 of the 82 places, as far as it likes, keeping every
// change that brings the other order nearer: pulling a vertex, moving its
// delta part or all of the way to its partner's in the other order (one
// vertex or a whole place), scaling it, adding a small bump made in the
// other order. The places left alone keep what they said. A fixed number of
// tries; none may end in the wrong order.
// ZEMBRAKO_ORDER_SEARCH=N searches N times as long, from other sculpts.
TEST(MorphOrder, ASearchForAWrongVerdictFindsNone) {
    const char* longer = std::getenv("ZEMBRAKO_ORDER_SEARCH");
    int times = longer ? std::max(1, std::atoi(longer)) : 1;
    Generator g(4711 + unsigned(times) - 1);
    const std::vector<std::vector<int>> P = places();
    const int starts = 24 * times / scale, steps = 100 / scale;
    int tries = 0, searched = 0;
    double closest = -1e9;
    for (int s = 0; s < starts; s++) {
        Order made = s % 2 ? Order::nude : Order::business;
        std::vector<XYZ> D;
        for (int again = 0; again < 20; again++) {
            int kind = (s / 2) % 5;
            D = kind == 0 ? g.sized() : kind == 1 ? g.bumps(-1, g.uniform(0.02, 0.05)) : kind == 2 ? g.pulled()
                : kind == 3 ? g.crease() : g.cone();
            if (tell(characterfile({D}, made, 6))[0].order == made) break;
        }
        // note: the places left alone, on their own, tell the order made,
        // two of them clearly
        std::vector<int> chosen, edit;
        std::vector<char> editable;
        for (int again = 0; again < 8 && edit.empty(); again++) {
            chosen.resize(P.size());
            for (size_t i = 0; i < P.size(); i++) chosen[i] = int(i);
            std::shuffle(chosen.begin(), chosen.end(), g.rng);
            chosen.resize(size_t(std::min(int(P.size()), 4 + g.pick(57))));
            editable.assign(HEADSIZE, 0);
            std::vector<XYZ> L = D;
            for (int p : chosen)
                for (int v : P[size_t(p)]) editable[size_t(v)] = 1, L[size_t(v)] = XYZ{0, 0, 0};
            MorphOrder m = tell(characterfile({L}, made, 6))[0];
            if (m.order != made || m.clear[made == Order::nude] < 2) continue;
            for (int p : chosen)
                for (int v : P[size_t(p)]) edit.push_back(v);
        }
        if (edit.empty()) continue;
        searched++;
        double best = lean(tell(characterfile({D}, made, 6))[0], made);
        for (int step = 0; step < steps; step++, tries++) {
            std::vector<XYZ> E = D;
            for (int n = 1 + g.pick(3); n > 0; n--) {
                int v = edit[size_t(g.pick(int(edit.size())))];
                XYZ& x = E[size_t(v)];
                switch (g.pick(5)) {
                case 0: {
                    XYZ dir = g.direction();
                    double l = g.uniform(0.1 * mm, 5 * mm);
                    x.x += l * dir.x, x.y += l * dir.y, x.z += l * dir.z;
                    break;
                }
                case 1: {
                    const XYZ& o = E[size_t(partner(v, made))];
                    double t = g.uniform(0.2, 1);
                    x.x += t * (o.x - x.x), x.y += t * (o.y - x.y), x.z += t * (o.z - x.z);
                    break;
                }
                case 2: {
                    double k = g.uniform(0, 2);
                    x.x *= k, x.y *= k, x.z *= k;
                    break;
                }
                case 3: {
                    const std::vector<int>& place = P[size_t(chosen[size_t(g.pick(int(chosen.size())))])];
                    std::vector<XYZ> F = E;
                    for (int u : place)
                        if (b2n[u] != u + 1) F[size_t(u)] = E[size_t(partner(u, made))];
                    E = F;
                    break;
                }
                default: {
                    std::vector<XYZ> B = otherorder(g.small(v), made);
                    for (int u = 0; u < HEADSIZE; u++)
                        if (editable[size_t(u)])
                            E[size_t(u)].x += B[size_t(u)].x, E[size_t(u)].y += B[size_t(u)].y,
                                E[size_t(u)].z += B[size_t(u)].z;
                }
                }
            }
            MorphOrder m = tell(characterfile({E}, made, 6))[0];
            ASSERT_NE(m.order, made == Order::business ? Order::nude : Order::business)
                << "start " << s << " step " << step << ": clarity " << m.clarity << ", clear places " << m.clear[0]
                << " and " << m.clear[1] << ", weights " << m.weight[0] << " and " << m.weight[1];
            double l = lean(m, made);
            if (l >= best) best = l, D = E;
            closest = std::max(closest, wrongmargin(m, made));
        }
    }
    // note: about half the sculpts qualify as starts; a third at least, so
    // that a longer run's draw does not fail a search that found nothing wrong
    EXPECT_GE(searched, starts / 3);
    std::printf("%d tries from %d sculpts, edits at 4 to 60 places; the wrong reading's margin reached %.3g (named "
                "at 1)\n",
                tries, searched, closest);
}

TEST(MorphOrder, ASmoothMorphNumberedSomeOtherWayIsUnsure) {
    Generator g(19);
    std::vector<std::vector<XYZ>> fields;
    std::vector<int> perm(HEADSIZE);
    for (int v = 0; v < HEADSIZE; v++) perm[size_t(v)] = v;
    std::shuffle(perm.begin(), perm.end(), g.rng);
    for (int i = 0; i < 6; i++) {
        std::vector<XYZ> D = g.bumps(), S(HEADSIZE);
        for (int v = 0; v < HEADSIZE; v++) S[size_t(perm[size_t(v)])] = D[size_t(v)];
        fields.push_back(S);
    }
    for (const MorphOrder& m : tell(characterfile(fields, Order::business))) EXPECT_EQ(m.order, Order::unsure) << m.channel;
}

TEST(MorphOrder, OnlyHeadMorphsAreToldAndNamedAsTheFileNamesThem) {
    resetsaid();
    Morphs f;
    f.text = "actor head:2\n{\nchannels\n{\ntargetGeom Smile\n{\nnumbDeltas 3502\ndeltas\n{\nd 119 0 0.001 0\n}\n}\n"
             "targetGeom Small\n{\nnumbDeltas 12\ndeltas\n{\nd 1 0 0.001 0\n}\n}\nvalueParm\n{\nnumbDeltas 3502\n}\n}\n}\n"
             "actor neck:1\n{\nchannels\n{\ntargetGeom Smile\n{\nnumbDeltas 3502\ndeltas\n{\nd 119 0 0.001 0\n}\n}\n}\n}\n";
    ASSERT_EQ(parsemorphs(f, said), 1);
    std::vector<MorphOrder> m = tellall(builtin(), f);
    ASSERT_EQ(m.size(), size_t(2));
    EXPECT_EQ(morphname(f, m[0].channel), "head:2 Smile");
    EXPECT_EQ(morphname(f, m[1].channel), "head:2");
    // one vertex moved next to its renumbered partner: a spike either way
    EXPECT_EQ(m[0].order, Order::unsure);
    EXPECT_EQ(m[1].order, Order::either);  // no deltas at all

    XYZ D[HEADSIZE];
    morphdeltas(f, m[0].channel, Order::business, D);
    EXPECT_EQ(D[119].y, 0.001);
    EXPECT_EQ(D[120].y, 0.0);
    morphdeltas(f, m[0].channel, Order::nude, D);  // Nude vertex 120 is Business 121
    EXPECT_EQ(D[119].y, 0.0);
    EXPECT_EQ(D[120].y, 0.001);
}

// A delta's values are the doubles from_chars reads, bit for bit, however
// long their numbers are, the last line's too.
TEST(Telling, ValuesAreReadAsFromCharsReadsThem) {
    const char* numbers[] = {
        "0", "-0", "+1.5", "0.006256", "-0.000000000000001", "123456789.123456", "12345678.12345678",
        "1234567.12345678", "99999999.9999999", "9007199254740993", ".5", "5.", "-.125", "1e-3", "1E+2", "0.1",
        "0.3", "00000000.00000001", "12345678", "123456789", "0.123456789", "-98765432.1234567", "7.00000000",
        "+00000000000000000.5", "0.000000000000000000000000000001", "-1234.5678e-2", "99999999.99999999",
        "-98765432.98765432",
    };
    const size_t count = std::size(numbers);
    std::string d;
    for (size_t i = 0; i < count; i++)
        d += "d " + std::to_string(i) + " " + numbers[i] + " " + numbers[(i + 1) % count] + "\t" +
             numbers[(i + 2) % count] + "\n";
    Morphs f;
    f.text = "{ actor head:1 { channels { targetGeom m {\nnumbDeltas 3502\ndeltas {\n" + d + "} } } } }";
    resetsaid();
    ASSERT_EQ(parsemorphs(f, said), 1);
    XYZ D[HEADSIZE];
    morphdeltas(f, 0, Order::business, D);
    for (size_t i = 0; i < count; i++) {
        double want[3];
        for (int k = 0; k < 3; k++) {
            const char* n = numbers[(i + size_t(k)) % count];
            n += *n == '+';
            std::from_chars(n, n + strlen(n), want[k]);
        }
        SCOPED_TRACE(numbers[i]);
        EXPECT_EQ(std::bit_cast<uint64_t>(D[i].x), std::bit_cast<uint64_t>(want[0]));
        EXPECT_EQ(std::bit_cast<uint64_t>(D[i].y), std::bit_cast<uint64_t>(want[1]));
        EXPECT_EQ(std::bit_cast<uint64_t>(D[i].z), std::bit_cast<uint64_t>(want[2]));
    }
}

// Morphs told from the values the parser packed are told as from the text:
// every figure of every verdict the same, bit for bit, for values written
// with 6, 4 and 3 decimals (most packed) and as "%.7g" writes them (some
// with exponents, read from the text), in either order.
TEST(Telling, PackedValuesTellAsTheText) {
    Generator g(7);
    std::vector<std::vector<XYZ>> fields;
    for (int i = 0; i < 4; i++) fields.push_back(g.bumps()), fields.push_back(g.pulled()), fields.push_back(g.noise());
    for (int decimals : {6, 4, 3, 0}) {
        for (Order made : {Order::business, Order::nude}) {
            SCOPED_TRACE(std::to_string(decimals) + " decimals, made in " + orderword(made));
            resetsaid();
            Morphs f;
            f.text = characterfile(fields, made, decimals);
            ASSERT_EQ(parsemorphs(f, said), 1);
            ASSERT_EQ(f.values.size(), f.deltas.size());
            size_t packed = 0;
            for (const dline::Packed& p : f.values) {
                double c[3];
                packed += dline::unpack(p, c);
            }
            if (decimals) {
                EXPECT_GT(packed, f.deltas.size() * 9 / 10);
            }
            std::vector<MorphOrder> quick = tellall(builtin(), f);
            f.values.clear();
            std::vector<MorphOrder> text = tellall(builtin(), f);
            ASSERT_EQ(quick.size(), text.size());
            for (size_t i = 0; i < quick.size(); i++) {
                const MorphOrder &a = quick[i], &b = text[i];
                EXPECT_EQ(a.order, b.order) << i;
                EXPECT_EQ(std::memcmp(a.rough, b.rough, sizeof a.rough), 0) << i;
                EXPECT_EQ(std::bit_cast<uint64_t>(a.clarity), std::bit_cast<uint64_t>(b.clarity)) << i;
                EXPECT_EQ(std::memcmp(a.weight, b.weight, sizeof a.weight), 0) << i;
                EXPECT_EQ(std::memcmp(a.places, b.places, sizeof a.places), 0) << i;
                EXPECT_EQ(std::memcmp(a.clear, b.clear, sizeof a.clear), 0) << i;
            }
        }
    }
}
