// Matching a head numbered some other way: heads generated from the stand-in,
// from the other head of tests/otherhead and from a head symmetric left and
// right, renumbered, sculpted, placed, mirrored and broken. Each is matched
// exactly or refused, never matched wrong; a search over edits hunts for a
// wrong match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "head/faces.h"
#include "head/match.h"
#include "head/tests/headfixture.h"
#include "head/workflow.h"

using headfix::builtin;

namespace {

// note: not in strict ISO C++ headers (mingw-w64)
const double pi = 3.14159265358979323846;


using Rng = std::mt19937;
using Polys = std::vector<std::vector<int32_t>>;

// A reference to match against: Business positions and faces, and each
// vertex's mirror partner in x (itself when it has none).
struct Base {
    std::vector<XYZ> pos;
    Polys faces;
    std::vector<int> mirror;
};

Polys split(const FaceList& F) {
    Polys out;
    for (size_t i = 0; i < F.size(); i += size_t(F[i]) + 1) out.emplace_back(F.begin() + long(i) + 1, F.begin() + long(i) + 1 + F[i]);
    return out;
}

FaceList flat(const Polys& faces) {
    FaceList F;
    for (const auto& f : faces) {
        F.push_back(int32_t(f.size()));
        F.insert(F.end(), f.begin(), f.end());
    }
    return F;
}

void findmirror(Base& b) {
    std::map<std::array<long long, 3>, int> at;
    auto key = [](double x, double y, double z) {
        return std::array<long long, 3>{std::llround(x * 1e6), std::llround(y * 1e6), std::llround(z * 1e6)};
    };
    for (int k = 0; k < HEADSIZE; k++) at[key(b.pos[size_t(k)].x, b.pos[size_t(k)].y, b.pos[size_t(k)].z)] = k;
    b.mirror.resize(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) {
        auto it = at.find(key(-b.pos[size_t(k)].x, b.pos[size_t(k)].y, b.pos[size_t(k)].z));
        b.mirror[size_t(k)] = it == at.end() ? k : it->second;
    }
}

const Base& standin() {
    static Base b = [] {
        Base s;
        s.pos.assign(builtin().bv.data(), builtin().bv.data() + HEADSIZE);
        s.faces = split(builtin().faces);
        findmirror(s);
        return s;
    }();
    return b;
}

const Base& otherhead() {
    static Base b = [] {
        Base s;
        LoadedHead L;
        EXPECT_EQ(loadhead(builtin(), L, OTHERHEAD_DIR "/other-business-head.obj", true), headFound);
        for (int h = 0; h < HEADSIZE; h++) s.pos.push_back(xyzzy(L.m.point[L.HP[size_t(h)]].a));
        s.faces = split(headfaces(L, Order::none));
        findmirror(s);
        return s;
    }();
    return b;
}

// A head of HEADSIZE vertexes symmetric left and right, vertex for vertex
// and face for face: a tube of 34 around and 103 along, its cross-section
// and profile chosen to have no other symmetry.
const Base& symmetric() {
    static Base b = [] {
        const int around = 34, along = 103;
        static_assert(around * along == HEADSIZE, "the tube is a head");
        Base s;
        s.pos.resize(HEADSIZE);
        auto id = [&](int i, int j) { return j * around + (i % around + around) % around; };
        auto six = [](double x) { return std::round(x * 1e6) / 1e6; };
        for (int j = 0; j < along; j++) {
            double v = j / double(along - 1), R = 0.03 + 0.02 * std::sin(pi * v) + 0.005 * v;
            for (int i = 0; i <= 8; i++) {
                double t = 2 * pi * (i + 0.5) / around, r = R * (1 + 0.2 * std::sin(t) + 0.05 * std::cos(2 * t));
                XYZ p{six(r * std::cos(t)), six(0.6 + 0.1 * v + 0.02 * v * v), six(r * std::sin(t))};
                if (i == 8) p.x = 0;
                s.pos[size_t(id(i, j))] = p;
                s.pos[size_t(id(16 - i, j))] = {-p.x, p.y, p.z};
                // the lower half, mirrored the same way
                double t2 = 2 * pi * (i + 17.5) / around,
                       r2 = R * (1 + 0.2 * std::sin(t2) + 0.05 * std::cos(2 * t2));
                XYZ q{six(r2 * std::cos(t2)), p.y, six(r2 * std::sin(t2))};
                if (i == 8) q.x = 0;
                s.pos[size_t(id(i + 17, j))] = q;
                s.pos[size_t(id(33 - i, j))] = {-q.x, q.y, q.z};
            }
        }
        for (int j = 0; j + 1 < along; j++)
            for (int i = 0; i < around; i++) s.faces.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
        findmirror(s);
        return s;
    }();
    return b;
}

// A generated head: its positions and faces in its own numbering, what it
// truly is, and where it lies exactly.
struct Head {
    std::vector<XYZ> P;
    Polys F;
    std::vector<int> truth;  // head vertex h was made from reference vertex truth[h]
    std::vector<int> at;     // the reference vertex h lies exactly on (placed as the head is), -1 when moved
    std::vector<XYZ> home;   // where reference vertex truth[h] lies, placed as the head is
    bool edited = false;     // changed after it was made: truth alone is no longer the answer
};

// The base numbered by truth (head vertex h is reference vertex truth[h]).
Head numbered(const Base& b, const std::vector<int>& truth) {
    Head H;
    H.truth = truth, H.at = truth;
    std::vector<int> inv(HEADSIZE);
    for (int h = 0; h < HEADSIZE; h++) H.P.push_back(b.pos[size_t(truth[size_t(h)])]), inv[size_t(truth[size_t(h)])] = h;
    H.home = H.P;
    for (const auto& f : b.faces) {
        H.F.emplace_back();
        for (int c : f) H.F.back().push_back(inv[size_t(c)]);
    }
    return H;
}

std::vector<int> identity() {
    std::vector<int> v(HEADSIZE);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

std::vector<int> nudeorder() {
    std::vector<int> v(HEADSIZE);
    for (int n = 0; n < HEADSIZE; n++) v[size_t(n)] = n2b[n] - 1;
    return v;
}

// Head vertex k becomes old vertex L[k].
void renumber(Head& H, const std::vector<int>& L) {
    std::vector<int> inv(HEADSIZE);
    Head N = H;
    for (int k = 0; k < HEADSIZE; k++) {
        int o = L[size_t(k)];
        inv[size_t(o)] = k;
        N.P[size_t(k)] = H.P[size_t(o)], N.truth[size_t(k)] = H.truth[size_t(o)], N.at[size_t(k)] = H.at[size_t(o)];
        N.home[size_t(k)] = H.home[size_t(o)];
    }
    for (auto& f : N.F)
        for (auto& c : f) c = inv[size_t(c)];
    H = N;
}

// A random numbering, the faces in a random order, each from a random corner.
void shuffled(Head& H, Rng& rng) {
    std::vector<int> L = identity();
    std::shuffle(L.begin(), L.end(), rng);
    renumber(H, L);
    std::shuffle(H.F.begin(), H.F.end(), rng);
    for (auto& f : H.F) std::rotate(f.begin(), f.begin() + long(rng() % f.size()), f.end());
}

// An exporter's walk: breadth first over the faces from vertex start,
// numbering vertexes and writing faces in the order of their first use.
void walked(Head& H, int start) {
    std::vector<std::vector<int>> inc(HEADSIZE);
    for (size_t f = 0; f < H.F.size(); f++)
        for (int c : H.F[f]) inc[size_t(c)].push_back(int(f));
    std::vector<int> L, num(HEADSIZE, -1);
    std::vector<char> done(H.F.size(), 0);
    Polys order;
    for (int s = start, left = HEADSIZE; left > 0; s = (s + 1) % HEADSIZE) {
        if (num[size_t(s)] >= 0) continue;
        num[size_t(s)] = int(L.size()), L.push_back(s), left--;
        for (size_t q = L.size() - 1; q < L.size(); q++)
            for (int f : inc[size_t(L[q])]) {
                if (done[size_t(f)]) continue;
                done[size_t(f)] = 1;
                order.push_back(H.F[size_t(f)]);
                for (int c : H.F[size_t(f)])
                    if (num[size_t(c)] < 0) num[size_t(c)] = int(L.size()), L.push_back(c), left--;
            }
    }
    H.F = order;
    renumber(H, L);
}

// A smooth bump moving the n vertexes nearest a random one by up to amp,
// outwards.
void sculpt(Head& H, int n, double amp, Rng& rng) {
    int c = int(rng() % HEADSIZE);
    XYZ m{0, 0, 0};
    for (const XYZ& p : H.P) m = {m.x + p.x / HEADSIZE, m.y + p.y / HEADSIZE, m.z + p.z / HEADSIZE};
    XYZ o = H.P[size_t(c)], d{o.x - m.x, o.y - m.y, o.z - m.z};
    double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    std::vector<std::pair<double, int>> by;
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ p = H.P[size_t(h)];
        by.push_back({std::sqrt((p.x - o.x) * (p.x - o.x) + (p.y - o.y) * (p.y - o.y) + (p.z - o.z) * (p.z - o.z)), h});
    }
    std::nth_element(by.begin(), by.begin() + n, by.end());
    double radius = by[size_t(n)].first;
    for (int k = 0; k < n; k++) {
        double u = by[size_t(k)].first / radius, w = amp * (1 - u * u) * (1 - u * u) / len;
        int h = by[size_t(k)].second;
        H.P[size_t(h)] = {H.P[size_t(h)].x + w * d.x, H.P[size_t(h)].y + w * d.y, H.P[size_t(h)].z + w * d.z};
        H.at[size_t(h)] = -1;
    }
}

// x -> s R x + t, then written with six decimals and read as floats.
struct Place {
    const char* name;
    double s;
    double R[3][3];
    XYZ t;
};
const Place asis{"", 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
const Place places[] = {
    {"100 times", 100, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"2.54 times", 2.54, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}},
    {"a quarter turn about x", 1, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {0, 0, 0}},
    {"Y and Z swapped", 1, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 0, 0}},
    {"moved", 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.0381, -0.01, 0.002}},
    {"100 times, turned about x, moved", 100, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {3, -70, 5}},
    {"2.54 times, Y and Z swapped, moved", 2.54, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0.1, 0.2, -0.3}},
};

