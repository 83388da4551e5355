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

// What the line [l, e) says: false for a blank line, which is not counted;
// else its keyword in *kw (kwOther for one not known or without arguments)
// and where its arguments start in *args. The commonest lines, "v ", "vt ",
// "vn " or "f " and a byte that is not a separator, are known by their
// first bytes, which are bytes of the line or the one after it.
inline bool statement(const char* l, const char* e, Keyword* kw, const char** args) {
    auto tok = [](char c) { return !issep(static_cast<unsigned char>(c)); };
    if (l[0] == 'f' && l[1] == ' ' && tok(l[2])) {
        *kw = kwF;
        *args = l + 2;
        return true;
    }
    if (l[0] == 'v') {
        if (l[1] == ' ' && tok(l[2])) {
            *kw = kwV;
            *args = l + 2;
            return true;
        }
        if ((l[1] == 't' || l[1] == 'n') && l[2] == ' ' && tok(l[3])) {
            *kw = l[1] == 't' ? kwVT : kwVN;
            *args = l + 3;
            return true;
        }
    }
    const char* k = skipsep(l, e);
    if (k == e) return false;
    const char* ke = skiptoken(k, e);
    *args = skipsep(ke, e);
    *kw = *args == e ? kwOther : keyword(k, ke);
    return true;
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
