// Splitting an OBJ file into lines and tokens, for both reading passes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mesh/mesh.h"

// Space, tab and every control byte separate tokens.
inline bool issep(unsigned char c) { return c <= 32; }

inline const char* skipsep(const char* p, const char* e) {
    while (p < e && issep(static_cast<unsigned char>(*p))) ++p;
    return p;
}

inline const char* skiptoken(const char* p, const char* e) {
    while (p < e && !issep(static_cast<unsigned char>(*p))) ++p;
    return p;
}

// The statements the reader knows; everything else is passed over.
enum Keyword { kwOther, kwV, kwVT, kwVN, kwF, kwG, kwUsemtl, kwMtllib };

// Matches a keyword without regard to letter case.
inline Keyword keyword(const char* p, const char* e) {
    auto lc = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    switch (e - p) {
        case 1:
            switch (lc(p[0])) {
                case 'v': return kwV;
                case 'f': return kwF;
                case 'g': return kwG;
            }
            return kwOther;
        case 2:
            if (lc(p[0]) != 'v') return kwOther;
            if (lc(p[1]) == 't') return kwVT;
            if (lc(p[1]) == 'n') return kwVN;
            return kwOther;
        case 6: {
            char w[6];
            for (int i = 0; i < 6; i++) w[i] = lc(p[i]);
            if (!memcmp(w, "usemtl", 6)) return kwUsemtl;
            if (!memcmp(w, "mtllib", 6)) return kwMtllib;
            return kwOther;
        }
    }
    return kwOther;
}

// Calls line(b, e) for every line of the open file, whatever its length; a
// line ends at LF or CR, and a last line without either is a line too.
// The byte at e is always readable and is never a digit (the line end, a
// NUL after the block, or a string's terminator), so number scanners may
// stop at the first non-digit without checking for e.
// line returns false to stop. Returns 1 after the last line, 0 when line
// stopped it, -1 when the block could not be had (after the memory warning).
template <class F>
int eachline(FILE* fp, F&& line) {
    size_t bs = OBJBlockSize ? OBJBlockSize : 1;
    char* buf = static_cast<char*>(Farrealloc(nullptr, bs + 1, "file"));
    if (!buf) return -1;
    std::string carry;      // the start of a line that runs over a block
    bool ok = true;
    size_t n;
    while (ok && (n = fread(buf, 1, bs, fp)) > 0) {
        buf[n] = 0;
        const char* p = buf;
        const char* e = buf + n;
        bool cr = memchr(buf, '\r', n) != nullptr;
        while (p < e) {
            const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(e - p)));
            const char* lim = nl ? nl : e;
            if (cr) {
                const char* c = static_cast<const char*>(memchr(p, '\r', size_t(lim - p)));
                if (c) nl = lim = c;
            }
            if (!nl) {  // no line end in this block
                carry.append(p, e);
                break;
            }
            if (carry.empty()) {
                ok = line(p, lim);
            } else {
                carry.append(p, lim);
                ok = line(carry.data(), carry.data() + carry.size());
                carry.clear();
            }
            if (!ok) break;
            p = nl + 1;
        }
    }
    if (ok && !carry.empty()) ok = line(carry.data(), carry.data() + carry.size());
    free(buf);
    return ok ? 1 : 0;
}