XYZ placed(XYZ x, const Place& p) {
    double y[3], v[3] = {x.x, x.y, x.z};
    for (int i = 0; i < 3; i++) y[i] = p.s * (p.R[i][0] * v[0] + p.R[i][1] * v[1] + p.R[i][2] * v[2]);
    xyz f(std::round((y[0] + p.t.x) * 1e6) / 1e6, std::round((y[1] + p.t.y) * 1e6) / 1e6,
          std::round((y[2] + p.t.z) * 1e6) / 1e6);
    return xyzzy(f);
}

void placed(Head& H, const Place& p) {
    for (XYZ& x : H.P) x = placed(x, p);
    for (XYZ& x : H.home) x = placed(x, p);
}

// The truth checked by itself: a match is right when every face maps to a
// reference face in the same turn, one to one, every vertex lying exactly
// on a reference vertex is matched to it, and an unedited head is matched to
// what it was made from.
bool right(const Base& b, const Head& H, const HeadMatch& m) {
    if (m.business.size() != size_t(HEADSIZE)) return false;
    std::vector<int> beta(HEADSIZE), sharing(HEADSIZE, 0);
    std::vector<char> hit(HEADSIZE, 0);
    // a vertex sharing its place with another lies on its reference vertex
    // no more than the other does
    for (int k : H.at)
        if (k >= 0) sharing[size_t(k)]++;
    for (int h = 0; h < HEADSIZE; h++) {
        int k = m.business[size_t(h)] - 1;
        if (k < 0 || k >= HEADSIZE || hit[size_t(k)]) return false;
        hit[size_t(k)] = 1, beta[size_t(h)] = k;
        if (H.at[size_t(h)] >= 0 && sharing[size_t(H.at[size_t(h)])] == 1 && H.at[size_t(h)] != k) return false;
        if (!H.edited && H.truth[size_t(h)] != k) return false;
    }
    // the faces as a multiset, each from its least corner, packed 12 bits a
    // corner (0: a face of more than four corners, which no base has)
    auto key = [](const std::vector<int32_t>& f, const std::vector<int>* map) {
        size_t n = f.size(), low = 0;
        auto at = [&](size_t i) { return uint64_t(map ? (*map)[size_t(f[i])] : f[i]); };
        if (n > 4) return uint64_t(0);
        for (size_t i = 1; i < n; i++)
            if (at(i) < at(low)) low = i;
        uint64_t k = n;
        for (size_t i = 0; i < n; i++) k = k << 12 | at((low + i) % n);
        return k;
    };
    if (H.F.size() != b.faces.size()) return false;
    std::vector<uint64_t> want, got;
    for (const auto& f : b.faces) want.push_back(key(f, nullptr));
    for (const auto& f : H.F) got.push_back(key(f, &beta));
    if (std::count(got.begin(), got.end(), 0)) return false;
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    return want == got;
}

