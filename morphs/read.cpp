// Reading a morph file whole: plain text, or a gzip stream of it.
#include <algorithm>
#include <cstdio>
#include <new>

#include "mesh/wholefile.h"
#include "morphs/gzip.h"
#include "morphs/morphs.h"
#include "platform/files/files.h"
#include "platform/platform.h"

static int nomemory(Morphs& f) {
    f = Morphs{};
    plat::Warn(nullptr, "I can't get enough memory", "morphs");
    return 0;
}

// The file's bytes into data; 0, after the box, when it cannot be opened or
// read.
static int slurp(const char* file, std::string& data) {
    ReadResult r = readwhole(file, data);
    if (r == readNotOpened) plat::Warn(nullptr, file, "I can't open this file");
    if (r == readFailed) plat::Warn(nullptr, file, "I can't read this file");
    return r == readDone;
}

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
    if (n < 2 || b[0] != 0x1f || b[1] != 0x8b) return posertext(b, std::min<size_t>(n, 512));
    unsigned char t[512];
    size_t k = gunzipfirst(b, n, t, sizeof t);
    // a stream that unpacks to nothing is the morph reader's to call damaged
    return k == 0 || posertext(t, k);
}

int readmorphs(Morphs& f, const char* file) {
    f = Morphs{};
    try {
        std::string data;
        if (!slurp(file, data)) return 0;
        if (!isgzip(data)) {
            f.text.swap(data);
            return parsemorphs(f);
        }
        f.compressed = true;
        switch (gunzip(data, f.text, f.gz, GZIPLIMIT)) {
        case gzOK: break;
        case gzDamaged: plat::Warn(nullptr, file, "this compressed file is damaged"); return 0;
        case gzTooLarge: plat::Warn(nullptr, file, "this compressed file is too large for me"); return 0;
        case gzNoMemory: return nomemory(f);
        }
        f.packed.swap(data);
        return parsemorphs(f);
    } catch (const std::bad_alloc&) {
        return nomemory(f);
    }
}
