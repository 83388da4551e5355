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
#include "morphs/tests/told.h"
#include "morphs/order.h"
#include "platform/recording/recording.h"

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
        int b = refedges.first[size_t(v)], k = refedges.first[size_t(v) + 1] - b;
        return rng() % 2 || !k ? v : refedges.nbr[size_t(b + pick(k))];
    }
    // Adds w(distance from vertex c) times a direction to every vertex
    // where w is not zero.
    template <class W> void add(std::vector<XYZ>& D, int c, const XYZ& dir, W w) {
        for (int v = 0; v < HEADSIZE; v++) {
            double x = w(std::sqrt(dist2(bv[v], bv[c])), v);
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
                double w = h * std::exp(-dist2(bv[v], bv[c]) / (2 * s * s));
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
            double a = std::fabs((bv[v].x - bv[c].x) * across.x + (bv[v].y - bv[c].y) * across.y +
                                 (bv[v].z - bv[c].z) * across.z);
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
        int b = refedges.first[size_t(c)], k = refedges.first[size_t(c) + 1] - b;
        int o = rng() % 2 ? n2b[c] - 1 : refedges.nbr[size_t(b + pick(k))];
        for (int v : {c, o}) {
            XYZ dir = direction();
            D[size_t(v)].x += 5 * mm * dir.x, D[size_t(v)].y += 5 * mm * dir.y, D[size_t(v)].z += 5 * mm * dir.z;
        }
        return D;
    }
    // Random deltas over a patch: no field at all.
    std::vector<XYZ> noise() {
        std::vector<XYZ> D(HEADSIZE, XYZ{0, 0, 0});
        int c = pick(HEADSIZE);
        for (int v = 0; v < HEADSIZE; v++)
            if (dist2(bv[v], bv[c]) < 0.02 * 0.02) D[size_t(v)] = XYZ{normal(0.001), normal(0.001), normal(0.001)};
        return D;
    }
};

// Whether every vertex within r of vertex c keeps its number.
bool farfromrenumbered(int c, double r) {
    for (int v = 0; v < HEADSIZE; v++)
        if (b2n[v] != v + 1 && dist2(bv[v], bv[c]) < r * r) return false;
    return true;
}

std::vector<MorphOrder> tell(const std::string& text) {
    resetsaid();
    Morphs f;
    f.text = text;
    EXPECT_EQ(parsemorphs(f, said), 1) << (told().empty() ? "" : told()[0].caption);
    return tellmorphs(f);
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

// How far a morph made in order made leans to the other: its clarity when
// the other reading is the smoother one, else less than nothing, and closer
// to nothing the more the places and the sums favour the other.
double wrongmargin(const MorphOrder& m, Order made) {
    int right = made == Order::business ? 0 : 1, wrong = 1 - right;
    double r = m.rough[right], w = m.rough[wrong];
    double sums = r + w > 0 ? (r - w) / (r + w) : 0;
    int k = m.places[0] + m.places[1];
    double places = k ? double(m.places[wrong] - m.places[right]) / k : 0;
    return (w < r ? m.clarity : -m.clarity) + sums + places;
}

// Starting from generated sculpts, a search changes the deltas at and
// around one or two renumbered vertexes (a place or two), as far as it
// likes, keeping every change that makes the wrong reading lean further:
// pulling a vertex, moving its delta part of the way to its partner's in
// the other order, scaling it. A fixed number of tries; none may end in the
// wrong order.
// ZEMBRAKO_ORDER_SEARCH=N searches N times as long, from other sculpts.
TEST(MorphOrder, ASearchForAWrongVerdictFindsNone) {
    const char* longer = std::getenv("ZEMBRAKO_ORDER_SEARCH");
    int times = longer ? std::max(1, std::atoi(longer)) : 1;
    Generator g(4711 + unsigned(times) - 1);
    const int starts = 40 * times / scale, steps = 120 / scale;
    int tries = 0;
    double closest = -1e9;
    for (int s = 0; s < starts; s++) {
        Order made = s % 2 ? Order::nude : Order::business;
        int kind = s % 4;
        std::vector<XYZ> D = kind == 0 ? g.bumps() : kind == 1 ? g.pulled() : kind == 2 ? g.crease() : g.cone();
        std::vector<int> edit;
        for (int i = 0; i < 1 + g.pick(3); i++) {
            int c = g.renumberedvertex();
            edit.push_back(c);
            for (int32_t j = refedges.first[size_t(c)]; j < refedges.first[size_t(c) + 1]; j++)
                edit.push_back(refedges.nbr[size_t(j)]);
        }
        double best = wrongmargin(tell(characterfile({D}, made, 6))[0], made);
        for (int step = 0; step < steps; step++, tries++) {
            std::vector<XYZ> E = D;
            for (int n = 1 + g.pick(3); n > 0; n--) {
                int v = edit[size_t(g.pick(int(edit.size())))];
                XYZ& x = E[size_t(v)];
                switch (g.pick(3)) {
                case 0: {
                    XYZ dir = g.direction();
                    double l = g.uniform(0.1 * mm, 5 * mm);
                    x.x += l * dir.x, x.y += l * dir.y, x.z += l * dir.z;
                    break;
                }
                case 1: {
                    const XYZ& o = E[size_t((g.pick(2) ? n2b[v] : b2n[v]) - 1)];
                    double t = g.uniform(0.2, 1);
                    x.x += t * (o.x - x.x), x.y += t * (o.y - x.y), x.z += t * (o.z - x.z);
                    break;
                }
                default: {
                    double k = g.uniform(0, 2);
                    x.x *= k, x.y *= k, x.z *= k;
                }
                }
            }
            MorphOrder m = tell(characterfile({E}, made, 6))[0];
            ASSERT_NE(m.order, made == Order::business ? Order::nude : Order::business)
                << "start " << s << " step " << step << ": clarity " << m.clarity << ", places " << m.places[0]
                << " and " << m.places[1];
            double margin = wrongmargin(m, made);
            if (margin >= best) best = margin, D = E;
        }
        closest = std::max(closest, best);
    }
    std::printf("%d tries from %d sculpts; the wrong reading's margin reached %.3g (named at 4)\n", tries, starts,
                closest);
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
    std::vector<MorphOrder> m = tellmorphs(f);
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
