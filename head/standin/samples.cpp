// The files made from the stand-in: the head itself, the samples (heads,
// models, morph targets, Poser character files) and the other head for the
// tests.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "head/standin/standin.h"

namespace {

std::string num6(int64_t v) { return facts::decimal(v); }

std::string num4(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

struct Out {
    FILE* f;
    std::string name;
    explicit Out(const std::string& n) : f(std::fopen(n.c_str(), "wb")), name(n) {
        if (!f) fail(("cannot write " + n).c_str());
    }
    ~Out() {
        if (std::fclose(f) != 0) fail(("cannot write " + name).c_str());
    }
    void line(const std::string& s) { std::fprintf(f, "%s\n", s.c_str()); }
};

std::string vline(I3 p) { return "v " + num6(p.x) + " " + num6(p.y) + " " + num6(p.z); }

// A head alone: positions given in the file's order, faces as 0-based slots.
void writehead(const std::string& file, const std::vector<std::string>& comment,
               const std::vector<I3>& v, const std::vector<std::vector<int>>& faces,
               const char* group) {
    Out o(file);
    for (const std::string& c : comment) o.line("# " + c);
    for (const I3& p : v) o.line(vline(p));
    if (group) o.line(std::string("g ") + group);
    for (const std::vector<int>& f : faces) {
        std::string s = "f";
        for (int k : f) s += " " + std::to_string(k + 1);
        o.line(s);
    }
}

// The Business head in Nude order: slot n holds Business vertex n2b[n],
// and a corner on Business vertex b names Nude vertex b2n[b].
std::vector<I3> tonude(const std::vector<I3>& v, const Renumbering& R) {
    std::vector<I3> n(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) n[k] = v[R.n2b[k] - 1];
    return n;
}
std::vector<std::vector<int>> tonude(const std::vector<std::vector<int>>& faces,
                                     const Renumbering& R) {
    std::vector<std::vector<int>> out = faces;
    for (std::vector<int>& f : out)
        for (int& k : f) k = R.b2n[k] - 1;
    return out;
}

// Normals of a closed mesh at its vertexes: area-weighted face normals.
std::vector<V> normals(const std::vector<V>& p, const std::vector<std::vector<int>>& faces) {
    std::vector<V> n(p.size(), V{0, 0, 0});
    for (const std::vector<int>& f : faces) {
        V s{0, 0, 0};
        for (size_t i = 0; i < f.size(); i++) s = s + cross(p[f[i]], p[f[(i + 1) % f.size()]]);
        for (int k : f) n[k] = n[k] + s;
    }
    for (V& v : n) v = len(v) > 0 ? unit(v) : V{0, 1, 0};
    return n;
}

// The model: a neck whose top ring is made of head vertexes around the
// head's own neck, and a body stub below it; in the file the neck's own
// points come first, then the head's, then the body's.
struct Model {
    std::vector<I3> neckpts, bodypts;          // micrometres
    std::vector<std::vector<int>> neck, body;  // faces; head vertexes 0..3501,
                                               // then the neck's points, then
                                               // the body's
};

Model makemodel(const std::vector<I3>& u) {
    const int K = 24, NN = 4, NB = 4;  // points around; neck rings; body rings
    const double zc = -0.007, ytop = 0.6635;
    Model m;
    std::vector<std::vector<int>> rows(1);
    for (int j = 0; j < K; j++) {  // the head vertex on the neck nearest each direction
        double a = 2 * M_PI * j / K;
        int best = -1;
        double bd = 1e9;
        for (int b = 0; b < HEADSIZE; b++) {
            V p = tov(u[b]);
            double r = std::hypot(p.x, p.z - zc);
            if (r < 0.018 || p.y > 0.667) continue;
            double da = std::fabs(std::remainder(std::atan2(p.x, p.z - zc) - a, 2 * M_PI));
            double e = da * r + std::fabs(p.y - ytop);
            if (e < bd) bd = e, best = b;
        }
        rows[0].push_back(best);
    }
    int next = HEADSIZE;
    for (int k = 1; k <= NN + NB; k++) {
        std::vector<int> row;
        double f = k <= NN ? 0 : double(k - NN) / NB;
        for (int j = 0; j < K; j++) {
            V p = tov(u[rows[0][j]]);
            double sx = 0.97 + 2.6 * std::sin(f * M_PI / 2), sz = 0.97 + 0.5 * f;
            double y = ytop - 0.009 * k - 0.01 * f * f;
            I3 q{std::llround(p.x * sx * 1e6), std::llround(y * 1e6),
                 std::llround(((p.z - zc) * sz + zc) * 1e6)};
            (k <= NN ? m.neckpts : m.bodypts).push_back(q);
            row.push_back(next++);
        }
        rows.push_back(row);
    }
    for (size_t k = 0; k + 1 < rows.size(); k++) {
        std::vector<std::vector<int>>& dst = k < size_t(NN) ? m.neck : m.body;
        for (int j = 0; j < K; j++)
            dst.push_back({rows[k][j], rows[k + 1][j], rows[k + 1][(j + 1) % K], rows[k][(j + 1) % K]});
    }
    return m;
}

void writemodel(const std::string& file, const std::vector<std::string>& comment,
                const std::vector<I3>& head, const std::vector<std::vector<int>>& headfaces,
                const Model& m, const std::vector<int>& corner /* head slot a corner names */) {
    // Points in file order: neck, head, body.
    int nneck = int(m.neckpts.size());
    std::vector<I3> pts;
    pts.insert(pts.end(), m.neckpts.begin(), m.neckpts.end());
    pts.insert(pts.end(), head.begin(), head.end());
    pts.insert(pts.end(), m.bodypts.begin(), m.bodypts.end());
    auto filepoint = [&](int k) {  // model index -> 1-based v number
        if (k < HEADSIZE) return nneck + k + 1;
        if (k < HEADSIZE + nneck) return k - HEADSIZE + 1;
        return k + 1;  // the body, after the neck and the head
    };
    // Texture coordinates and normals follow the Business positions, one
    // per model point, in model order (head slots first); the corners pick
    // them by the vertex they mean, whichever line it is written on.
    std::vector<V> p;
    for (int k = 0; k < HEADSIZE; k++) p.push_back(tov(head[corner[k]]));
    for (const I3& q : m.neckpts) p.push_back(tov(q));
    for (const I3& q : m.bodypts) p.push_back(tov(q));
    std::vector<std::vector<int>> all;  // faces in Business meaning, model indexes
    all.insert(all.end(), headfaces.begin(), headfaces.end());
    all.insert(all.end(), m.neck.begin(), m.neck.end());
    all.insert(all.end(), m.body.begin(), m.body.end());
    std::vector<V> n = normals(p, all);

    Out o(file);
    for (const std::string& c : comment) o.line("# " + c);
    o.line("mtllib model.mtl");
    for (const I3& q : pts) o.line(vline(q));
    for (size_t k = 0; k < p.size(); k++) {
        double u = std::atan2(p[k].x, p[k].z) / (2 * M_PI) + 0.5;
        double v = (p[k].y - 0.55) / 0.25;
        o.line("vt " + num4(u) + " " + num4(v));
    }
    for (const V& q : n) o.line("vn " + num4(q.x) + " " + num4(q.y) + " " + num4(q.z));
    auto face = [&](const std::vector<int>& f) {
        std::string s = "f";
        for (int k : f) {
            int vk = k < HEADSIZE ? corner[k] : k;  // the vertex line this corner names
            std::string t = std::to_string(k + 1);
            s += " " + std::to_string(filepoint(vk)) + "/" + t + "/" + t;
        }
        o.line(s);
    };
    o.line("g head");
    o.line("usemtl skin");
    for (const std::vector<int>& f : headfaces) face(f);
    o.line("g neck");
    for (const std::vector<int>& f : m.neck) face(f);
    o.line("g body");
    o.line("usemtl shirt");
    for (const std::vector<int>& f : m.body) face(f);
}

// A smooth bump: the surface around the vertex nearest centre moved out
// along its normal by up to depth, falling to nothing at radius.
std::vector<I3> bump(const std::vector<I3>& u, const std::vector<std::vector<int>>& faces, V centre, double radius,
                     double depth) {
    std::vector<V> p;
    for (const I3& q : u) p.push_back(tov(q));
    std::vector<V> n = normals(p, faces);
    int c = 0;
    for (int k = 1; k < HEADSIZE; k++)
        if (len(p[k] - centre) < len(p[c] - centre)) c = k;
    centre = p[c];
    std::vector<I3> out = u;
    for (int k = 0; k < HEADSIZE; k++) {
        double r = len(p[k] - centre) / radius;
        if (r >= 1) continue;
        double w = (1 - r * r) * (1 - r * r) * depth;
        out[k] = {std::llround((p[k].x + n[k].x * w) * 1e6), std::llround((p[k].y + n[k].y * w) * 1e6),
                  std::llround((p[k].z + n[k].z * w) * 1e6)};
    }
    return out;
}

// A morph target: the left cheek puffed out along the surface normal by up
// to 0.0015 (about 4 mm at Poser's 2.62 m to the unit).
std::vector<I3> morph(const std::vector<I3>& u, const std::vector<std::vector<int>>& faces) {
    return bump(u, faces, V{-0.0195, 0.6945, 0.0275}, 0.012, 0.0015);
}

// A Poser character file whose actor head:1 carries the morphs, each given as
// moved Business positions, written with the vertex numbers of order ('b' or
// 'n'), as Poser writes them: the moved vertexes only, in increasing number.
void writeposer(const std::string& file, const std::vector<I3>& u,
                const std::vector<std::pair<std::string, std::vector<I3>>>& morphs, char order) {
    const Renumbering R = makerenumbering();
    Out o(file);
    o.line("{");
    o.line("");
    o.line("version");
    o.line("\t{");
    o.line("\tnumber 4.01");
    o.line("\t}");
    o.line("actor head:1");
    o.line("\t{");
    o.line("\tchannels");
    o.line("\t\t{");
    for (const auto& [name, m] : morphs) {
        std::vector<std::string> d;
        for (int v = 0; v < HEADSIZE; v++) {
            int b = order == 'n' ? R.n2b[v] - 1 : v;
            I3 a = u[size_t(b)], c = m[size_t(b)];
            if (a.x == c.x && a.y == c.y && a.z == c.z) continue;
            d.push_back("\t\t\t\td " + std::to_string(v) + " " + num6(c.x - a.x) + " " + num6(c.y - a.y) + " " +
                        num6(c.z - a.z));
        }
        o.line("\t\ttargetGeom " + name);
        o.line("\t\t\t{");
        o.line("\t\t\tname " + name);
        o.line("\t\t\tinitValue 0");
        o.line("\t\t\tmin -100000");
        o.line("\t\t\tmax 100000");
        o.line("\t\t\ttrackingScale 0.02");
        o.line("\t\t\tindexes " + std::to_string(d.size()));
        o.line("\t\t\tnumbDeltas " + std::to_string(HEADSIZE));
        o.line("\t\t\tdeltas");
        o.line("\t\t\t\t{");
        for (const std::string& l : d) o.line(l);
        o.line("\t\t\t\t}");
        o.line("\t\t\t}");
    }
    o.line("\t\t}");
    o.line("\t}");
    o.line("}");
}

const std::string what = "the ZEMBRAKO stand-in head (not the Poser head; see the README)";

}  // namespace

void writesamples(const std::string& headfile, const std::string& dir, const std::vector<I3>& u,
                  const Head& h) {
    const Renumbering R = makerenumbering();
    const std::vector<std::vector<int>> nudefaces = tonude(h.faces, R);
    writehead(headfile,
              {"The ZEMBRAKO stand-in reference head: 3502 vertexes in Business order.",
               "Made by head/standin; do not edit. The build compiles bv from it."},
              u, h.faces, "head");
    writehead(dir + "/business-head.obj", {"A head alone, in Business order: " + what + "."}, u,
              h.faces, "head");
    writehead(dir + "/nude-head.obj", {"A head alone, in Nude order: " + what + "."},
              tonude(u, R), nudefaces, "head");

    Model md = makemodel(u);
    std::vector<int> same(HEADSIZE), nude(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) same[k] = k, nude[k] = R.b2n[k] - 1;
    writemodel(dir + "/business-model.obj",
               {"A model with other parts: " + what + " in Business order,",
                "with a neck that shares vertexes with it and a body; two materials."},
               u, h.faces, md, same);
    writemodel(dir + "/nude-model.obj",
               {"A model with other parts: " + what + " in Nude order,",
                "with a neck that shares vertexes with it and a body; two materials."},
               tonude(u, R), h.faces, md, nude);
    {
        Out o(dir + "/model.mtl");
        o.line("# Materials of the ZEMBRAKO sample models.");
        o.line("newmtl skin");
        o.line("Kd 0.85 0.68 0.58");
        o.line("newmtl shirt");
        o.line("Kd 0.25 0.35 0.6");
    }

    std::vector<I3> mu = morph(u, h.faces);
    writehead(dir + "/business-morph.obj",
              {"A head morph target, in Business order: " + what + ",",
               "its left cheek puffed out by up to 0.0015 (about 4 mm). No group is named head."},
              mu, h.faces, nullptr);
    writehead(dir + "/nude-morph.obj",
              {"A head morph target, in Nude order: " + what + ",",
               "its left cheek puffed out by up to 0.0015 (about 4 mm). No group is named head."},
              tonude(mu, R), nudefaces, nullptr);

    // Poser character files with two head morphs: the cheek above, and the
    // brows raised by up to 0.001 (about 3 mm).
    std::vector<std::pair<std::string, std::vector<I3>>> pm = {
        {"Cheek", mu}, {"BrowUp", bump(u, h.faces, V{0.0, 0.716, 0.04}, 0.025, 0.001)}};
    writeposer(dir + "/business-morphs.cr2", u, pm, 'b');
    writeposer(dir + "/nude-morphs.cr2", u, pm, 'n');
}

void writeotherhead(const std::string& odir, const std::vector<I3>& v, const Head& h) {
    const Renumbering R = makerenumbering();
    const std::vector<std::vector<int>> nudefaces = tonude(h.faces, R);
    std::vector<int> same(HEADSIZE), nude(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) same[k] = k, nude[k] = R.b2n[k] - 1;
    const std::string other = "a head that is neither the stand-in nor the Poser head, but meets every "
                              "published fact";
    writehead(odir + "/other-business-head.obj", {"For the tests: " + other + "; Business order."}, v,
              h.faces, "head");
    writehead(odir + "/other-nude-head.obj", {"For the tests: " + other + "; Nude order."}, tonude(v, R),
              nudefaces, "head");
    Model mv = makemodel(v);
    writemodel(odir + "/other-business-model.obj",
               {"For the tests: a model whose head is " + other + ";", "Business order."}, v, h.faces, mv,
               same);
    writemodel(odir + "/other-nude-model.obj",
               {"For the tests: a model whose head is " + other + ";", "Nude order."}, tonude(v, R),
               h.faces, mv, nude);
}
