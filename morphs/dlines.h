// The d line, "d INDEX X Y Z", the line a Poser morph's deltas are written
// in: its grammar, stated once (plainline, on the words integer and decimal
// check), the quicker readers of the same grammar that the parser tries
// first (fastline and quickline, which its tests hold to plainline), and the
// reader of its values.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "mesh/objnumbers.h"
#include "morphs/bytes.h"

namespace dline {

using sv = std::string_view;

// note: Poser splits its files into words at any white space, and a brace is
// a word of its own; braces inside longer words are not braces.
inline bool blank(unsigned char c) { return c <= 32 && c != '\n' && c != '\r'; }

// Far beyond any vertex count: longer numbers stop growing here.
inline constexpr long long huge = 1000000000000000LL;

// An optional sign and digits.
inline bool integer(sv t, long long& v) {
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    long long x = 0;
    for (; i < t.size(); i++) {
        if (t[i] < '0' || t[i] > '9') return false;
        x = x < huge ? x * 10 + (t[i] - '0') : huge;
    }
    v = neg ? -x : x;
    return true;
}

// A decimal number: sign, digits with an optional point (or a point and
// digits), and an optional exponent. No "inf", "nan" or hex.
inline bool decimal(sv t) {
    size_t i = 0, n = t.size();
    auto digits = [&] {
        size_t s = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') i++;
        return i - s;
    };
    if (i < n && (t[i] == '+' || t[i] == '-')) i++;
    size_t whole = digits(), fraction = 0;
    if (i < n && t[i] == '.') {
        i++;
        fraction = digits();
    }
    if (whole + fraction == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        i++;
        if (i < n && (t[i] == '+' || t[i] == '-')) i++;
        if (digits() == 0) return false;
    }
    return i == n;
}

// The grammar: whether five words are a d line's, "d", a whole number and
// three decimals; the number's value into v.
inline bool isdline(sv d, sv num, sv x, sv y, sv z, long long& v) {
    return d == "d" && integer(num, v) && decimal(x) && decimal(y) && decimal(z);
}

// Whether the line [p, e) of t is a d line and nothing else: "d", a whole
// number and three decimals. Its words into num and last, its "d" at at.
inline bool plainline(const char* t, size_t p, size_t e, size_t& at, sv& num, sv& last, long long& v) {
    while (p < e && blank(static_cast<unsigned char>(t[p]))) p++;
    if (p + 1 >= e || t[p] != 'd' || !blank(static_cast<unsigned char>(t[p + 1]))) return false;
    at = p++;
    sv w[4];
    for (sv& x : w) {
        while (p < e && blank(static_cast<unsigned char>(t[p]))) p++;
        if (p == e) return false;
        size_t s = p;
        while (p < e && !blank(static_cast<unsigned char>(t[p]))) p++;
        x = sv(t + s, p - s);
    }
    while (p < e && blank(static_cast<unsigned char>(t[p]))) p++;
    num = w[0], last = w[3];
    return p == e && isdline(sv(t + at, 1), w[0], w[1], w[2], w[3], v);
}

// The digits at u[p], u being n bytes long: eight at a time where eight
// bytes are left, for a branch per digit mispredicts at every number's end.
inline size_t digitrun(const unsigned char* u, size_t p, size_t n) {
    size_t s = p;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= n;) {
            uint64_t x;
            memcpy(&x, u + p, 8);
            int k = leadingdigits(x);
            p += size_t(k);
            if (k < 8) return p - s;
        }
    }
    while (p < n && unsigned(u[p] - '0') < 10) p++;
    return p - s;
}

