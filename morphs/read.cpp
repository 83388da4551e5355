// Reading a morph file whole: plain text, or a gzip stream of it.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "head/head.h"
#include "mesh/names.h"
#include "mesh/wholefile.h"
#include "morphs/gzip.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

static int outofmemory(Morphs& f, Failures& said) {
    f = Morphs{};
    said.push_back(nomemory("morphs"));
    return 0;
}

// The file's bytes into data; 0, after the failure, when it cannot be
// opened or read.
static int slurp(const char* file, std::string& data, Failures& said) {
    ReadResult r = readwhole(file, data);
    if (r == readNotOpened) said.push_back(filefailure(file, "I can't open this file"));
    if (r == readFailed) said.push_back(filefailure(file, "I can't read this file"));
    if (r == readChanged) said.push_back(filefailure(file, CHANGED));
    if (r == readNoMemory) said.push_back(nomemory("morphs"));
    return r == readDone;
}

// "head" of "head:1": the actor as a binary morph file names it.
static std::string bare(std::string a) {
    size_t colon = a.rfind(':');
    if (colon != std::string::npos && colon + 1 < a.size() &&
        a.find_first_not_of("0123456789", colon + 1) == std::string::npos)
        a.resize(colon);
    return a;
}


std::vector<std::string> findpmd(const std::string& written, const char* file) {
    std::string ref = written;
    if (ref.size() >= 2 && ref.front() == '"' && ref.back() == '"') ref = ref.substr(1, ref.size() - 2);
    // note: Poser's own form separates by colons; a path of this system by
    // its separators (a drive's colon then is no separator)
    bool colons = !ref.empty() && (ref[0] == ':' || ref.find_first_of("/\\") == std::string::npos);
    std::vector<std::string> parts;
    for (size_t b = 0; b <= ref.size();) {
        size_t e = ref.find_first_of(colons ? ":" : "/\\", b);
        if (e == std::string::npos) e = ref.size();
        if (e > b) parts.push_back(ref.substr(b, e - b));
        b = e + 1;
    }
    std::vector<std::string> places;
    if (parts.empty()) return places;
    std::error_code ec;
    fs::path at = fs::absolute(plat::PathOf(file), ec).parent_path();
    if (!colons && fs::path(plat::PathOf(ref.c_str())).is_absolute()) places.push_back(ref);
    else if (!colons && parts.size() > 1) places.push_back(plat::NameOf(at / plat::PathOf(ref.c_str())));
    // note: the part from a folder Runtime on, also in another machine's
    // full path ("C:\\Poser\\Runtime\\libraries\\...")
    size_t r = 0;
    while (r < parts.size() && lowercase(parts[r]) != "runtime") r++;
    if (r + 1 < parts.size())
        for (fs::path up = at; !up.empty(); up = up.parent_path()) {
            if (lowercase(plat::NameOf(up.filename())) == "runtime") {
                for (size_t i = r + 1; i < parts.size(); i++) up /= plat::PathOf(parts[i].c_str());
                places.push_back(plat::NameOf(up));
                break;
            }
            if (up == up.parent_path()) break;
        }
    std::string beside = plat::NameOf(at / plat::PathOf(parts.back().c_str()));
    if (std::find(places.begin(), places.end(), beside) == places.end()) places.push_back(beside);
    return places;
}

std::string poserplace(const std::string& written, const char* file) {
    std::string ref = written;
    if (ref.size() >= 2 && ref.front() == '"' && ref.back() == '"') ref = ref.substr(1, ref.size() - 2);
    if (ref.empty()) return "";
    std::error_code ec;
    fs::path at = fs::absolute(plat::PathOf(file), ec).parent_path();
    if (ref[0] != ':') {
        fs::path p = plat::PathOf(ref.c_str());
        return plat::NameOf(p.is_absolute() ? p : at / p);
    }
    std::vector<std::string> parts;
    for (size_t b = 1; b <= ref.size();) {
        size_t e = ref.find(':', b);
        if (e == std::string::npos) e = ref.size();
        if (e > b) parts.push_back(ref.substr(b, e - b));
        b = e + 1;
    }
    if (parts.size() < 2 || lowercase(parts[0]) != "runtime") return "";
    for (fs::path up = at; !up.empty(); up = up.parent_path()) {
        if (lowercase(plat::NameOf(up.filename())) == "runtime") {
            for (size_t i = 1; i < parts.size(); i++) up /= plat::PathOf(parts[i].c_str());
            return plat::NameOf(up);
        }
        if (up == up.parent_path()) break;
    }
    return "";
}

