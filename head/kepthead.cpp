// The user's own head, kept in a file of its own between runs.
#include "head/kepthead.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "head/check/check.h"
#include "head/facts.h"
#include "head/workflow.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

// Stores a head as OBJ-style text in the settings folder and reads it back under strict rules.
// Writing turns positions into six-decimal text, sums each position line as it goes, then adds the
// sum and the faces with 1-based corners. Reading sums the same line text again, so both sides
// must feed the sum identical bytes, and then has checkhead judge the positions. Writing and
// removing find the file through one shared path, while reading takes its path from the caller.
std::string keptheadfile() {
    std::string d = plat::SettingsFolder();
    return d.empty() ? d : plat::NameOf(plat::PathOf(d.c_str()) / "reference-head.obj");
}

namespace {

// A check sum of the position lines (FNV-1a, 64 bits), kept with them so
// that any later change to the file shows, even one the facts cannot see.
struct Sum {
    uint64_t h = 1469598103934665603ull;
    void add(const char* p, const char* e) {
        // The cast keeps a byte above 127 from being sign-extended, which would make the sum
        // depend on whether char is signed.
        for (; p < e; p++) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
        // The line end is added here because callers pass lines without it; a file converted to
        // CRLF thus keeps its sum.
        h = (h ^ '\n') * 1099511628211ull;
    }
    std::string hex() const {
        char b[17];
        std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
        return b;
    }
};
const char sumtag[] = "# sum ";

// The numbers of a line after its keyword; false when one is not a number.
template <class T>
bool numbers(const char* p, const char* e, std::vector<T>& out) {
    out.clear();
    while (true) {
        while (p < e && (*p == ' ' || *p == '\t')) p++;
        if (p == e) return true;
        T v;
        auto r = std::from_chars(p, e, v);
        // Parsing stops at the first character that cannot belong to the number, so "1.5x" fails
        // here, as does the corner "3/4" read as a long.
        if (r.ec != std::errc() || (r.ptr < e && *r.ptr != ' ' && *r.ptr != '\t')) return false;
        out.push_back(v);
        p = r.ptr;
    }
}

}  // namespace

// A malformed line ends the reading at once, with faces perhaps partly filled and pos untouched.
// An empty result means success only if missing is false.
std::vector<std::string> readkepthead(const std::string& file, std::vector<XYZ>& pos, FaceList& faces,
                                      bool& missing) {
    missing = false;
    faces.clear();
    std::string text;
    switch (readwhole(file.c_str(), text)) {
    case readDone: break;
    case readNotOpened:
        if (errno == ENOENT) {
            missing = true;
            return {};
        }
        return {std::string("it cannot be read (") + std::strerror(errno) + ")"};
    case readFailed:
    case readNotFile:
    case readTooLarge: return {"it cannot be read"};
    case readChanged: return {"it changed while I read it"};
    case readNoMemory: return {NOMEMORY};
    }

    std::vector<xyz> a;
    Sum sum;
    std::string said;
    std::vector<double> d;
    std::vector<long> c;
    int line = 0;
    for (size_t i = 0; i < text.size();) {
        size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        const char* p = text.data() + i;
        const char* e = text.data() + j;
        if (e > p && e[-1] == '\r') e--;
        i = j + 1;
        line++;
        // Must come before the '#' test below, which would skip the sum as a plain comment.
        // Without a sum line, said stays empty and never equals the 16 digits.
        if (size_t(e - p) > sizeof sumtag - 1 && std::memcmp(p, sumtag, sizeof sumtag - 1) == 0) {
            said.assign(p + sizeof sumtag - 1, e);
            continue;
        }
        if (p == e || *p == '#' || (e - p >= 2 && p[0] == 'g' && p[1] == ' ')) continue;
        if (e - p >= 2 && p[0] == 'v' && p[1] == ' ') {
            if (!numbers(p + 2, e, d) || d.size() != 3)
                return {"line " + std::to_string(line) + " is not a position of three numbers"};
            a.push_back(xyz(d[0], d[1], d[2]));
            sum.add(p, e);
        } else if (e - p >= 2 && p[0] == 'f' && p[1] == ' ') {
            bool ok = numbers(p + 2, e, c) && c.size() >= 3;
            for (long k : c) ok = ok && k >= 1 && k <= HEADSIZE;
            if (!ok) return {"line " + std::to_string(line) + " is not a face of the head"};
            faces.push_back(int32_t(c.size()));
            // Corners go from 1-based to 0-based: "f 1 2 3" is stored as 3, 0, 1, 2.
            for (long k : c) faces.push_back(int32_t(k - 1));
        } else {
            return {"line " + std::to_string(line) + " is not part of a kept head"};
        }
    }
    std::vector<std::string> why = checkhead(a, pos);
    if (said != sum.hex()) why.insert(why.begin(), "it has been changed since it was kept (its check sum differs)");
    return why;
}

std::string keephead(const LoadedHead& L, Order have, const std::vector<XYZ>& pos) {
    std::string file = keptheadfile();
    if (file.empty()) return "there is no folder for settings (HOME is not set)";
    std::string text =
        "# The reference head of ZEMBRAKO: the user's own Poser 4 male head, in Business order.\n"
        "# Kept by ZEMBRAKO and checked at every start; delete this file to go back to the built-in head.\n";
    Sum sum;
    for (const XYZ& p : pos) {
        // Rounding to whole millionths absorbs float noise: -0.02299 becomes -22990 and is written
        // "-0.02299".
        std::string v = "v " + facts::decimal(std::llround(p.x * 1e6)) + " " +
                        facts::decimal(std::llround(p.y * 1e6)) + " " + facts::decimal(std::llround(p.z * 1e6));
        sum.add(v.data(), v.data() + v.size());
        text += v + "\n";
    }
    text += sumtag + sum.hex() + "\ng head\n";
    FaceList faces = headfaces(L, have);
    // Steps over a count and its corners: a triangle at 0 puts the next face at 4.
    for (size_t i = 0; i < faces.size(); i += size_t(faces[i]) + 1) {
        // readkepthead refuses faces of fewer than three corners, so writing one would make the
        // whole file unreadable.
        if (faces[i] < 3) continue;
        std::string l = "f";
        for (int c = 1; c <= faces[i]; c++) l += " " + std::to_string(faces[i + size_t(c)] + 1);
        text += l + "\n";
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target = plat::PathOf(file.c_str());
    fs::create_directories(target.parent_path(), ec);
    // Tests ec, not the returned bool, which is also false when the folder already exists.
    if (ec) return "I can't make the folder " + plat::NameOf(target.parent_path()) + " (" + ec.message() + ")";
    Failures said;
    if (!writewhole(file.c_str(), text.data(), text.size(), said)) return "I can't write " + file;
    return "";
}

std::string forgethead() {
    std::string file = keptheadfile();
    std::error_code ec;
    // Removing a file that does not exist leaves ec clear, so it counts as success.
    if (!file.empty()) std::filesystem::remove(plat::PathOf(file.c_str()), ec);
    if (ec) return "I can't remove " + file + " (" + ec.message() + ")";
    return "";
}
