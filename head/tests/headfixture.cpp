/*
 * Builds the heads, files and settings directory that the head tests work with. Generated objects
 * take their positions from the built-in reference and become OBJ text through Obj::text, which
 * spit can write to a file. Paths made by path lie under one temporary directory, created on first
 * use and removed when the process exits normally. Before the first test runs, an environment
 * registered at the end points the user's settings into that directory.
 */
#include "head/tests/headfixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "head/reference.h"

namespace headfix {

namespace {
struct TmpDir {
    std::string name;
    // note: digits only, so that the path is its own lower-cased form
    TmpDir() {
        // create_directory returns false without an error if the directory already exists, so the
        // loop moves on to the next number. name is set only for a directory made here, and the
        // destructor therefore never removes one that was there before.
        for (int i = 0; name.empty() && i < 1000; i++) {
            std::string t = "/tmp/zembrako-test-" + std::to_string(getpid()) + "-" + std::to_string(i);
            std::error_code e;
            if (std::filesystem::create_directory(t, e)) name = t;
        }
    }
    ~TmpDir() {
        std::error_code e;
        if (!name.empty()) std::filesystem::remove_all(name, e);
    }
};
}  // namespace

const Reference& builtin() {
    // Built on the first call and shared afterwards, so references to it stay valid through all
    // tests.
    static const Reference r = builtinreference();
    return r;
}

const std::string& dir() {
    static TmpDir d;
    return d.name;
}

std::string path(const std::string& name) { return dir() + "/" + name; }

// A file that can't be opened gives an empty string, just like an empty file. Binary mode keeps
// the "\r\n" line ends.
std::string slurp(const std::string& file) {
    std::ifstream f(file, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void spit(const std::string& file, const std::string& text) {
    std::ofstream f(file, std::ios::binary);
    f << text;
}

bool exists(const std::string& file) { return std::filesystem::exists(file); }

std::string lower(std::string s) {
    // Changes only the letters A to Z, by their ASCII distance: 'A' (65) becomes 'a' (97). Other
    // bytes, such as those of UTF-8 letters, stay.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c += 32;
    return s;
}

std::string Obj::text() const {
    std::string o;
    char b[128];
    for (const xyz& p : v) {
        // %6g keeps six significant digits, not six decimals: 0.704144 survives whole, but
        // 100.123456 is written as 100.123. A large shift therefore costs the positions precision.
        std::snprintf(b, sizeof b, "v %6g %6g %6g\r\n", double(p.x), double(p.y), double(p.z));
        o += b;
    }
    bool first = true;
    for (const Group& g : groups) {
        // A group without faces leaves no trace in the text, and the usemtl line goes to the first
        // group that is written.
        if (g.faces.empty()) continue;
        o += "g " + g.name + "\r\n";
        if (first) o += "usemtl default\r\n";
        first = false;
        for (const auto& f : g.faces) {
            o += "f";
            for (int k : f) o += " " + std::to_string(k);
            o += "\r\n";
        }
    }
    return o;
}

std::vector<std::array<int, 3>> headfaces() {
    std::vector<std::array<int, 3>> f;
    // 3502 is 3 * 1167 + 1, so these triangles use vertexes 1 to 3501 once each. The extra face
    // 3500, 3501, 3502 brings in the last one, so that no head vertex is left without a face.
    for (int k = 0; 3 * k + 3 <= HEADSIZE; k++) f.push_back({3 * k + 1, 3 * k + 2, 3 * k + 3});
    f.push_back({HEADSIZE - 2, HEADSIZE - 1, HEADSIZE});
    return f;
}

// Points outside the head, distinct for each i. The callers number on from before to after, so
// that the two runs don't repeat a position.
static xyz other(int i) { return xyz(0.5 + 0.01 * i, -0.25 * i, 1.5); }

Obj modelObj(Order order, int before, int after, double shift) {
    Obj o;
    for (int i = 0; i < before; i++) o.v.push_back(other(i));
    for (int h = 0; h < HEADSIZE; h++) {
        XYZ p = builtin().in(order)[h];
        o.v.push_back(xyz(p.x + shift, p.y, p.z));
    }
    for (int i = 0; i < after; i++) o.v.push_back(other(before + i));
    // Business vertex b as written in this order
    auto hv = [&](int b) { return before + (order == Order::nude ? b2n[b - 1] : b); };
    Obj::Group hg{"head", {}}, body{"body", {}};
    for (auto& f : headfaces()) hg.faces.push_back({hv(f[0]), hv(f[1]), hv(f[2])});
    int others = before + after;
    // Turns the index of a non-head point into its number in the file, skipping the head. With
    // before = 2 the head takes 3 to 3504, so index 1 gives 2 and index 2 gives 3505.
    auto ov = [&](int i) { return i < before ? i + 1 : HEADSIZE + i + 1; };
    for (int i = 0; i + 2 < others; i += 2) body.faces.push_back({ov(i), ov(i + 1), ov(i + 2)});
    // Joins the body to two head vertexes, so the head's points are used by both groups. Without
    // other points the body stays empty and text() omits it.
    if (others > 0) body.faces.push_back({ov(0), hv(120), hv(121)});
    o.groups = {hg, body};
    return o;
}

Obj headonly(const std::string& g) {
    Obj o;
    for (const XYZ& p : builtin().bv) o.v.push_back(xyz(p.x, p.y, p.z));
    Obj::Group hg{g, {}};
    for (auto& f : headfaces()) hg.faces.push_back({f[0], f[1], f[2]});
    o.groups = {hg};
    return o;
}

void freshsettings() {
    std::string d = path("settings");
    std::error_code e;
    // Clears what an earlier call left, so each call starts with an empty directory.
    std::filesystem::remove_all(d, e);
    std::filesystem::create_directories(d, e);
#ifdef _WIN32
    _putenv_s("APPDATA", d.c_str());
#else
    setenv("XDG_CONFIG_HOME", d.c_str(), 1);
#endif
}

}  // namespace headfix

namespace {
// No kept head of the user's reaches the tests.
struct FreshSettings : testing::Environment {
    void SetUp() override { headfix::freshsettings(); }
};
// Registered during static initialisation, before the tests run. The framework takes ownership of
// the object and deletes it.
const auto* freshsettings = testing::AddGlobalTestEnvironment(new FreshSettings);
}  // namespace