std::string posername(const std::string& target, const char* from, bool quoted, bool& found) {
    std::error_code ec;
    fs::path t = fs::absolute(plat::PathOf(target.c_str()), ec).lexically_normal();
    std::string ref;
    for (fs::path up = fs::absolute(plat::PathOf(from), ec).lexically_normal().parent_path(); !up.empty();
         up = up.parent_path()) {
        if (lowercase(plat::NameOf(up.filename())) == "runtime") {
            fs::path rel = t.lexically_relative(up);
            if (!rel.empty() && *rel.begin() != "..") {
                ref = ":Runtime";
                for (const fs::path& part : rel) ref += ":" + plat::NameOf(part);
            }
            break;
        }
        if (up == up.parent_path()) break;
    }
    // note: outside the Runtime folder, by its full path, which Poser opens as written
    if (ref.empty()) ref = plat::NameOf(t);
    if (quoted || ref.find_first_of(" \t") != std::string::npos) ref = '"' + ref + '"';
    // note: a name Poser's form can't carry (a folder whose name holds a
    // colon) would send Poser elsewhere
    std::string at = poserplace(ref, from);
    std::error_code e1, e2;
    found = !at.empty() && fs::weakly_canonical(fs::absolute(plat::PathOf(at.c_str()), e1), e1) ==
                               fs::weakly_canonical(t, e2);
    return ref;
}

