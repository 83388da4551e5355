// Poser files for the tests, written as Poser and the tools around it write
// them, made here from what is known of the format: a character or pose
// with actors, each with morph channels whose names may hold spaces, a
// "name" line with the name Poser shows, an identifier, deltas inline or in
// a binary morph file; full-body morph masters on BODY:1; and packages, an
// orchestrating pose that only reads other files. The deltas are the
// samples' morphs (Cheek and BrowUp), so each channel's order is known.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "morphs/tests/pmdfixture.h"

namespace posergen {

// A morph channel.
struct Chan {
    std::string actor;  // "head:1", "BODY:1", "lEye:1"
    std::string name;   // the rest of the "targetGeom" line: "Blink Right"
    std::string shown;  // the "name" line; none when empty
    std::string uuid;   // none when empty
    int numb = 3502;
    bool binary = false;        // "useBinaryMorph 1", no d lines
    std::vector<pmdfix::Rec> recs;  // inline d lines when not binary
};

// The d lines of recs, as Poser writes them.
inline std::string dlines(const std::vector<pmdfix::Rec>& recs, const std::string& indent) {
    std::string s;
    char b[128];
    for (const pmdfix::Rec& r : recs) {
        snprintf(b, sizeof b, "d %u %.6f %.6f %.6f\n", r.v, double(r.x), double(r.y), double(r.z));
        s += indent + b;
    }
    return s;
}

inline std::string channel(const Chan& c) {
    const std::string t = "\t\t\t";
    std::string s = "\t\ttargetGeom " + c.name + "\n\t\t\t{\n";
    if (!c.shown.empty()) s += t + "name " + c.shown + "\n";
    s += t + "initValue 0\n" + t + "hidden 0\n" + t + "forceLimits 0\n" + t + "min -100000\n" + t + "max 100000\n" +
         t + "trackingScale 0.02\n" + t + "keys\n" + t + "\t{\n" + t + "\tstatic  0\n" + t + "\tk  0  0\n" + t +
         "\t}\n" + t + "interpStyleLocked 0\n";
    s += t + "indexes " + std::to_string(c.recs.size()) + "\n";
    s += t + "numbDeltas " + std::to_string(c.numb) + "\n";
    if (c.binary) s += t + "useBinaryMorph 1\n";
    if (!c.uuid.empty()) s += t + "uuid " + c.uuid + "\n";
    s += t + "deltas\n" + t + "\t{\n";
    if (!c.binary) s += dlines(c.recs, t + "\t");
    s += t + "\t}\n" + t + "}\n";
    return s;
}

// A character (or injection pose) of these channels, grouped by actor in
// the order they come; top holds lines put after "version" (a
// "morphBinaryFile PATH", a "figureResFile PATH", "readScript" lines).
inline std::string file(const std::vector<Chan>& chans, const std::string& top = "") {
    std::string s = "{\n\nversion\n\t{\n\tnumber 6\n\t}\n" + top;
    std::vector<std::string> actors;
    for (const Chan& c : chans) {
        bool seen = false;
        for (const std::string& a : actors) seen = seen || a == c.actor;
        if (!seen) actors.push_back(c.actor);
    }
    for (const std::string& a : actors) {
        s += "actor " + a + "\n\t{\n\tchannels\n\t\t{\n";
        for (const Chan& c : chans)
            if (c.actor == a) s += channel(c);
        s += "\t\t}\n\t}\n";
    }
    return s + "}\n";
}

// An orchestrating pose: a readScript line for each path, as written (quoted
// when a path holds a space, as Poser writes them).
inline std::string orchestrator(const std::vector<std::string>& paths) {
    std::string s = "{\n\nversion\n\t{\n\tnumber 6\n\t}\n";
    for (const std::string& p : paths) s += "readScript \"" + p + "\"\n";
    return s + "}\n";
}

// The samples' morphs by name ("Cheek", "BrowUp") in the order of text.
inline std::vector<pmdfix::Rec> recs(const std::string& text, const std::string& name) {
    for (const pmdfix::Target& t : pmdfix::targets(text))
        if (t.name == name) return t.recs;
    return {};
}

// A morph package as a morph maker ships one, in root/Runtime/libraries/
// pose/Pkg/: "Load All.pz2", which only reads (in Poser's form, quoted) "INJ
// Cheek.pz2" (the Cheek morph, inline, made in Nude order, as "Cheek Puff"),
// "INJ Brow.pz2" (BrowUp, made in Business order, as "Brow Up" in "INJ
// Brow.pmd", paired by identifier) and "INJ Eye.pz2" (an eye's morph, no
// head morph), and when missing "INJ Gone.pz2", which is not there.
// business and nude are the samples' characters.
const char* const pkgdir = "Runtime/libraries/pose/Pkg/";
inline void package(const std::filesystem::path& root, const std::string& business, const std::string& nude,
                    bool missing) {
    namespace fs = std::filesystem;
    fs::path at = root / pkgdir;
    fs::create_directories(at);
    auto put = [&](const char* name, const std::string& bytes) { std::ofstream(at / name, std::ios::binary) << bytes; };
    const std::string pose = ":Runtime:libraries:pose:Pkg:";
    std::vector<std::string> reads = {pose + "INJ Cheek.pz2", pose + "INJ Brow.pz2", pose + "INJ Eye.pz2"};
    if (missing) reads.push_back(pose + "INJ Gone.pz2");
    put("Load All.pz2", orchestrator(reads));
    put("INJ Cheek.pz2", file({{"head:1", "Cheek Puff", "Cheek Puff", "", 3502, false, recs(nude, "Cheek")}}));
    put("INJ Brow.pz2", file({{"head:1", "Brow Up", "Brow Up", "b-7", 3502, true, {}}},
                             "injectPMDFileMorphs \"" + pose + "INJ Brow.pmd\"\n"));
    put("INJ Brow.pmd", pmdfix::pmd({{"Brow Up", "head", "b-7", 3502, recs(business, "BrowUp")}}, true));
    put("INJ Eye.pz2", file({{"lEye:1", "Blink", "Blink", "", 300, false, pmdfix::eye().recs}}));
}

}  // namespace posergen
