// The geometry a Poser file names, and the Poser man's own head in it.
#include "morphs/geometry.h"

#include <filesystem>
#include <new>

#include "head/realhead.h"
#include "mesh/gzip.h"
#include "mesh/wholefile.h"
#include "morphs/morphs.h"
#include "platform/files/files.h"

namespace {

// A "\r" counts as blank here, unlike in dline::blank, so the path on a line ending in "\r\n"
// loses it in trimming. "\n" does not count, as it ends the statement.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string figureresfile(std::string_view text) {
    static constexpr std::string_view word = "figureResFile";
    // The search goes on one byte past each hit, so a keyword inside a longer word, or one with no
    // path after it, only passes the turn to the next.
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        // note: a statement's keyword stands alone, not in another word
        size_t e = at + word.size();
        if (at > 0 && !blank(text[at - 1]) && text[at - 1] != '\n' && text[at - 1] != '{') continue;
        if (e < text.size() && !blank(text[e]) && text[e] != '\n') continue;
        size_t end = text.find('\n', e);
        // The last line may have no line end.
        if (end == std::string_view::npos) end = text.size();
        while (e < end && blank(text[e])) e++;
        while (end > e && blank(text[end - 1])) end--;
        std::string_view path = text.substr(e, end - e);
        // The length is checked first, so a lone quote is not taken for both the opening and the
        // closing one, which would make size() - 2 wrap around. "a.obj" in quotes, 7 characters,
        // gives the 5 between them; an empty pair gives an empty path, and the search goes on.
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
        if (!path.empty()) return std::string(path);
    }
    return "";
}

FigureGeometry figuregeometry(std::string_view text, const char* file, Failures& said) {
    FigureGeometry g;
    g.named = figureresfile(text);
    if (g.named.empty()) {
        said.push_back(filefailure(file, "it names no geometry (figureResFile)"));
        return g;
    }
    g.places = findpmd(g.named, file);
    for (const std::string& p : g.places) {
        // With ec given, a place that can't be looked at raises no exception and counts as no
        // file, so the next one is tried.
        std::error_code ec;
        if (std::filesystem::is_regular_file(plat::PathOf(p.c_str()), ec)) {
            g.file = p;
            return g;
        }
    }
    // No place held the file: g.file stays empty, while named and places are still returned.
    std::string all;
    for (const std::string& p : g.places) all += (all.empty() ? "" : " or ") + p;
    said.push_back(filefailure(file, ("I can't find its geometry " + g.named + ", looked for at " + all).c_str()));
    return g;
}

bool readposertext(const char* file, std::string& text, Failures& said) {
    std::string data;
    try {
        switch (readwhole(file, data)) {
        case readDone: break;
        case readNotOpened: said.push_back(filefailure(file, "I can't open this file")); return false;
        case readFailed:
        case readNotFile:
        case readTooLarge: said.push_back(filefailure(file, "I can't read this file")); return false;
        case readChanged: said.push_back(filefailure(file, CHANGED)); return false;
        case readNoMemory: said.push_back(nomemory("morphs")); return false;
        }
        // Compression is told by the bytes read, not by the file name's ending.
        if (!isgzip(data)) {
            // Swapped, not copied, so a large plain text is held in memory once.
            text.swap(data);
            return true;
        }
        GzipHeader h;
        switch (gunzip(data, text, h, GZIPLIMIT)) {
        case gzOK: return true;
        case gzDamaged: said.push_back(filefailure(file, "this compressed file is damaged")); break;
        case gzTooLarge: said.push_back(filefailure(file, "this compressed file is too large for me")); break;
        case gzNoMemory: said.push_back(nomemory("morphs")); break;
        }
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
    }
    // Reached when unpacking failed or memory ran out: no partly unpacked text is left to the
    // caller.
    text.clear();
    return false;
}

Order geometryhead(const Reference& ref, const char* geometry, LoadedHead& L, std::vector<XYZ>& pos) {
    // note: a figure's geometry is the whole figure; only its group "head" is
    // the head
    if (loadhead(ref, L, geometry, false) != headFound) return Order::none;
    // The reasons realhead gives are dropped here; the caller sees only Order::none.
    std::vector<std::string> why;
    Order order = realhead(L, pos, why);
    if (order == Order::none || isbuiltinhead(L)) return Order::none;
    return order;
}