// The line at t[p] when it is a d line and nothing else, read in one pass:
// its end into e, its words as plainline gives them. False for any other
// line, whose end is then still to be found; plainline's answer either way.
inline bool fastline(const char* t, size_t p, size_t n, size_t& e, size_t& at, sv& num, sv& last, long long& v) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(t);
    auto isblank = [&](size_t i) { return i < n && blank(u[i]); };
    auto isend = [&](size_t i) { return i >= n || u[i] == '\n' || u[i] == '\r'; };
    auto sign = [&](size_t i) { return i < n && (u[i] == '+' || u[i] == '-'); };
    while (isblank(p)) p++;
    if (p >= n || u[p] != 'd' || !isblank(p + 1)) return false;
    at = p++;
    while (isblank(p)) p++;
    size_t s = p;
    bool neg = p < n && u[p] == '-';
    p += sign(p);
    size_t k = digitrun(u, p, n);
    if (!k) return false;
    long long x = 0;
    if (k < 8 && p + 8 <= n) {
        uint64_t w;
        memcpy(&w, u + p, 8);
        x = (long long)digitsvalue(w, int(k));
    } else {
        for (size_t i = p; i < p + k; i++) x = x < huge ? x * 10 + (u[i] - '0') : huge;
    }
    p += k;
    if (!isblank(p)) return false;
    num = sv(t + s, p - s);
    v = neg ? -x : x;
    for (int j = 0; j < 3; j++) {
        while (isblank(p)) p++;
        s = p;
        p += sign(p);
        size_t whole = digitrun(u, p, n), fraction = 0;
        p += whole;
        if (p < n && u[p] == '.') {
            p++;
            fraction = digitrun(u, p, n);
            p += fraction;
        }
        if (whole + fraction == 0) return false;
        if (p < n && (u[p] == 'e' || u[p] == 'E')) {
            p++;
            p += sign(p);
            size_t d = digitrun(u, p, n);
            if (!d) return false;
            p += d;
        }
        if (j < 2 ? !isblank(p) : !isblank(p) && !isend(p)) return false;
    }
    last = sv(t + s, p - s);
    while (isblank(p)) p++;
    if (!isend(p)) return false;
    e = std::min(p, n);
    return true;
}

// A d line's three values in one word, as the parser reads them with the
// line, so that telling need not read the text again: the longest fraction
// among them plus one in the top four bits (0: not packed, read the text),
// their signs below, and each value's digits at that fraction, an integer
// under 2^19, from bit 0 up. A value is that integer over a power of ten,
// by one division of exact doubles: the double from_chars reads.
struct Packed {
    uint64_t bits;
    // note: left unset, as the parser fills every one it makes
    Packed() {}
    explicit Packed(uint64_t b) : bits(b) {}
};
inline constexpr int packedwidth = 19;

// The three values of p into c; false, c untouched, when p holds none.
inline bool unpack(Packed p, double* c) {
    static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    unsigned f = unsigned(p.bits >> 60);
    if (!f) return false;
    double s = pow10[f - 1];
    for (int j = 0; j < 3; j++) {
        double x = double((p.bits >> (packedwidth * j)) & ((uint64_t(1) << packedwidth) - 1)) / s;
        c[j] = std::bit_cast<double>(std::bit_cast<uint64_t>(x) | (p.bits >> (57 + j) & 1) << 63);
    }
    return true;
}

#ifndef __SSE2__
inline bool quick(const char*, size_t, size_t, size_t&, size_t&, sv&, sv&, long long&, Packed* = nullptr) {
    return false;
}
#else
// The values of a line quickline took, its words at u[b[k]], l[k] long,
// their points at points[k] (k 1 to 3), packed; Packed(0) where one has
// more than seven digits, or does not fit 19 bits at the longest fraction
// of the three. Eight bytes are read from each value's start.
inline Packed packline(const unsigned char* u, uint64_t sign, const int* b, const int* l, const uint64_t* points) {
    static const uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    int s[3], e[3];
    uint64_t bits = 0;
    bool common = true;
    for (int j = 0; j < 3; j++) {
        s[j] = b[j + 1] + int(sign >> b[j + 1] & 1), e[j] = b[j + 1] + l[j + 1];
        bits |= uint64_t(u[b[j + 1]] == '-') << (57 + j);
        // note: Poser's own form, "0.012345", in every value
        common = common && e[j] - s[j] == 8 && u[s[j]] == '0' && points[j + 1] == uint64_t(2) << s[j];
    }
    if (common) {
        for (int j = 0; j < 3; j++) {
            uint64_t w;
            memcpy(&w, u + s[j] + 2, 8);
            uint64_t m = digitsvalue(w, 6);
            if (m >> packedwidth) return Packed(0);
            bits |= m << (packedwidth * j);
        }
        return Packed(bits | uint64_t(7) << 60);
    }
    int fraction[3], most = 0;
    uint64_t m[3];
    for (int j = 0; j < 3; j++) {
        // its point, or its end
        int whole = std::countr_zero(points[j + 1] | uint64_t(1) << e[j]) - s[j];
        fraction[j] = std::max(e[j] - s[j] - whole - 1, 0);
        int digits = whole + fraction[j];
        if (digits > 7) return Packed(0);
        // The digits closed over the point, "0.012345" into "0012345"
        uint64_t w;
        memcpy(&w, u + s[j], 8);
        uint64_t low = (uint64_t(1) << (8 * whole)) - 1;
        m[j] = digitsvalue((w & low) | (w >> 8 & ~low), digits);
        most = std::max(most, fraction[j]);
    }
    bits |= uint64_t(most + 1) << 60;
    for (int j = 0; j < 3; j++) {
        // note: the same value at a longer fraction, the same quotient
        uint64_t x = m[j] * scale[most - fraction[j]];
        if (x >> packedwidth) return Packed(0);
        bits |= x << (packedwidth * j);
    }
    return Packed(bits);
}

