// Splitting an OBJ file into lines, statements and tokens, for both
// reading passes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Space, tab and every control byte separate tokens (line ends too: a line
// reaches its tokenizer without them).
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

// The statement of the line [l, e): its keyword in *kw (kwOther for one not
// known or without arguments); returns where its arguments start, or null
// for a blank line, which is not counted. The commonest lines, "v ", "vt ",
// "vn " or "f " and a byte that is not a separator, are known by their
// first bytes, which are bytes of the line or the one after it.
inline const char* statement(const char* l, const char* e, Keyword* kw) {
    auto tok = [](char c) { return !issep(static_cast<unsigned char>(c)); };
    if (l[0] == 'f' && l[1] == ' ' && tok(l[2])) {
        *kw = kwF;
        return l + 2;
    }
    if (l[0] == 'v') {
        if (l[1] == ' ' && tok(l[2])) {
            *kw = kwV;
            return l + 2;
        }
        if ((l[1] == 't' || l[1] == 'n') && l[2] == ' ' && tok(l[3])) {
            *kw = l[1] == 't' ? kwVT : kwVN;
            return l + 3;
        }
    }
    const char* k = skipsep(l, e);
    if (k == e) return nullptr;
    const char* ke = skiptoken(k, e);
    const char* args = skipsep(ke, e);
    *kw = args == e ? kwOther : keyword(k, ke);
    return args;
}

// The number of tokens in [p, e), p being at one: the starts of tokens,
// counted eight bytes at a time and without a branch per byte, for token
// boundaries come too often to predict.
inline long long tokens(const char* p, const char* e) {
    long long m = 0;
    size_t n = size_t(e - p);
    uint64_t carry = 0;  // 0x80 when the byte before the next eight is a token byte
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, hi = 0x8080808080808080ULL;
        for (; n >= 8; n -= 8, p += 8) {
            uint64_t x;
            memcpy(&x, p, 8);
            // bit 7 of each byte set when the byte is above 32 (a token byte)
            uint64_t tok = ((((x & low7) + 0x5F5F5F5F5F5F5F5FULL) | x) & hi);
            uint64_t before = (tok << 8) | carry;
            // note: the starts are bits 7 of bytes; one multiply adds them up
            // without std::popcount, a library call where POPCNT is not allowed
            m += (((tok & ~before) >> 7) * 0x0101010101010101ULL) >> 56;
            carry = (tok >> 56) & 0x80;
        }
    }
    unsigned prev = carry ? 0 : 1;  // 1: the byte before was a separator
    for (; n > 0; --n, ++p) {
        unsigned cur = issep(static_cast<unsigned char>(*p));
        m += prev & (cur ^ 1);
        prev = cur;
    }
    return m;
}

// The 64 bytes at p as bit masks, a bit a byte (bit i for p[i]): the
// separators, and the line ends (LF and CR).
struct ByteMasks {
    uint64_t sep, end;
};
inline ByteMasks bytemasks(const char* p) {
    ByteMasks m{0, 0};
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi8(32), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (int k = 0; k < 4; k++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        __m128i sep = _mm_cmpeq_epi8(_mm_min_epu8(x, space), x);
        __m128i end = _mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr));
        m.sep |= uint64_t(unsigned(_mm_movemask_epi8(sep))) << (16 * k);
        m.end |= uint64_t(unsigned(_mm_movemask_epi8(end))) << (16 * k);
    }
#else
    for (int i = 0; i < 64; i++) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        m.sep |= uint64_t(issep(c)) << i;
        m.end |= uint64_t(c == '\n' || c == '\r') << i;
    }
#endif
    return m;
}

// The line ends among the 64 bytes at p, a bit a byte.
inline uint64_t endmask(const char* p) {
#ifdef __SSE2__
    uint64_t m = 0;
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (int k = 0; k < 4; k++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        __m128i end = _mm_or_si128(_mm_cmpeq_epi8(x, lf), _mm_cmpeq_epi8(x, cr));
        m |= uint64_t(unsigned(_mm_movemask_epi8(end))) << (16 * k);
    }
    return m;
#else
    return bytemasks(p).end;
#endif
}

// Calls line(l, le, offset) for each line of the run [b, e) of whole lines
// (see BlockFile::runs), le at its line end (or e for the file's last line),
// offset its start's file offset, b being at off. The line ends are found
// 64 bytes at a time: a search per line cost a call per line. False when
// line returned false.
template <class F>
bool eachline(const char* b, const char* e, int64_t off, F&& line) {
    const char* l = b;
    for (const char* p = b; p < e; p += 64) {
        size_t n = size_t(e - p);
        uint64_t ends;
        if (n >= 64) {
            ends = endmask(p);
        } else {
            char tail[64] = {};
            memcpy(tail, p, n);
            ends = endmask(tail) & ((uint64_t(1) << n) - 1);
        }
        for (; ends; ends &= ends - 1) {
            const char* le = p + std::countr_zero(ends);
            if (!line(l, le, off + (l - b))) return false;
            l = le + 1;
        }
    }
    return l >= e || line(l, e, off + (l - b));
}

// The set bits of x, without std::popcount (a library call where POPCNT is
// not allowed).
inline int bitcount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

// A line ends at LF or CR; cr says whether [p, e) may hold a CR at all.
// Returns the line end, or null when there is none before e. With CRs both
// bytes are looked for in windows that double, so that neither is looked
// for far past the other: a file of CR line ends has no LF to find.
inline const char* lineend(const char* p, const char* e, bool cr) {
    if (!cr) return static_cast<const char*>(memchr(p, '\n', size_t(e - p)));
    for (size_t w = 256; p < e; w *= 2) {
        size_t k = size_t(e - p) < w ? size_t(e - p) : w;
        const char* nl = static_cast<const char*>(memchr(p, '\n', k));
        const char* c = static_cast<const char*>(memchr(p, '\r', nl ? size_t(nl - p) : k));
        if (c) return c;
        if (nl) return nl;
        p += k;
    }
    return nullptr;
}

// The line ends of one buffer met in order, each of LF and CR looked for
// once past where it was last found: a line costs a search to its own end,
// whichever byte ends it and however far off the other one is.
struct LineEnds {
    size_t lf = 0, cr = 0;  // where each byte is next (at or after the last start), or the end seen

    // The end of the line that starts at p in b[0, n): the offset of its LF
    // or CR, n when there is none; cr as for lineend. p never goes back.
    size_t next(const char* b, size_t p, size_t n, bool crs) {
        size_t e = find(lf, '\n', b, p, n);
        if (crs) {
            size_t c = find(cr, '\r', b, p, e);
            if (c < e) e = c;
        }
        return e;
    }
    // The buffer's bytes moved k places down.
    void shift(size_t k) {
        lf = lf > k ? lf - k : 0;
        cr = cr > k ? cr - k : 0;
    }

private:
    // note: at may lie past n (the other byte's end bounds the search); what
    // lies before it was looked at already
    static size_t find(size_t& at, char c, const char* b, size_t p, size_t n) {
        if (at < p) at = p;
        if (at >= n) return n;
        if (b[at] != c) {
            const void* f = memchr(b + at, c, n - at);
            at = f ? size_t(static_cast<const char*>(f) - b) : n;
        }
        return at;
    }
};