namespace {

// A channel of its own for every target of f.pmd that no channel took.
void targetchannels(Morphs& f, const std::vector<char>& taken) {
    for (size_t t = 0; t < f.pmd.targets.size(); t++) {
        if (taken[t]) continue;
        const PmdTarget& x = f.pmd.targets[t];
        f.channels.push_back(Channel{0, 0, 0, 0, 0, bare(x.actor) == "head", x.numb, -1, 0, 0, true, 0, 0, int32_t(t)});
    }
}

// The records of target t as the deltas of channel c.
void binarydeltas(Morphs& f, int32_t c) {
    const PmdTarget& x = f.pmd.targets[size_t(f.channels[size_t(c)].target)];
    for (uint32_t i = 0; i < x.count; i++)
        f.deltas.push_back(
            Delta::record(int32_t(x.first + i), int32_t(std::min<uint32_t>(f.pmd.deltas[x.first + i].v, INT32_MAX)), c));
}

bool pmdfail(Morphs& f, Failures& said, const char* file, const std::string& why) {
    said.push_back(filefailure(file, why.c_str()));
    f = Morphs{};
    return false;
}

// Reads the binary morph file that f names, or that its binary channels
// need, and gives each binary channel its target.
bool attachpmd(Morphs& f, const char* file, Failures& said) {
    bool binary = false;
    for (const Channel& c : f.channels) binary = binary || c.binary;
    // note: named but used by no channel (a pose that injects its morphs):
    // its head morphs are still told and converted, not passed over
    if (!binary && !f.pmdrefend) return true;
    std::vector<std::string> places;
    if (f.pmdrefend) {
        places = findpmd(std::string(f.view().substr(f.pmdrefat, f.pmdrefend - f.pmdrefat)), file);
    } else {
        // note: a text that names no file: Poser's own name for it
        fs::path p = plat::PathOf(file);
        places.push_back(plat::NameOf(p.replace_extension(".pmd")));
    }
    ReadResult r = readNotOpened;
    for (const std::string& place : places) {
        f.pmd.bytes.clear();
        // note: the text names it, not the user: a pipe there would hold the
        // read for ever, a device such as /dev/zero fill the memory
        if ((r = readregular(place.c_str(), f.pmd.bytes, GZIPLIMIT)) != readNotOpened) {
            f.pmdfile = place;
            break;
        }
    }
    if (r == readNotOpened) {
        std::string all;
        for (const std::string& p : places) all += (all.empty() ? "" : " or ") + p;
        return pmdfail(f, said, file, "I can't find its binary morph file " + all);
    }
    if (r == readNotFile)
        return pmdfail(f, said, file, "its binary morph file " + f.pmdfile + " is not a file I can read");
    if (r == readTooLarge)
        return pmdfail(f, said, file, "its binary morph file " + f.pmdfile + " is too large for me");
    if (r == readFailed) return pmdfail(f, said, file, "I can't read its binary morph file " + f.pmdfile);
    if (r == readChanged) return pmdfail(f, said, file, "its binary morph file " + f.pmdfile + " changed while I read it");
    if (r == readNoMemory) {
        f = Morphs{};
        said.push_back(nomemory("morphs"));
        return false;
    }
    std::string why;
    if (!parsepmd(f.pmd, why)) return pmdfail(f, said, file, "its binary morph file " + f.pmdfile + " is damaged: " + why);

    std::vector<char> taken(f.pmd.targets.size(), 0);
    for (size_t k = 0; k < f.channels.size(); k++) {
        Channel& c = f.channels[k];
        if (!c.binary) continue;
        std::string_view text = f.view();
        std::string actor = bare(std::string(text.substr(c.actorat, c.actorlen))),
                    name(text.substr(c.nameat, c.namelen)), uuid(text.substr(c.uuidat, c.uuidlen));
        // note: an identifier pairs one to one, whatever the names say (a
        // morph set's channels may share one internal name); a name pairs
        // only where one side has no identifier
        for (size_t t = 0; t < taken.size() && c.target < 0 && !uuid.empty(); t++)
            if (!taken[t] && f.pmd.targets[t].id == uuid) c.target = int32_t(t), taken[t] = 1;
        for (size_t t = 0; t < taken.size() && c.target < 0; t++) {
            const PmdTarget& x = f.pmd.targets[t];
            if (!taken[t] && bare(x.actor) == actor && x.name == name && (uuid.empty() || x.id.empty()))
                c.target = int32_t(t), taken[t] = 1;
        }
        // note: a channel that is no head morph and has no target (a full-body
        // morph master, "numbDeltas 0") has nothing in the file to lose
        if (c.target < 0 && !(c.head && (c.numbdeltas < 0 || c.numbdeltas == HEADSIZE))) continue;
        if (c.target < 0)
            return pmdfail(f, said, file,
                           "its binary morph file " + f.pmdfile + " holds no target for the channel " +
                               morphname(f, int32_t(k)));
        uint32_t numb = f.pmd.targets[size_t(c.target)].numb;
        if (c.numbdeltas < 0) c.numbdeltas = numb;
        if (c.numbdeltas != numb)
            return pmdfail(f, said, file,
                           "its binary morph file " + f.pmdfile + " gives the channel " + morphname(f, int32_t(k)) +
                               " " + std::to_string(numb) + " vertexes, but numbDeltas says " +
                               std::to_string(c.numbdeltas));
    }
    targetchannels(f, taken);
    f.deltas.reserve(f.deltas.size() + f.pmd.deltas.size());
    for (size_t k = 0; k < f.channels.size(); k++)
        if (f.channels[k].target >= 0) binarydeltas(f, int32_t(k));
    return true;
}

// A binary morph file read alone: a channel per target.
bool readpmd(Morphs& f, const char* file, std::string& data, Failures& said) {
    f.pmdonly = true;
    f.pmdfile = file;
    f.pmd.bytes.swap(data);
    std::string why;
    if (!parsepmd(f.pmd, why)) return pmdfail(f, said, file, "this binary morph file is damaged: " + why);
    targetchannels(f, std::vector<char>(f.pmd.targets.size(), 0));
    f.deltas.reserve(f.pmd.deltas.size());
    for (size_t k = 0; k < f.channels.size(); k++) binarydeltas(f, int32_t(k));
    return true;
}

}  // namespace

// Whether text starts as a Poser file does: "{", after a byte order mark
// and blanks.
static bool posertext(const unsigned char* b, size_t n) {
    size_t i = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) i++;
    return i < n && b[i] == '{';
}