// fastline for a line of d, a whole number and three decimals without
// exponents that ends within 64 bytes, the common d line, read from bit
// masks of its bytes: no branch per byte, no chain of loads. False leaves
// the line to fastline, which also takes the rarer forms. packed, when
// given, gets the line's values (packline).
inline bool quickline(const char* t, size_t p, size_t n, size_t& e, size_t& at, sv& num, sv& last, long long& v,
                      Packed* packed = nullptr) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(t) + p;
    if (n - p < 64) return false;
    Classes c = classes(u);
    if (!c.end) return false;
    uint64_t line = (c.end & -c.end) - 1;
    uint64_t word = ~c.blank & line;
    uint64_t starts = word & ~(word << 1), ends = word & ~(word >> 1);
    if (!starts) return false;
    int d = std::countr_zero(starts);
    // the d alone, then words of digits, points and signs, signs first
    if (u[d] != 'd' || !(ends >> d & 1) || (word & ~(c.digit | c.point | c.sign)) != uint64_t(1) << d ||
        (c.sign & line & ~starts))
        return false;
    int b[4], l[4];
    uint64_t points[4];
    for (int k = 0; k < 4; k++) {
        starts &= starts - 1, ends &= ends - 1;
        if (!starts) return false;
        b[k] = std::countr_zero(starts);
        l[k] = std::countr_zero(ends) - b[k] + 1;
        // note: the word ends before the line end's bit, so never at bit 63
        uint64_t in = span(b[k], l[k]);
        points[k] = in & c.point;
        if (!(in & c.digit) || (k == 0 ? points[k] : points[k] & (points[k] - 1))) return false;
    }
    if (starts & (starts - 1)) return false;
    at = p + size_t(d);
    num = sv(t + p + b[0], size_t(l[0]));
    last = sv(t + p + b[3], size_t(l[3]));
    bool neg = u[b[0]] == '-';
    int s = b[0] + (neg || u[b[0]] == '+'), k = b[0] + l[0] - s;
    long long x = 0;
    if (k < 8 && size_t(s) + 8 <= n - p) {
        uint64_t w;
        memcpy(&w, u + s, 8);
        x = (long long)digitsvalue(w, k);
    } else {
        for (int i = s; i < s + k; i++) x = x < huge ? x * 10 + (u[i] - '0') : huge;
    }
    v = neg ? -x : x;
    e = p + size_t(std::countr_zero(c.end));
    // note: eight bytes are read from each value, so not in the text's last bytes
    if (packed) *packed = n - p >= 72 ? packline(u, c.sign, b, l, points) : Packed(0);
    return true;
}
inline bool quick(const char* t, size_t p, size_t n, size_t& e, size_t& at, sv& num, sv& last, long long& v,
                  Packed* packed = nullptr) {
    return quickline(t, p, n, e, at, num, last, v, packed);
}
#endif

// Where the words of a d line lie: the vertex number [num, numend), the
// last value ending at end.
struct Words {
    size_t num, numend, end;
};

#ifdef __SSE2__
// The starts and ends of the words of the line at u (64 bytes readable) as
// bit masks, its bytes' classes into c; false where the line does not end
// within them.
inline bool wordbits(const unsigned char* u, uint64_t& starts, uint64_t& ends, Classes& c) {
    c = classes(u);
    if (!c.end) return false;
    uint64_t word = ~c.blank & ((c.end & -c.end) - 1);
    starts = word & ~(word << 1), ends = word & ~(word >> 1);
    return true;
}
#endif

// The words of the d line whose "d" is at t[at], t being n bytes long, a
// line the parser has checked: its five words are parted by blanks alone.
inline Words wordsat(const char* t, size_t at, size_t n) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(t);
    Words w;
#ifdef __SSE2__
    uint64_t gaps = 0, end = 0;
    if (n - at >= 64) blanksandends(u + at, gaps, end);
    if (end) {
        uint64_t word = ~gaps & ((end & -end) - 1);
        uint64_t starts = word & ~(word << 1), ends = word & ~(word >> 1);
        starts &= starts - 1, ends &= ends - 1;
        w.num = at + size_t(std::countr_zero(starts));
        w.numend = at + size_t(std::countr_zero(ends)) + 1;
        w.end = at + size_t(64 - std::countl_zero(ends));
        return w;
    }
