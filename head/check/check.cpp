// Checking a head against the published facts of the Business Man head.
#include "head/check/check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

#include "head/facts.h"
#include "head/head.h"
#include "head/renumber.h"
#include "mesh/mesh.h"

namespace {

// A coordinate in millionths.
int64_t micro(double v) { return std::llround(v * 1e6); }

std::string num(int64_t m) { return facts::decimal(m); }

std::string at(const int64_t* p) { return "(" + num(p[0]) + ", " + num(p[1]) + ", " + num(p[2]) + ")"; }

template <class... A>
std::string format(const char* f, A... a) {
    char buf[512];
    snprintf(buf, sizeof buf, f, a...);
    return buf;
}

}  // namespace

std::vector<std::string> takehead(const char* file, std::vector<xyz>& a, std::vector<int32_t>* faces,
                                  Failures* said) {
    std::vector<std::string> why;
    a.clear();
    OwnedMesh m;
    Failures read;
    int ok = m.readOBJ(file, read);
    if (said) said->insert(said->end(), read.begin(), read.end());
    if (!ok) return {"the reader could not read it"};
    int g = -1;
    for (int i = 0; i < m.ng && g < 0; i++)
        if (std::string(nameof(m.group[i].name)) == "head") g = i;
    std::vector<char> used(m.np, g < 0);
    for (int f = 0; f < m.nf && g >= 0; f++)
        if (m.fac[f].g == g && m.fac[f].q)
            for (int c = 0; c < m.fac[f].n; c++) used[m.fac[f].q[c].p - 1] = 1;
    std::vector<int32_t> index(size_t(m.np), -1);
    for (int k = 0; k < m.np; k++)
        if (used[k]) index[size_t(k)] = int32_t(a.size()), a.push_back(m.point[k].a);
    for (int f = 0; f < m.nf && faces; f++) {
        const Face& F = m.fac[f];
        if ((g >= 0 && F.g != g) || !F.q || F.n < 1) continue;
        faces->push_back(F.n);
        for (int c = 0; c < F.n; c++) faces->push_back(index[size_t(F.q[c].p - 1)]);
    }
    if (int(a.size()) != HEADSIZE)
        why.push_back(g >= 0 ? format("the group \"head\" has %d vertexes, not %d", int(a.size()), HEADSIZE)
                             : format("no group is named \"head\", and the object has %d vertexes, not %d",
                                      int(a.size()), HEADSIZE));
    return why;
}

std::vector<std::string> checkhead(const std::vector<xyz>& a, std::vector<XYZ>& pos) {
    std::vector<std::string> why;
    if (int(a.size()) != HEADSIZE) return {format("%d vertexes, not %d", int(a.size()), HEADSIZE)};
    pos.assign(HEADSIZE, XYZ{0, 0, 0});
    std::vector<int64_t> u(3 * HEADSIZE);

    // Six decimals: the stored float is the float nearest that decimal.
    int many = 0, first = -1;
    char axis = 'x';
    float value = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        const float c[3] = {a[k].x, a[k].y, a[k].z};
        for (int i = 0; i < 3; i++) {
            u[3 * k + i] = micro(c[i]);
            if (float(u[3 * k + i] / 1e6) != c[i] && many++ == 0)
                first = k, axis = char('x' + i), value = c[i];
        }
        pos[k] = XYZ{u[3 * k] / 1e6, u[3 * k + 1] / 1e6, u[3 * k + 2] / 1e6};
    }
    if (many)
        why.push_back(format("%d coordinates have more than six decimals (the first: vertex %d, %c = %.9g)",
                             many, first + 1, axis, double(value)));

    // Distinct positions.
    std::vector<int> order(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) order[k] = k;
    auto key = [&](int k) { return std::make_tuple(u[3 * k], u[3 * k + 1], u[3 * k + 2]); };
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return key(l) < key(r); });
    int shared = 0, s1 = 0, s2 = 0;
    for (int i = 1; i < HEADSIZE; i++)
        if (key(order[i]) == key(order[i - 1]) && shared++ == 0) s1 = order[i - 1], s2 = order[i];
    if (shared)
        why.push_back(format("%d positions repeat an earlier one (the first: vertexes %d and %d at %s)",
                             shared, std::min(s1, s2) + 1, std::max(s1, s2) + 1, at(&u[3 * s1]).c_str()));

    // Ranges, attained exactly.
    for (int i = 0; i < 3; i++) {
        int64_t lo = u[i], hi = u[i];
        for (int k = 1; k < HEADSIZE; k++) lo = std::min(lo, u[3 * k + i]), hi = std::max(hi, u[3 * k + i]);
        if (lo != facts::LO[i] || hi != facts::HI[i])
            why.push_back(format("%c runs from %s to %s, not from %s to %s", 'x' + i, num(lo).c_str(),
                                 num(hi).c_str(), num(facts::LO[i]).c_str(), num(facts::HI[i]).c_str()));
    }

    int onplane = 0;
    for (int k = 0; k < HEADSIZE; k++) onplane += u[3 * k] == 0;
    if (onplane != facts::ONPLANE)
        why.push_back(format("%d vertexes lie on the plane x = 0, not %d", onplane, facts::ONPLANE));

    for (const facts::Row& r : facts::ROWS) {
        const int64_t* p = &u[3 * (r.number - 1)];
        if (p[0] != r.p[0] || p[1] != r.p[1] || p[2] != r.p[2])
            why.push_back(format("vertex %d is at %s, not %s", r.number, at(p).c_str(), at(r.p).c_str()));
    }

    // The distance between the two orders, as the program measures it.
    constexpr Renumbering R = makerenumbering();
    double w = 0;
    for (int k = 0; k < HEADSIZE; k++) {
        XYZ b = pos[k], n = pos[R.n2b[k] - 1];
        w += (n.x - b.x) * (n.x - b.x) + (n.y - b.y) * (n.y - b.y) + (n.z - b.z) * (n.z - b.z);
    }
    if (format("%.8g", w) != facts::ORDERS_APART_TEXT)
        why.push_back(format("the Business and Nude orders lie %.10f apart, not %s", w, facts::ORDERS_APART_TEXT));
    return why;
}

std::string bvsource(const std::vector<XYZ>& pos, const std::vector<int32_t>& faces, const std::string& from) {
    // The name goes into a comment: no line break or trailing backslash
    // may end the comment early or splice the next line into it.
    std::string name = from;
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 32 || c == '\\') c = '?';
    std::string s = "// The Business reference positions, taken from " + name +
                    "\n// by headcheck while building; do not edit.\n#include \"head/head.h\"\n\n"
                    "const XYZ builtinbv[HEADSIZE] = {\n";
    for (const XYZ& p : pos) {
        int64_t m[3] = {micro(p.x), micro(p.y), micro(p.z)};
        s += "    {" + num(m[0]) + ", " + num(m[1]) + ", " + num(m[2]) + "},\n";
    }
    // note: a face per line, its corner count first; a head without faces
    // still gives the array an element
    s += "};\n\n#include \"head/faces.h\"\n\nconst int32_t builtinfaces[] = {\n";
    for (size_t i = 0; i < faces.size(); i += size_t(faces[i]) + 1) {
        s += "   ";
        for (int32_t k = 0; k <= faces[i]; k++) s += " " + std::to_string(faces[i + size_t(k)]) + ",";
        s += "\n";
    }
    if (faces.empty()) s += "    0,\n";
    return s + "};\nconst int builtinfacelen = " + std::to_string(faces.size()) + ";\n";
}
