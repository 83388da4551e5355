// Splitting an OBJ file into lines and tokens, for both reading passes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// The keyword of a line that begins "v ", "vt ", "vn " or "f " and a byte
// that is not a separator, the commonest lines, with *args at that byte;
// kwOther for every other line, which then takes the general way. Reads
// only bytes of the line and the one after it, as BlockFile::lines allows.
inline Keyword commonline(const char* l, const char** args) {
    auto tok = [](char c) { return !issep(static_cast<unsigned char>(c)); };
    if (l[0] == 'f' && l[1] == ' ' && tok(l[2])) {
        *args = l + 2;
        return kwF;
    }
    if (l[0] != 'v') return kwOther;
    if (l[1] == ' ' && tok(l[2])) {
        *args = l + 2;
        return kwV;
    }
    if ((l[1] == 't' || l[1] == 'n') && l[2] == ' ' && tok(l[3])) {
        *args = l + 3;
        return l[1] == 't' ? kwVT : kwVN;
    }
    return kwOther;
}

// A line ends at LF or CR; cr says whether [p, e) may hold a CR at all.
// Returns the line end, or null when there is none before e.
inline const char* lineend(const char* p, const char* e, bool cr) {
    const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(e - p)));
    if (cr) {
        const char* c = static_cast<const char*>(memchr(p, '\r', size_t((nl ? nl : e) - p)));
        if (c) nl = c;
    }
    return nl;
}
