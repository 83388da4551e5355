// The bytes a result is written as: plain, or compressed again when it was
// read compressed or its name asks for it.
#include "morphs/packing.h"

#include <algorithm>
#include <new>
#include <string>

#include "mesh/failure.h"
#include "mesh/names.h"
#include "morphs/gzip.h"
#include "platform/files/files.h"

int putpacked(const Morphs& f, FILE* fp, Failures& said) {
    if (f.packedfile.empty()) return fwrite(f.packed.data(), 1, f.packed.size(), fp) == f.packed.size();
    // note: the packed bytes went once unpacked, and come again from the
    // file, which may have changed or been cut since; read, they are
    // checked as they go out
    FILE* in = plat::FopenRegular(f.packedfile.c_str());
    bool same = in != nullptr, put = true;
    size_t had = 0;
    uint32_t crc = 0;
    std::string buf(size_t(1) << 18, '\0');
    for (size_t n; same && put && (n = fread(buf.data(), 1, buf.size(), in)) > 0;) {
        had += n;
        same = had <= f.packedsize;
        crc = crc32of(std::string_view(buf.data(), n), crc);
        put = fwrite(buf.data(), 1, n, fp) == n;
    }
    same = same && !ferror(in) && had == f.packedsize && crc == f.packedcrc;
    if (in) fclose(in);
    if (!put) return 0;
    if (same) return 1;
    said.push_back(filefailure(f.packedfile.c_str(), CHANGED));
    return -1;
}

// 1 when name ends in a compressed kind's ending (character .crz, pose .p2z,
// scene .pzz, face .fcz), 0 in a plain one's (.cr2, .pz2, .pz3, .fc2), -1
// otherwise.
static int compressedname(const std::string& name) {
    for (const char* z : {".crz", ".p2z", ".pzz", ".fcz"})
        if (endsnocase(name, z)) return 1;
    for (const char* t : {".cr2", ".pz2", ".pz3", ".fc2"})
        if (endsnocase(name, t)) return 0;
    return -1;
}

// The name a gzip header keeps for the output name: its own file name, with
// a compressed ending turned into the plain one (what gunzip -N restores).
static std::string storedname(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    std::string s = slash == std::string::npos ? name : name.substr(slash + 1);
    static const char* const endings[][2] = {
        {".crz", ".cr2"}, {".p2z", ".pz2"}, {".pzz", ".pz3"}, {".fcz", ".fc2"}, {".obz", ".obj"}};
    for (const auto& e : endings)
        if (endsnocase(s, e[0])) return s.substr(0, s.size() - 4) + e[1];
    return s;
}

int packmorphsfor(const Morphs& f, const MorphCounts& c, const char* name, std::string& text, Failures& said) {
    GzipHeader h;
    if (!packsfor(f, name, h)) return 1;  // written plain: the text itself
    if (f.compressed && c.same) return packmorphs(f, c, text, said);
    try {
        std::string out;
        if (gzip(text, h, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    said.push_back(nomemory("morphs"));
    return 0;
}

bool packsfor(const Morphs& f, const char* name, GzipHeader& h) {
    int z = compressedname(name);
    // note: a header naming the file read would have gunzip -N restore the
    // converted text under the old name
    if (f.compressed ? z == 0 : z != 1) return false;
    h = f.compressed ? f.gz : GzipHeader{};
    if (f.compressed && f.gz.hasname) h.name = storedname(name);
    return true;
}

int packmorphs(const Morphs& f, const MorphCounts& c, std::string& text, Failures& said) {
    if (!f.compressed) return 1;
    try {
        // note: the same text keeps the file's own compressed bytes, which
        // another compressor (or another level) made
        std::string out;
        if (c.same && !packedbytes(f, out, said)) return 0;
        if (c.same || gzip(text, f.gz, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    said.push_back(nomemory("morphs"));
    return 0;
}