HeadMatch match(const Base& b, const Head& H) {
    std::vector<XYZ> ref = b.pos;
    return matchhead(H.P.data(), flat(H.F), ref.data(), flat(b.faces));
}

// The table of generated cases: each row counts matched, refused, wrong.
enum Expect { mustmatch, mustrefuse, either };
struct Row {
    std::string name;
    Expect expect;
    int matched = 0, refused = 0, wrong = 0;
    std::map<std::string, int> why;
};

void count(Row& r, const Base& b, const Head& H) {
    HeadMatch m = match(b, H);
    if (!m.matched) {
        r.refused++;
        r.why[m.why]++;
        EXPECT_NE(std::string(m.why), "") << r.name;
        return;
    }
    if (!right(b, H, m)) {
        r.wrong++;
        return;
    }
    r.matched++;
    // the seeds are the vertexes lying on the reference: all that stay in
    // place, and no more than those that moved least
    int exact = int(std::count_if(H.at.begin(), H.at.end(), [](int k) { return k >= 0; }));
    EXPECT_GE(m.bypos, exact) << r.name;
    if (exact == HEADSIZE) {
        EXPECT_EQ(m.bypos, HEADSIZE) << r.name;
    }
}

void print(const std::deque<Row>& rows) {
    printf("%-58s %8s %8s %6s  reasons refused\n", "generated heads", "matched", "refused", "wrong");
    int tm = 0, tr = 0, tw = 0;
    for (const Row& r : rows) {
        std::string why;
        for (const auto& w : r.why) why += (why.empty() ? "" : "; ") + w.first + " " + std::to_string(w.second);
        printf("%-58s %8d %8d %6d  %s\n", r.name.c_str(), r.matched, r.refused, r.wrong, why.c_str());
        tm += r.matched, tr += r.refused, tw += r.wrong;
    }
    printf("%-58s %8d %8d %6d\n", "all", tm, tr, tw);
}

