// gzip streams for the compressed files, and the bytes a result is written
// as: plain, or compressed again when it was read compressed.
#include "morphs/gzip.h"

#include <new>
#include <string>

#include "platform/platform.h"

// 1 when name ends in a compressed kind's ending (character .crz, pose .p2z,
// scene .pzz, face .fcz), 0 in a plain one's (.cr2, .pz2, .pz3, .fc2), -1
// otherwise.
static int compressedname(const std::string& name) {
    if (name.size() < 4) return -1;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    for (const char* z : {".crz", ".p2z", ".pzz", ".fcz"})
        if (ext == z) return 1;
    for (const char* t : {".cr2", ".pz2", ".pz3", ".fc2"})
        if (ext == t) return 0;
    return -1;
}

int packmorphsfor(const Morphs& f, const MorphCounts& c, const char* name, std::string& text) {
    int z = compressedname(name);
    if (z < 0 || bool(z) == f.compressed) return packmorphs(f, c, text);
    if (!z) return 1;  // read compressed, written plain: the text itself
    try {
        std::string out;
        if (gzip(text, GzipHeader{}, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    plat::Warn(nullptr, "I can't get enough memory", "morphs");
    return 0;
}

int packmorphs(const Morphs& f, const MorphCounts& c, std::string& text) {
    if (!f.compressed) return 1;
    try {
        // note: the same text keeps the file's own compressed bytes, which
        // another compressor (or another level) made
        std::string out = c.same ? f.packed : std::string();
        if (c.same || gzip(text, f.gz, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    plat::Warn(nullptr, "I can't get enough memory", "morphs");
    return 0;
}