bool isposerfile(const char* file) {
    FILE* fp = plat::Fopen(file, "rb");
    if (!fp) return false;
    // note: a compressed file is told by its text's first bytes, which a
    // stream's first few kilobytes hold
    unsigned char b[1 << 14];
    size_t n = fread(b, 1, sizeof b, fp);
    fclose(fp);
    std::string_view bytes(reinterpret_cast<const char*>(b), n);
    if (ispmd(bytes)) return true;
    if (!isgzip(bytes)) return posertext(b, std::min<size_t>(n, 512));
    unsigned char t[512];
    size_t k = gunzipfirst(b, n, t, sizeof t);
    // a stream that unpacks to nothing is the morph reader's to call damaged
    return k == 0 || posertext(t, k);
}

MappedFile& MappedFile::operator=(MappedFile&& o) noexcept {
    if (this != &o) {
        release();
        data = o.data, size = o.size;
        name = std::move(o.name);
        o.data = nullptr, o.size = 0;
    }
    return *this;
}

void MappedFile::release() {
    if (data) plat::Unmap(data, size);
    data = nullptr, size = 0;
    name.clear();
}

// Unpacks the compressed bytes data of file into f.text; 0 after the failure.
static int unpack(Morphs& f, std::string_view data, const char* file, Failures& said) {
    f.compressed = true;
    switch (gunzip(data, f.text, f.gz, GZIPLIMIT)) {
    case gzOK: return 1;
    case gzDamaged: said.push_back(filefailure(file, "this compressed file is damaged")); return 0;
    case gzTooLarge: said.push_back(filefailure(file, "this compressed file is too large for me")); return 0;
    case gzNoMemory: return outofmemory(f, said);
    }
    return 0;
}

// note: in place, a plain text is loaded as the text and a compressed one
// unpacked from memory that goes again once unpacked; any other file, or
// one that cannot be loaded, is read as readmorphs reads it
static int readmorphs(Morphs& f, const char* file, Failures& said, bool inplace) {
    f = Morphs{};
    try {
        MappedFile map;
        int got = inplace ? plat::LoadFile(file, &map.data, &map.size) : plat::fileNone;
        if (got == plat::fileCutShort) {
            said.push_back(filefailure(file, CHANGED));
            return 0;
        }
        if (got == plat::fileRead) {
            std::string_view bytes(static_cast<const char*>(map.data), map.size);
            if (isgzip(bytes)) {
                // note: the packed bytes' memory goes once unpacked; they are
                // only wanted again to write the same text back, and then
                // come again from the file
                f.packedcrc = crc32of(bytes);
                if (!unpack(f, bytes, file, said)) return 0;
                map.release();
                f.packedfile = file;
                f.packedsize = bytes.size();
                return parsemorphs(f, said, file) && attachpmd(f, file, said);
            }
            if (!ispmd(bytes)) {
                map.name = file;
                f.mapped = std::move(map);
                size_t before = said.size();
                int r = parsemorphs(f, said, file) && attachpmd(f, file, said);
                // note: a cut under the text reads as zeros, and what the
                // parser made of them is not the file's fault
                if (f.mapped.changed()) {
                    said.resize(before);
                    said.push_back(filefailure(file, CHANGED));
                    f = Morphs{};
                    return 0;
                }
                return r;
            }
            std::string data(bytes);
            map.release();
            return readpmd(f, file, data, said);
        }
        std::string data;
        if (!slurp(file, data, said)) return 0;
        if (ispmd(data)) return readpmd(f, file, data, said);
        if (!isgzip(data)) {
            f.text.swap(data);
            return parsemorphs(f, said, file) && attachpmd(f, file, said);
        }
        if (!unpack(f, data, file, said)) return 0;
        f.packed.swap(data);
        return parsemorphs(f, said, file) && attachpmd(f, file, said);
    } catch (const std::bad_alloc&) {
        return outofmemory(f, said);
    }
}

int packedbytes(const Morphs& f, std::string& out, Failures& said) {
    if (f.packedfile.empty()) {
        out = f.packed;
        return 1;
    }
    out.clear();
    const char* file = f.packedfile.c_str();
    if (!slurp(file, out, said)) return 0;
    if (out.size() != f.packedsize || crc32of(out) != f.packedcrc) {
        out = std::string();
        said.push_back(filefailure(file, CHANGED));
        return 0;
    }
    return 1;
}

int readmorphs(Morphs& f, const char* file, Failures& said) { return readmorphs(f, file, said, false); }

int readmorphsinplace(Morphs& f, const char* file, Failures& said) { return readmorphs(f, file, said, true); }