void check(const std::deque<Row>& rows) {
    for (const Row& r : rows) {
        EXPECT_EQ(r.wrong, 0) << r.name;
        EXPECT_GT(r.matched + r.refused, 0) << r.name;
        if (r.expect == mustmatch) {
            EXPECT_EQ(r.refused, 0) << r.name;
        }
        if (r.expect == mustrefuse) {
            EXPECT_EQ(r.matched, 0) << r.name;
        }
    }
}

// The numberings each head is tried in: its order, then a random numbering
// or an exporter's walk from a random vertex.
struct Numbering {
    const char* name;
    const Base* base;
    bool nude, walk;
};

std::vector<Numbering> numberings() {
    std::vector<Numbering> v;
    for (const Base* b : {&standin(), &otherhead()})
        for (bool nude : {false, true})
            for (bool walk : {false, true}) v.push_back({b == &standin() ? "stand-in" : "other head", b, nude, walk});
    return v;
}

Head make(const Numbering& n, Rng& rng) {
    Head H = numbered(*n.base, n.nude ? nudeorder() : identity());
    if (n.walk) walked(H, int(rng() % HEADSIZE));
    else shuffled(H, rng);
    return H;
}

// Two faces that share an edge: f, and g with its corners, and the corner
// of g off f.
struct Neighbour {
    size_t f, g;
    int off;
};

