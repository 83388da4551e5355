// Telling a head morph's order by its deltas: morphs generated on the
// reference head, smooth bumps with a little roughness of their own, made in
// Business and in Nude numbering; small ones far from every renumbered
// vertex; pure noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "platform/recording/recording.h"

namespace {

// A character file whose actor head:1 has one head morph per field, each
// field in Business numbering written with the vertex numbers of order.
std::string characterfile(const std::vector<std::vector<XYZ>>& fields, char order) {
    std::string s = "{\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
    char line[160];
    for (size_t m = 0; m < fields.size(); m++) {
        std::string d;
        int n = 0;
        // note: listed in the file's own vertex order, as Poser writes them
        for (int v = 0; v < HEADSIZE; v++) {
            int b = order == 'n' ? n2b[v] - 1 : v;
            const XYZ& x = fields[m][size_t(b)];
            if (x.x == 0 && x.y == 0 && x.z == 0) continue;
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

struct Generator {
    std::mt19937 rng;
    explicit Generator(unsigned seed) : rng(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    double normal(double sd) { return std::normal_distribution<double>(0, sd)(rng); }

    // One to three smooth bumps (sizes 4 to 20 mm across, heights of 1 to
    // 6 mm, 1 mm being about 0.0004 units), a little roughness of their own
    // (a 50th of the height), cut off where they fall below a 1000th.
    std::vector<XYZ> bumps(int centre = -1, double width = 0) {
        std::vector<XYZ> D(HEADSIZE, XYZ{0, 0, 0});
        int n = centre >= 0 ? 1 : 1 + int(rng() % 3);
        for (int i = 0; i < n; i++) {
            int c = centre >= 0 ? centre : int(rng() % HEADSIZE);
            double s = width ? width : uniform(0.005, 0.02), h = uniform(0.0004, 0.0024);
            XYZ dir{normal(1), normal(1), normal(1)};
            double l = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            for (int v = 0; v < HEADSIZE; v++) {
                double w = h * std::exp(-dist2(bv[v], bv[c]) / (2 * s * s));
                if (w < h * 1e-3) continue;
                D[size_t(v)].x += w * dir.x / l + normal(h / 50);
                D[size_t(v)].y += w * dir.y / l + normal(h / 50);
                D[size_t(v)].z += w * dir.z / l + normal(h / 50);
            }
        }
        return D;
    }
    // Random deltas over a patch: no field at all.
    std::vector<XYZ> noise() {
        std::vector<XYZ> D(HEADSIZE, XYZ{0, 0, 0});
        int c = int(rng() % HEADSIZE);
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
    rec::reset();
    Morphs f;
    f.text = text;
    EXPECT_EQ(parsemorphs(f), 1) << (rec::boxes.empty() ? "" : rec::boxes[0].caption);
    return tellmorphs(f);
}

}  // namespace

TEST(MorphOrder, GeneratedMorphsAreNeverGivenTheWrongOrder) {
    Generator g(2026);
    std::vector<std::vector<XYZ>> smooth, far, noise;
    for (int i = 0; i < 40; i++) smooth.push_back(g.bumps());
    for (int c = 0; c < HEADSIZE && far.size() < 8; c += 37)
        if (farfromrenumbered(c, 0.008)) far.push_back(g.bumps(c, 0.002));
    ASSERT_EQ(far.size(), size_t(8));
    for (int i = 0; i < 10; i++) noise.push_back(g.noise());

    for (char made : {'b', 'n'}) {
        SCOPED_TRACE(made);
        std::vector<MorphOrder> s = tell(characterfile(smooth, made)), f = tell(characterfile(far, made)),
                                n = tell(characterfile(noise, made));
        ASSERT_EQ(s.size(), smooth.size());
        int right = 0, touching = 0;
        for (const MorphOrder& m : s) {
            EXPECT_TRUE(m.order == made || m.order == 'u' || m.order == 'e') << m.channel << " " << m.order;
            right += m.order == made;
            touching += m.order != 'e';
        }
        std::printf("made in %c order: %d of %d smooth morphs that touch renumbered vertexes told\n", made, right,
                    touching);
        EXPECT_GE(right, touching * 95 / 100);
        for (const MorphOrder& m : f) EXPECT_EQ(m.order, 'e') << m.channel;
        for (const MorphOrder& m : n) EXPECT_EQ(m.order, 'u') << m.channel;
    }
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
    for (const MorphOrder& m : tell(characterfile(fields, 'b'))) EXPECT_EQ(m.order, 'u') << m.channel;
}

TEST(MorphOrder, OnlyHeadMorphsAreToldAndNamedAsTheFileNamesThem) {
    rec::reset();
    Morphs f;
    f.text = "actor head:2\n{\nchannels\n{\ntargetGeom Smile\n{\nnumbDeltas 3502\ndeltas\n{\nd 119 0 0.001 0\n}\n}\n"
             "targetGeom Small\n{\nnumbDeltas 12\ndeltas\n{\nd 1 0 0.001 0\n}\n}\nvalueParm\n{\nnumbDeltas 3502\n}\n}\n}\n"
             "actor neck:1\n{\nchannels\n{\ntargetGeom Smile\n{\nnumbDeltas 3502\ndeltas\n{\nd 119 0 0.001 0\n}\n}\n}\n}\n";
    ASSERT_EQ(parsemorphs(f), 1);
    std::vector<MorphOrder> m = tellmorphs(f);
    ASSERT_EQ(m.size(), size_t(2));
    EXPECT_EQ(morphname(f, m[0].channel), "head:2 Smile");
    EXPECT_EQ(morphname(f, m[1].channel), "head:2");
    // one vertex moved next to its renumbered partner: a spike either way
    EXPECT_EQ(m[0].order, 'u');
    EXPECT_EQ(m[1].order, 'e');  // no deltas at all

    XYZ D[HEADSIZE];
    morphdeltas(f, m[0].channel, 'b', D);
    EXPECT_EQ(D[119].y, 0.001);
    EXPECT_EQ(D[120].y, 0.0);
    morphdeltas(f, m[0].channel, 'n', D);  // Nude vertex 120 is Business 121
    EXPECT_EQ(D[119].y, 0.0);
    EXPECT_EQ(D[120].y, 0.001);
}
