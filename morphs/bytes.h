// The bytes of a line as bit masks, a bit a byte, so that its words and
// their forms are found by bit operations instead of a branch per byte.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>

// The 64 bytes at u (all readable) as bit masks, a bit a byte: blanks (as
// Poser's files have them: any byte up to a space but a line end), line
// ends, digits, points and signs.
struct Classes {
    uint64_t blank = 0, end = 0, digit = 0, point = 0, sign = 0;
};
inline Classes classes(const unsigned char* u) {
    Classes c;
    const __m128i space = _mm_set1_epi8(32), zero = _mm_set1_epi8('0'), nine = _mm_set1_epi8(9);
    for (int k = 0; k < 4; k++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * k));
        __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, space), x);
        __m128i end = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
        __m128i d = _mm_sub_epi8(x, zero);
        __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, nine), d);
        __m128i point = _mm_cmpeq_epi8(x, _mm_set1_epi8('.'));
        __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('+')), _mm_cmpeq_epi8(x, _mm_set1_epi8('-')));
        auto bits = [k](__m128i m) { return uint64_t(unsigned(_mm_movemask_epi8(m))) << (16 * k); };
        c.blank |= bits(_mm_andnot_si128(end, low));
        c.end |= bits(end);
        c.digit |= bits(digit);
        c.point |= bits(point);
        c.sign |= bits(sign);
    }
    return c;
}

// The blanks and line ends alone of the 64 bytes at u, as classes finds
// them: where a line's words lie, found for less.
inline void blanksandends(const unsigned char* u, uint64_t& blank, uint64_t& end) {
    const __m128i space = _mm_set1_epi8(32);
    blank = end = 0;
    for (int k = 0; k < 4; k++) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 16 * k));
        __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(x, space), x);
        __m128i e = _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
        blank |= uint64_t(unsigned(_mm_movemask_epi8(_mm_andnot_si128(e, low)))) << (16 * k);
        end |= uint64_t(unsigned(_mm_movemask_epi8(e))) << (16 * k);
    }
}

// The bits of [b, b + n), n at least 1 and b + n below 64.
inline uint64_t span(int b, int n) { return ((uint64_t(2) << (b + n - 1)) - 1) & ~((uint64_t(1) << b) - 1); }

#endif