Neighbour neighbour(const Head& H, Rng& rng) {
    for (;;) {
        size_t f = rng() % H.F.size();
        const auto& c = H.F[f];
        for (size_t g = 0; g < H.F.size(); g++) {
            const auto& d = H.F[g];
            for (size_t i = 0; i < d.size(); i++)
                if (d[i] == c[1] && d[(i + 1) % d.size()] == c[0])
                    for (int x : d)
                        if (std::find(c.begin(), c.end(), x) == c.end()) return {f, g, x};
        }
    }
}

// Breaking a head: the ways its faces or positions stop being the
// reference's.
enum Break { faceChanged, quadSplit, edgeFlipped, cornersSwapped, positionsSwapped, labelsSwapped };

void broken(Head& H, Break k, Rng& rng) {
    H.edited = true;
    if (k == faceChanged) {
        // a corner of one face moved onto a neighbouring face's
        Neighbour n = neighbour(H, rng);
        H.F[n.f][2 % H.F[n.f].size()] = n.off;
    } else if (k == quadSplit) {
        for (;;) {
            size_t f = rng() % H.F.size();
            auto q = H.F[f];
            if (q.size() != 4) continue;
            H.F[f] = {q[0], q[1], q[2]};
            H.F.push_back({q[0], q[2], q[3]});
            break;
        }
    } else if (k == edgeFlipped) {
        // two triangles sharing an edge take the other diagonal: as many faces of each kind
        for (;;) {
            Neighbour n = neighbour(H, rng);
            auto a = H.F[n.f], b = H.F[n.g];
            if (a.size() != 3 || b.size() != 3) continue;
            // a = (p, q, r) with edge (p, q) shared; b holds (q, p, off)
            H.F[n.f] = {a[2], a[0], n.off};
            H.F[n.g] = {a[2], n.off, a[1]};
            break;
        }
    } else if (k == cornersSwapped) {
        auto& f = H.F[rng() % H.F.size()];
        std::swap(f[1], f[2]);
    } else if (k == positionsSwapped) {
        // two vertexes lying in place, neighbours half the time
        int a, b;
        do {
            Neighbour n = neighbour(H, rng);
            a = H.F[n.f][0], b = rng() % 2 ? n.off : int(rng() % HEADSIZE);
        } while (a == b || H.at[size_t(a)] < 0 || H.at[size_t(b)] < 0);
        std::swap(H.P[size_t(a)], H.P[size_t(b)]);
        std::swap(H.at[size_t(a)], H.at[size_t(b)]);
    } else {
        // the faces of two vertexes lying in place numbered the other's way
        int a, b;
        do a = int(rng() % HEADSIZE), b = int(rng() % HEADSIZE);
        while (a == b || H.at[size_t(a)] < 0 || H.at[size_t(b)] < 0);
        for (auto& f : H.F)
            for (auto& c : f) c = c == a ? b : c == b ? a : c;
    }
}

// Vertex h given its mirror partner's number: positions and faces alike
// (the same head numbered another way), or the faces alone (positions in
// place, faces as the mirror's numbering would have them).
Head mirrornumbered(const Base& b, bool facesonly) {
    if (!facesonly) return numbered(b, b.mirror);
    Head H = numbered(b, identity());
    for (auto& f : H.F)
        for (auto& c : f) c = b.mirror[size_t(c)];
    H.edited = true;
    return H;
}

const char* breakname[] = {"one face changed", "a quad split in two", "an edge flipped (counts kept)",
                           "two corners swapped in one face", "two vertexes swapped in position",
                           "two vertexes swapped in the faces"};

}  // namespace