#endif
    size_t p = at + 1;
    auto blanks = [&] {
        while (p < n && blank(u[p])) p++;
    };
    auto word = [&] {
        while (p < n && u[p] > 32) p++;
    };
    blanks();
    w.num = p;
    word();
    w.numend = p;
    for (int k = 0; k < 3; k++) blanks(), word();
    w.end = p;
    return w;
}

// A decimal number at p as from_chars reads it into a double: one of at
// most 15 digits and no exponent by one division of exact doubles, which
// rounds as from_chars does; any other by from_chars. x is left as it was
// where from_chars leaves it. padded: the eight bytes after e can be read,
// and the digits are taken eight at a time.
inline const char* decimalat(const char* p, const char* e, bool padded, double& x) {
    static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    bool neg = q < e && *q == '-';
    q += neg;
    uint64_t m = 0;
    int count = 0, fraction = 0;
    if (padded) {
        // note: a number ends at e at the latest, before a blank or a line end
        const char* r = digits(q, &m);
        count = int(r - q), q = r;
        if (q < e && *q == '.') {
            r = digits(++q, &m);
            fraction = int(r - q), count += fraction, q = r;
        }
    } else {
        for (; q < e && unsigned(*q - '0') < 10 && count < 16; q++, count++) m = m * 10 + unsigned(*q - '0');
        if (q < e && *q == '.') {
            const char* f = ++q;
            for (; q < e && unsigned(*q - '0') < 10 && count < 16; q++, count++) m = m * 10 + unsigned(*q - '0');
            fraction = int(q - f);
        }
    }
    if (count == 0 || count > 15 || (q < e && (unsigned(*q - '0') < 10 || *q == 'e' || *q == 'E')))
        return std::from_chars(p, e, x).ptr;
    // note: the sign set by its bit, for a branch on it mispredicts half the time
    x = std::bit_cast<double>(std::bit_cast<uint64_t>(double(m) / pow10[fraction]) | uint64_t(neg) << 63);
    return q;
}

// The three values of the d line whose "d" is at t[at] (t n bytes long,
// the line checked by the parser) into c, as decimalat reads them.
inline void valuesat(const char* t, size_t at, size_t n, double* c) {
#ifdef __SSE2__
    const unsigned char* u = reinterpret_cast<const unsigned char*>(t) + at;
    uint64_t starts, ends;
    Classes cl;
    if (n - at >= 64 && wordbits(u, starts, ends, cl)) {
        static const uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
        starts &= starts - 1, ends &= ends - 1;
        for (int j = 0; j < 3; j++) {
            starts &= starts - 1, ends &= ends - 1;
            int b = std::countr_zero(starts), e = std::countr_zero(ends) + 1;
            // note: from_chars takes no "+"
            bool neg = u[b] == '-';
            b += neg || u[b] == '+';
            // A sign, at most eight digits, a point and at most eight more
            // digits, read from a word each side of the point without a
            // branch per digit: decimalat's value, by the same one division.
            uint64_t in = span(b, e - b), point = in & cl.point;
            int whole = point ? std::countr_zero(point) - b : e - b, fraction = e - b - whole - (point != 0);
            if (!(in & ~(cl.digit | cl.point)) && whole <= 8 && fraction <= 8 && whole + fraction <= 15 &&
                at + size_t(e) + 8 <= n) {
                uint64_t w = 0, f = 0;
                if (whole) memcpy(&w, u + b, 8), w = digitsvalue(w, whole);
                if (fraction) memcpy(&f, u + b + whole + 1, 8), f = digitsvalue(f, fraction);
                double x = double(w * scale[fraction] + f) / pow10[fraction];
                c[j] = std::bit_cast<double>(std::bit_cast<uint64_t>(x) | uint64_t(neg) << 63);
            } else {
                decimalat(t + at + size_t(b) - neg, t + at + size_t(e), at + size_t(e) + 8 <= n, c[j]);
            }
        }
        return;
    }
#endif
    Words w = wordsat(t, at, n);
    const char* p = t + w.numend;
    const char* e = t + w.end;
    bool padded = w.end + 8 <= n;
    for (int k = 0; k < 3; k++) {
        while (p < e && (*p == '+' || blank(static_cast<unsigned char>(*p)))) p++;
        p = decimalat(p, e, padded, c[k]);
    }
}

}  // namespace dline
