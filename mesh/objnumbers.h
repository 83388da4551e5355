// The numbers of OBJ text: decimals rounded once to a float, and whole
// numbers as strtol reads them. Each helper takes the text [p, e), stores
// what it read through its last argument and returns the pointer past it.
//
// The helpers read a few bytes past a number without checking e: the bytes
// from any p up to e + 8 must be readable, and the byte at e must not be a
// digit (BlockFile::lines gives every line so).
#pragma once

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

// Up to eight digits at once, without a branch per digit: digit counts
// vary too much from number to number to predict. Little-endian only.
//
// The count of digits that the eight bytes x (in memory order) begin with.
inline int leadingdigits(uint64_t x) {
    uint64_t other = ((x + 0x4646464646464646ULL) | (x - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
    return other ? std::countr_zero(other) >> 3 : 8;
}
// The value of the first n (1 to 8) digits of x.
inline uint64_t digitsvalue(uint64_t x, int n) {
    uint64_t d = (x & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - n));
    d = (d * 2561) >> 8;
    d = ((d & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return ((d & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

// The digits at p appended to *mant (which wraps on long runs).
inline const char* digits(const char* p, uint64_t* mant) {
    static const uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    uint64_t m = *mant;
    if constexpr (std::endian::native == std::endian::little) {
        for (;;) {
            uint64_t x;
            memcpy(&x, p, 8);
            int n = leadingdigits(x);
            // note: a one-digit whole part is the common case, and cheaper alone
            if (n == 1) m = m * 10 + (x & 15);
            else if (n) m = m * scale[n] + digitsvalue(x, n);
            p += n;
            if (n < 8) break;
        }
    } else {
        for (; unsigned(*p - '0') < 10; ++p) m = m * 10 + unsigned(*p - '0');
    }
    *mant = m;
    return p;
}

// number() for what its quick way leaves: more than 15 digits, an
// exponent, a value halfway between two floats; p is after the sign.
inline const char* slownumber(const char* p, const char* e, bool neg, double* v) {
    float f = 0;
    auto r = std::from_chars(p, e, f, std::chars_format::general);
    double d = f;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves f alone: tell overflow from underflow by the
        // decimal exponent of the first significant digit.
        long long mag = 0;
        bool seen = false, frac = false;
        const char* t = p;
        for (; t < e && ((*t >= '0' && *t <= '9') || *t == '.'); ++t) {
            if (*t == '.') { frac = true; continue; }
            if (!seen && *t == '0') { if (frac) mag--; continue; }
            if (!seen) { seen = true; if (frac) mag--; }
            else if (!frac) mag++;
        }
        long long ex = 0;
        if (t < e && (*t == 'e' || *t == 'E')) {
            const char* s = t + 1;
            bool eneg = s < e && *s == '-';
            if (s < e && (*s == '+' || *s == '-')) ++s;
            for (; s < e && *s >= '0' && *s <= '9'; ++s) ex = ex < 100000000 ? ex * 10 + (*s - '0') : ex;
            if (eneg) ex = -ex;
        }
        d = mag + ex > 0 ? HUGE_VAL : 0.0;
    }
    *v = neg ? -d : d;
    return r.ptr;
}

// The decimal number at p, rounded once to the nearest float (as strtof
// rounds it) and stored as a double, for decimal text only and whatever the
// locale: "inf", "nan", hex and text that does not begin with a number give
// 0 and p itself; a value that rounds beyond the largest float gives an
// infinity, one that rounds below the smallest a zero.
// note: inlined, for the calls cost more than the common number itself
__attribute__((always_inline)) inline const char* number(const char* p, const char* e, double* v) {
    const char* start = p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    bool digit = p < e && *p >= '0' && *p <= '9';
    bool point = p + 1 < e && *p == '.' && p[1] >= '0' && p[1] <= '9';
    if (!digit && !point) {
        *v = 0;
        return start;
    }

    // Most coordinates have at most 15 digits and no exponent: then the
    // digits and the power of ten are both exact doubles and one division
    // rounds correctly, as from_chars would. mant may wrap on long numbers,
    // which then go the slow way.
    static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t mant = 0;
    const char* q = digits(p, &mant);
    int count = int(q - p), fraction = 0;
    if (q < e && *q == '.') {
        const char* f = q + 1;
        q = digits(f, &mant);
        fraction = int(q - f);
        count += fraction;
    }
    if (count <= 15 && !(q < e && (*q == 'e' || *q == 'E'))) {
        // note: digits below 2^24 and a power of ten up to 1e10 are exact
        // floats, and one float division rounds their quotient once, as
        // strtof does: the common coordinate needs no double at all
        if (mant < (uint64_t(1) << 24) && fraction <= 10) {
            static const float pow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
            float f = float(mant) / pow10f[fraction];
            *v = neg ? -double(f) : double(f);
            return q;
        }
        double d = double(mant) / pow10[fraction];
        // note: rounding that double to a float again goes wrong only when
        // it lies exactly halfway between two floats (all of these are
        // normal floats: the 29 bits a float drops are then 1 and 28 zeros);
        // such rare values take the slow path
        if ((std::bit_cast<uint64_t>(d) & 0x1FFFFFFF) != 0x10000000) {
            d = double(float(d));
            *v = neg ? -d : d;
            return q;
        }
    }
    return slownumber(p, e, neg, v);
}

// The whole number at p, as strtol reads it: saturating, 0 when the text
// does not begin with one.
inline const char* integer(const char* p, const char* e, long long* v) {
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    long long n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // note: numbers of up to seven digits at once; longer ones below
        uint64_t x;
        memcpy(&x, p, 8);
        int k = leadingdigits(x);
        if (k < 8) {
            if (k) n = static_cast<long long>(digitsvalue(x, k));
            *v = neg ? -n : n;
            return p + k;
        }
    }
    // note: 18 digits cannot overflow; only longer numbers need the checks
    for (int k = 0; k < 18 && unsigned(*p - '0') < 10; ++p, ++k) n = n * 10 + (*p - '0');
    if (neg) n = -n;
    for (; p < e && unsigned(*p - '0') < 10; ++p) {
        int dgt = *p - '0';
        if (neg) n = n < (LLONG_MIN + dgt) / 10 ? LLONG_MIN : n * 10 - dgt;
        else n = n > (LLONG_MAX - dgt) / 10 ? LLONG_MAX : n * 10 + dgt;
    }
    *v = n;
    return p;
}