// The small references the matcher is pure over: nothing in a Reference is
// read, and each base is the other's stranger.
TEST(Match, TheReferenceComesAsParameters) {
    const Base& s = standin();
    const Base& o = otherhead();
    ASSERT_EQ(s.faces.size(), o.faces.size());
    Head H = numbered(o, nudeorder());
    Rng rng(7);
    shuffled(H, rng);
    HeadMatch m = match(o, H);
    ASSERT_TRUE(m.matched) << m.why;
    EXPECT_TRUE(right(o, H, m));
    // the other head against the stand-in: the same faces, and 408 of its
    // vertexes where the stand-in's are (the published ones among them): a
    // sculpt of the stand-in everywhere else, matched by its faces
    HeadMatch n = match(s, H);
    ASSERT_TRUE(n.matched) << n.why;
    EXPECT_TRUE(right(s, H, n));
    EXPECT_EQ(n.bypos, 408);
    // the symmetric tube's faces are not the stand-in's
    Head T = numbered(symmetric(), identity());
    EXPECT_STREQ(match(s, T).why, "its faces are not the reference's faces");
    EXPECT_EQ(std::count_if(symmetric().mirror.begin(), symmetric().mirror.end(), [](int k) { return k >= 0; }),
              HEADSIZE);
}

// Every generated case: matched to what it was made from, or refused;
// never matched wrong.
TEST(Match, GeneratedHeadsAreMatchedExactlyOrRefused) {
    Rng rng(20240517);
    std::deque<Row> rows;  // rows stay where they are as more are added
    auto row = [&](const std::string& name, Expect e) -> Row& {
        rows.emplace_back();
        rows.back().name = name, rows.back().expect = e;
        return rows.back();
    };
    std::vector<Numbering> N = numberings();
    auto label = [](const Numbering& n) {
        return std::string(n.name) + (n.nude ? ", Nude" : ", Business") + (n.walk ? ", walked" : ", shuffled");
    };
    for (const Numbering& n : N) {
        Row& r = row(label(n), mustmatch);
        count(r, *n.base, make(n, rng));
    }
    const int sizes[] = {10, 60, 200, 500};
    for (int size : sizes) {
        Row& r = row("sculpted: a bump moving " + std::to_string(size) + " vertexes up to 2.5 cm", mustmatch);
        for (size_t i = 0; i < N.size(); i += 2) {
            const Numbering& n = N[i + rng() % 2];
            Head H = make(n, rng);
            sculpt(H, size, 0.002 + 0.008 * (rng() % 1000) / 1000.0, rng);
            count(r, *n.base, H);
        }
    }
    for (const Place& p : places) {
        Row& r = row(std::string("placed: ") + p.name + ", sculpted", mustmatch);
        for (size_t i = 0; i < N.size(); i += 2) {
            const Numbering& n = N[i + rng() % 2];
            Head H = make(n, rng);
            sculpt(H, sizes[rng() % 4], 0.004, rng);
            placed(H, p);
            count(r, *n.base, H);
        }
    }
    for (Break k : {faceChanged, quadSplit, edgeFlipped, cornersSwapped, positionsSwapped, labelsSwapped}) {
        Row& r = row(std::string("broken: ") + breakname[k], mustrefuse);
        for (size_t i = 0; i < N.size(); i += 2) {
            const Numbering& n = N[i + rng() % 2];
            Head H = make(n, rng);
            if (rng() % 2) sculpt(H, 100, 0.004, rng);
            broken(H, k, rng);
            if (k == faceChanged && rng() % 2) placed(H, places[rng() % 7]);
            count(r, *n.base, H);
        }
    }
    // the symmetric heads: the stand-in is mirrored in x at two thirds of its
    // vertexes, the tube at all of them
    for (const Base* b : {&standin(), &symmetric()}) {
        std::string on = b == &standin() ? "stand-in" : "symmetric tube";
        Row& same = row("mirror-numbered " + on + " (positions follow)", mustmatch);
        Row& faces = row("mirror-numbered " + on + " faces, positions in place", mustrefuse);
        Row& placedrow = row("mirror-numbered " + on + " faces, placed", mustrefuse);
        Row& honest = row("unmirrored " + on + ", placed", b == &standin() ? mustmatch : mustrefuse);
        for (int i = 0; i < 2; i++) {
            Head H = mirrornumbered(*b, false);
            if (i) walked(H, int(rng() % HEADSIZE));
            count(same, *b, H);
            Head G = mirrornumbered(*b, true);
            if (i) sculpt(G, 60, 0.004, rng);
            count(faces, *b, G);
            placed(G, places[i ? 6 : 1]);
            count(placedrow, *b, G);
            Head U = numbered(*b, identity());
            shuffled(U, rng);
            placed(U, places[i ? 5 : 2]);
            count(honest, *b, U);
        }
    }
    // the tube mirrored in x as it is placed: the positions cannot tell it
    // from a mirrored numbering
    {
        Row& r = row("symmetric tube placed mirrored in x", mustrefuse);
        Head H = numbered(symmetric(), identity());
        shuffled(H, rng);
        Place m{"mirrored", 2.54, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.2, 0, 0}};
        placed(H, m);
        count(r, symmetric(), H);
        EXPECT_EQ(r.why["its positions leave the match open (a head symmetric left and right)"], 1);
    }
    print(rows);
    check(rows);
}

