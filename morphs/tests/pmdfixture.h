// Binary morph files for the tests, made here from what is known of the
// format (and not by the program's reader): big-endian, "PZMD", a version
// word 3 and two zeros, the count of targets, the table (name, actor, the
// actor's vertex count, the data's offset), the identifiers when there are
// any, each target's records, then property blocks. A character file whose
// head morphs live in one is made from an inline one (the samples'): its d
// lines taken out, "useBinaryMorph 1" put in, and an eye actor added whose
// morph must come through unchanged.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pmdfix {

struct Rec {
    uint32_t v;
    float x, y, z;
};

struct Target {
    std::string name, actor, id;
    uint32_t numb;
    std::vector<Rec> recs;
};

inline void word(std::string& s, uint32_t w) {
    for (int i = 24; i >= 0; i -= 8) s += char(w >> i);
}
inline void real(std::string& s, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    word(s, w);
}
inline void pstring(std::string& s, const std::string& t) { s += char(t.size()), s += t; }

// A property block: a word, the size of what follows the name, the name,
// then the contents.
inline std::string block(const std::string& name, const std::string& contents) {
    std::string s;
    word(s, 1);
    word(s, uint32_t(contents.size()));
    pstring(s, name);
    return s + contents;
}

// An SDLEVELS block naming these identifiers, each with a record of made-up
// subdivision deltas.
inline std::string sdlevels(const std::vector<std::string>& ids) {
    std::string c;
    word(c, uint32_t(ids.size()));
    for (const std::string& id : ids) {
        pstring(c, id);
        word(c, 1);  // level
        word(c, 1);  // records
        word(c, 7), real(c, 0.001f), real(c, 0), real(c, 0);
    }
    return block("SDLEVELS", c);
}

inline std::string pmd(const std::vector<Target>& t, bool ids, const std::string& props = "") {
    std::string head = "PZMD", table, idtext, data;
    word(head, 3), word(head, 0), word(head, 0), word(head, uint32_t(t.size()));
    size_t tablesize = 0;
    for (const Target& x : t) tablesize += 2 + x.name.size() + x.actor.size() + 8;
    if (ids)
        for (const Target& x : t) pstring(idtext, x.id);
    size_t at = head.size() + tablesize + idtext.size();
    for (const Target& x : t) {
        pstring(table, x.name);
        pstring(table, x.actor);
        word(table, x.numb);
        word(table, uint32_t(at + data.size()));
        word(data, uint32_t(x.recs.size()));
        for (const Rec& r : x.recs) word(data, r.v), real(data, r.x), real(data, r.y), real(data, r.z);
    }
    return head + table + idtext + data + props;
}

// The eye's morph: three records of a 300-vertex actor.
inline Target eye() {
    return Target{"Blink", "lEye", "id-lEye-Blink", 300, {{0, 0.5f, -1, 2}, {17, 0, 0.25f, 0}, {299, 1e-3f, 0, -4}}};
}

// The head morphs of an inline character text (its "targetGeom" channels
// and d lines), then the eye's.
inline std::vector<Target> targets(const std::string& text) {
    std::vector<Target> t;
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find('\n', b);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(b, e - b);
        size_t i = line.find_first_not_of(" \t");
        if (i != std::string::npos && line.compare(i, 11, "targetGeom ") == 0) {
            std::string name = line.substr(i + 11);
            t.push_back(Target{name, "head", "id-head-" + name, 3502, {}});
        } else if (i != std::string::npos && line.compare(i, 2, "d ") == 0) {
            const char* p = line.c_str() + i + 2;
            char* q;
            Rec r;
            r.v = uint32_t(std::strtoul(p, &q, 10));
            r.x = std::strtof(q, &q), r.y = std::strtof(q, &q), r.z = std::strtof(q, &q);
            t.back().recs.push_back(r);
        }
        b = e + 1;
    }
    t.push_back(eye());
    return t;
}

// The inline text with its d lines in a binary morph file named by
// "KEY PATH" (key: morphBinaryFile or injectPMDFileMorphs), each binary
// channel with its uuid when uuids, and the eye's actor added.
inline std::string text(const std::string& text, const std::string& key, const std::string& path, bool uuids) {
    std::string out, name;
    size_t b = 0;
    bool first = true;
    while (b < text.size()) {
        size_t e = text.find('\n', b);
        if (e == std::string::npos) e = text.size();
        std::string line = text.substr(b, e - b);
        b = e + 1;
        size_t i = line.find_first_not_of(" \t");
        if (i != std::string::npos && line.compare(i, 2, "d ") == 0) continue;
        if (i != std::string::npos && line.compare(i, 11, "targetGeom ") == 0) name = line.substr(i + 11);
        if (b >= text.size() && line == "}") {
            out += "actor lEye:1\n\t{\n\tchannels\n\t\t{\n\t\ttargetGeom Blink\n\t\t\t{\n\t\t\tname Blink\n"
                   "\t\t\tindexes 3\n\t\t\tnumbDeltas 300\n\t\t\tuseBinaryMorph 1\n";
            if (uuids) out += "\t\t\tuuid id-lEye-Blink\n";
            out += "\t\t\t}\n\t\t}\n\t}\n";
        }
        out += line + "\n";
        if (first) out += key + " " + path + "\n";
        first = false;
        if (i != std::string::npos && line.compare(i, 15, "numbDeltas 3502") == 0) {
            out += line.substr(0, i) + "useBinaryMorph 1\n";
            if (uuids) out += line.substr(0, i) + "uuid id-head-" + name + "\n";
        }
    }
    return out;
}

// The fuzz target's small binary files (morphs/tests/data/pmd/): a head
// target of a few records and the eye's, with identifiers and subdivision
// deltas, and without either.
inline std::vector<std::pair<std::string, std::string>> seeds() {
    std::vector<Target> t = {Target{"Smile", "head", "id-head-Smile", 3502,
                                    {{0, 1e-3f, 0, 0}, {1, 0, 2e-3f, 0}, {1875, 0, 0, -1e-3f}, {3501, 1, 1, 1}}},
                             eye()};
    return {{"pmd/ids-sdlevels.pmd", pmd(t, true, sdlevels({"id-head-Smile"}))}, {"pmd/plain.pmd", pmd(t, false)}};
}

}  // namespace pmdfix
