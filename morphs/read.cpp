// Reading a morph file whole: plain text, or a gzip stream of it.
#include <cstdio>
#include <new>

#include "mesh/wholefile.h"
#include "morphs/gzip.h"
#include "morphs/morphs.h"
#include "platform/files/files.h"
#include "platform/platform.h"

// note: a gzip stream can unpack to far more than its size; beyond this the
// file is refused rather than let to fill the memory.
static const size_t textlimit = size_t(1) << 30;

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

bool isposerfile(const char* file) {
    FILE* fp = plat::Fopen(file, "rb");
    if (!fp) return false;
    unsigned char b[512];
    size_t n = fread(b, 1, sizeof b, fp);
    fclose(fp);
    if (n >= 2 && b[0] == 0x1f && b[1] == 0x8b) return true;
    size_t i = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
    while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\r' || b[i] == '\n')) i++;
    return i < n && b[i] == '{';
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
        switch (gunzip(data, f.text, f.gz, textlimit)) {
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