// The reasons, one case each.
TEST(Match, SaysWhyItRefuses) {
    Rng rng(3);
    const Base& s = standin();
    // a reference with a vertex in no face: moved, nothing carries it
    Base lone = s;
    lone.faces.erase(std::remove_if(lone.faces.begin(), lone.faces.end(),
                                    [](const std::vector<int32_t>& f) {
                                        return std::find(f.begin(), f.end(), 0) != f.end();
                                    }),
                     lone.faces.end());
    struct {
        const char* what;
        const Base& base;
        Head head;
        const char* why;
    } cases[] = {
        {"a quad split", s, numbered(s, identity()), "its faces are not the reference's faces"},
        {"positions swapped", s, numbered(s, identity()), "where its vertexes lie disagrees with its faces"},
        {"moved everywhere", s, numbered(s, identity()), "too few of its vertexes lie where the reference's do"},
        {"a lone vertex moved", lone, numbered(lone, nudeorder()), "its faces leave the match open"},
        {"mirrored faces in place", symmetric(), mirrornumbered(symmetric(), true),
         "where its vertexes lie disagrees with its faces"},
        {"no reference faces", Base{s.pos, {}, s.mirror}, numbered(s, identity()), "the reference has no faces to match by"},
    };
    broken(cases[0].head, quadSplit, rng);
    broken(cases[1].head, positionsSwapped, rng);
    for (XYZ& p : cases[2].head.P) p = {p.x + 0.001 * std::sin(p.y * 1e4), p.y + 0.001 * std::cos(p.x * 1e4), p.z};
    for (int h = 0; h < HEADSIZE; h++)
        if (cases[3].head.truth[size_t(h)] == 0) cases[3].head.P[size_t(h)].x += 0.01;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeadMatch m = match(c.base, c.head);
        EXPECT_FALSE(m.matched);
        EXPECT_STREQ(m.why, c.why);
        EXPECT_TRUE(m.business.empty());
    }
    // the lone vertex in place is matched by its position alone
    HeadMatch m = match(lone, numbered(lone, nudeorder()));
    ASSERT_TRUE(m.matched) << m.why;
    std::vector<int> nude = nudeorder();
    EXPECT_EQ(m.business[size_t(std::find(nude.begin(), nude.end(), 0) - nude.begin())], 1);
}

// A search for a wrong match: from heads the matcher takes, random edits
// (vertexes moved, one put where another's reference vertex lies, two
// positions swapped, one face changed, two vertexes swapped in the faces,
// two corners swapped, a moved vertex put back), each kept while the head is
// still taken, so that the edits pile up where a wrong match would be
// nearest.
TEST(Match, ASearchOverEditsFindsNoWrongMatch) {
    Rng rng(424242);
    struct Start {
        const Base* base;
        Head head;
    };
    std::vector<Start> starts;
    {
        Head H = numbered(standin(), nudeorder());
        shuffled(H, rng);
        sculpt(H, 60, 0.004, rng);
        starts.push_back({&standin(), H});
        Head O = numbered(otherhead(), identity());
        walked(O, 17);
        sculpt(O, 200, 0.006, rng);
        placed(O, places[6]);
        starts.push_back({&otherhead(), O});
        Head T = numbered(symmetric(), symmetric().mirror);
        shuffled(T, rng);
        starts.push_back({&symmetric(), T});
        Head M = numbered(standin(), standin().mirror);
        placed(M, places[5]);
        starts.push_back({&standin(), M});
    }
    const int steps = 20;
    int taken = 0, refusedn = 0, wrong = 0;
    for (Start& st : starts) {
        Head cur = st.head;
        ASSERT_TRUE(match(*st.base, cur).matched);
        double size;  // the head's scale against the reference's
        {
            XYZ a = cur.home[0], b = cur.home[1];
            XYZ c = st.base->pos[size_t(cur.truth[0])], e = st.base->pos[size_t(cur.truth[1])];
            size = std::sqrt(((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)) /
                             ((c.x - e.x) * (c.x - e.x) + (c.y - e.y) * (c.y - e.y) + (c.z - e.z) * (c.z - e.z)));
        }
        for (int step = 0; step < steps; step++) {
            Head H = cur;
            for (int edits = 1 + int(rng() % 2); edits > 0; edits--) {
                int a = int(rng() % HEADSIZE), b = int(rng() % HEADSIZE);
                switch (rng() % 7) {
                case 0:  // a few vertexes near a moved by up to 5 mm
                    for (const auto& f : H.F)
                        if (std::find(f.begin(), f.end(), a) != f.end())
                            for (int c : f) {
                                double w = size * 0.002 * (rng() % 1000) / 1000.0;
                                H.P[size_t(c)] = {H.P[size_t(c)].x + w, H.P[size_t(c)].y - w, H.P[size_t(c)].z + w / 2};
                                H.at[size_t(c)] = -1;
                            }
                    break;
                case 1:  // a onto b's reference vertex
                    H.P[size_t(a)] = H.home[size_t(b)];
                    H.at[size_t(a)] = H.truth[size_t(b)];
                    break;
                case 2:
                    std::swap(H.P[size_t(a)], H.P[size_t(b)]);
                    std::swap(H.at[size_t(a)], H.at[size_t(b)]);
                    break;
                case 3:
                    broken(H, faceChanged, rng);
                    break;
                case 4:
                    if (a == b) break;
                    H.edited = true;
                    for (auto& f : H.F)
                        for (auto& c : f) c = c == a ? b : c == b ? a : c;
                    break;
                case 5:
                    broken(H, cornersSwapped, rng);
                    break;
                default:  // back home
                    H.P[size_t(a)] = H.home[size_t(a)];
                    H.at[size_t(a)] = H.truth[size_t(a)];
                    break;
                }
            }
            HeadMatch m = match(*st.base, H);
            if (!m.matched) {
                refusedn++;
            } else if (!right(*st.base, H, m)) {
                wrong++;
            } else {
                taken++;
                cur = H;
            }
        }
    }
    printf("search over edits: %d taken, %d refused, %d wrong\n", taken, refusedn, wrong);
    EXPECT_EQ(wrong, 0);
    // it walked: some edits kept, some refused
    EXPECT_GT(taken, 8);
    EXPECT_GT(refusedn, 8);
}

// A vertex put where another lies: neither lies there alone, so both are
// matched by their faces, and nothing else moves.
TEST(Match, TwoVertexesInOnePlaceAreMatchedByTheirFaces) {
    Rng rng(11);
    for (const Base* b : {&standin(), &otherhead()}) {
        Head H = numbered(*b, nudeorder());
        shuffled(H, rng);
        int a = int(rng() % HEADSIZE), c = (a + 1 + int(rng() % (HEADSIZE - 1))) % HEADSIZE;
        H.P[size_t(a)] = H.P[size_t(c)];
        H.at[size_t(a)] = -1, H.at[size_t(c)] = -1;
        HeadMatch m = match(*b, H);
        ASSERT_TRUE(m.matched) << m.why;
        EXPECT_TRUE(right(*b, H, m));
        EXPECT_EQ(m.bypos, HEADSIZE - 2);
    }
}
