// The OBJ reader: a counting pass that sizes every array once, then the
// reading pass that builds the mesh line by line.
#include <cfloat>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "mesh/mesh.h"
#include "mesh/objlines.h"

size_t OBJBlockSize = size_t(1) << 20;

static const unsigned warn = plat::boxOK | plat::boxExclamation;

static FILE* openfile(const char* file) {
    FILE* fp = fopen(file, "rb");
    if (!fp) plat::MsgBox(nullptr, file, "I can't open this file", warn);
    return fp;
}

// The decimal number at the start of [p, e), as atof reads it but for
// decimal text only and whatever the locale: "inf", "nan", hex and text that
// does not begin with a number give 0; a value too large for a float gives
// an infinity, one too small a zero.
static inline double number(const char* p, const char* e, const char** end) {
    *end = p;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    bool digit = p < e && *p >= '0' && *p <= '9';
    bool point = p + 1 < e && *p == '.' && p[1] >= '0' && p[1] <= '9';
    if (!digit && !point) return 0;

    // Most coordinates have at most 15 digits and no exponent: then the
    // digits and the power of ten are both exact doubles and one division
    // rounds correctly, as from_chars would.
    static const double pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The digit loops stop at the non-digit after the line (see eachline);
    // mant may wrap on long numbers, which then take the slow path.
    const char* q = p;
    uint64_t mant = 0;
    for (; unsigned(*q - '0') < 10; ++q) mant = mant * 10 + unsigned(*q - '0');
    int digits = int(q - p), fraction = 0;
    if (q < e && *q == '.') {
        const char* f = ++q;
        for (; unsigned(*q - '0') < 10; ++q) mant = mant * 10 + unsigned(*q - '0');
        fraction = int(q - f);
        digits += fraction;
    }
    if (digits <= 15 && !(q < e && (*q == 'e' || *q == 'E'))) {
        *end = q;
        double v = double(mant) / pow10[fraction];
        return neg ? -v : v;
    }

    double v = 0;
    auto r = std::from_chars(p, e, v, std::chars_format::general);
    *end = r.ptr;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone: tell overflow from underflow by the
        // decimal exponent of the first significant digit.
        long long mag = 0;
        bool seen = false, frac = false;
        const char* q = p;
        for (; q < e && ((*q >= '0' && *q <= '9') || *q == '.'); ++q) {
            if (*q == '.') { frac = true; continue; }
            if (!seen && *q == '0') { if (frac) mag--; continue; }
            if (!seen) { seen = true; if (frac) mag--; }
            else if (!frac) mag++;
        }
        long long ex = 0;
        if (q < e && (*q == 'e' || *q == 'E')) {
            const char* s = q + 1;
            bool eneg = s < e && *s == '-';
            if (s < e && (*s == '+' || *s == '-')) ++s;
            for (; s < e && *s >= '0' && *s <= '9'; ++s) ex = ex < 100000000 ? ex * 10 + (*s - '0') : ex;
            if (eneg) ex = -ex;
        }
        v = mag + ex > 0 ? HUGE_VAL : 0.0;
    }
    if (v > FLT_MAX) v = HUGE_VAL;
    return neg ? -v : v;
}

// The whole number at the start of [p, e), as strtol reads it: saturating,
// 0 when the text does not begin with one.
static inline long long integer(const char*& pos, const char* e) {
    const char* p = pos;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    long long v = 0;
    // note: 18 digits cannot overflow; only longer numbers need the checks.
    // The loop stops at the non-digit after the line (see eachline).
    for (int n = 0; n < 18 && unsigned(*p - '0') < 10; ++p, ++n) v = v * 10 + (*p - '0');
    if (neg) v = -v;
    for (; p < e && unsigned(*p - '0') < 10; ++p) {
        int dgt = *p - '0';
        if (neg) v = v < (LLONG_MIN + dgt) / 10 ? LLONG_MIN : v * 10 - dgt;
        else v = v > (LLONG_MAX - dgt) / 10 ? LLONG_MAX : v * 10 + dgt;
    }
    pos = p;
    return v;
}

// One corner "v", "v/t", "v//n" or "v/t/n" from the token at p: the
// vertex number from its start, the texture number after its first '/',
// the normal number after the next '/'. Returns the token's end.
static inline const char* corner(const char* p, const char* e, long long c[3]) {
    c[0] = integer(p, e);
    c[1] = c[2] = 0;
    for (int k = 1; k < 3; k++) {
        while (p < e && *p != '/' && !issep(static_cast<unsigned char>(*p))) ++p;
        if (p == e || *p != '/') break;
        ++p;
        c[k] = integer(p, e);
    }
    return skiptoken(p, e);
}

// The number of tokens in [p, e), p being at one: the starts of tokens,
// counted eight bytes at a time and without a branch per byte, for token
// boundaries come too often to predict.
static inline long long tokens(const char* p, const char* e) {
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
            m += std::popcount(tok & ~before);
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

static void add(int32_t& c, long long n) { c = n > INT32_MAX - c ? INT32_MAX : static_cast<int32_t>(c + n); }

int countOBJ(const char* file, int32_t& NF, int32_t& NQ, int32_t& NP, int32_t& NT, int32_t& ND,
             int32_t& NG, int32_t& NMAT) {
    FILE* fp = openfile(file);
    if (!fp) return 0;
    int r = eachline(fp, [&](const char* b, const char* e) {
        const char* k = skipsep(b, e);
        const char* ke = skiptoken(k, e);
        const char* a = skipsep(ke, e);
        if (a == e) return true;  // blank, or a keyword alone
        switch (keyword(k, ke)) {
            case kwV: add(NP, 1); break;
            case kwVT: add(NT, 1); break;
            case kwVN: add(ND, 1); break;
            case kwG: add(NG, 1); break;
            case kwUsemtl: add(NMAT, 1); break;
            case kwF: {
                long long m = tokens(a, e);
                add(NF, 1);
                add(NQ, m);
                break;
            }
            default: break;
        }
        return true;
    });
    fclose(fp);
    return r < 0 ? 0 : 1;
}

namespace {

// The state of one reading pass over one file.
struct Reader {
    mesh& m;
    long long lineno = 0;
    const char* bad = nullptr;  // reason of the bad line, when there is one
    std::string shown;          // the bad line, as its box shows it
    std::string name;

    explicit Reader(mesh& m_) : m(m_) {}

    bool fail(const char* why, const char* b, const char* e) {
        bad = why;
        size_t n = size_t(e - b) < 1023 ? size_t(e - b) : 1023;
        shown.assign(b, n);
        for (char& c : shown)
            if (issep(static_cast<unsigned char>(c))) c = ' ';
        return false;
    }

    // Reads up to 'want' numbers from the arguments at a; false when fewer.
    static int numbers(const char* a, const char* e, double* v, int want) {
        int k = 0;
        for (; a < e && k < want; a = skipsep(a, e), k++) {
            v[k] = number(a, e, &a);
            a = skiptoken(a, e);
        }
        return k;
    }

    // The name of a "g", "usemtl" or "mtllib" line: from its first argument
    // to the last byte that is not a space, every separator a space.
    const char* nameat(const char* a, const char* nameend) {
        name.assign(a, nameend);
        for (char& c : name)
            if (issep(static_cast<unsigned char>(c))) c = ' ';
        return name.c_str();
    }

    // Index of the group or material named s, or -1.
    template <class R>
    static int findname(const R* a, int n, const char* s) {
        for (int i = 0; i < n; i++)
            if (!strcmp(nameof(a[i].name), s)) return i;
        return -1;
    }

    // Corners of the face line being read.
    long long (*corners)[3] = nullptr;
    long long ncorners = 0;

    ~Reader() { free(corners); }

    bool face(const char* b, const char* a, const char* e) {
        // Parse the corners first, so that each token is scanned once.
        long long M = 0;
        for (; a < e; a = skipsep(a, e), M++) {
            if (M == 32767) return fail("too many corners", b, e);
            if (M == ncorners) {
                long long grown = ncorners ? ncorners * 2 : 64;
                void* c = Farrealloc(corners, size_t(grown) * sizeof *corners, "q");
                if (!c) return true;  // no memory: the line is passed over, like a face that can't be added
                corners = static_cast<long long(*)[3]>(c);
                ncorners = grown;
            }
            a = corner(a, e, corners[M]);
        }
        Face* f = m.addface(static_cast<int>(M));
        if (!f) return true;  // no memory: the line is passed over
        for (long long i = 0; i < M; i++) {
            long long v = corners[i][0], t = corners[i][1], n = corners[i][2];
            if (v < 0) v = m.np + 1 + v;
            if (v < 1 || v > m.np) return fail("no such vertex", b, e);
            if (t < 0) t = m.nt + 1 + t;
            if (t < 0 || t > m.nt) t = 1;
            if (n < 0) n = m.nd + 1 + n;
            if (n < 0 || n > m.nd) return fail("no such normal", b, e);
            fcinfo& c = f->q[i];
            c.p = &m.point[v - 1];
            // note: texture 1 before any "vt" line points at the first one to
            // come; without one in the file there is none to point at.
            c.t = t && t <= m.nt_ ? &m.t[t - 1] : nullptr;
            c.d = n ? &m.d[n - 1] : nullptr;
        }
        return true;
    }

    bool line(const char* b, const char* e) {
        const char* nameend = e;
        while (nameend > b && nameend[-1] == ' ') --nameend;
        while (e > b && issep(static_cast<unsigned char>(e[-1]))) --e;
        const char* k = skipsep(b, e);
        if (k == e) return true;  // blank: not counted
        lineno++;
        const char* ke = skiptoken(k, e);
        const char* a = skipsep(ke, e);
        if (a == e) return true;
        double v[3];
        switch (keyword(k, ke)) {
            case kwV:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                m.addpoint(xyz(v[0], v[1], v[2]));
                return true;
            case kwVN:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                m.addd(xyz(v[0], v[1], v[2]));
                return true;
            case kwVT:
                if (numbers(a, e, v, 2) < 2) return fail("<2 args", b, e);
                m.addt(xy{static_cast<float>(v[0]), static_cast<float>(v[1])});
                return true;
            case kwF:
                return face(b, a, e);
            case kwG: {
                const char* s = nameat(a, nameend);
                int i = findname(m.group, m.ng, s);
                if (i < 0 && m.ng >= 32767) return fail("too many groups", b, e);
                m.currentgroup = static_cast<int16_t>(i >= 0 ? i : m.addgroup(s));
                return true;
            }
            case kwUsemtl: {
                const char* s = nameat(a, nameend);
                int i = findname(m.mat, m.nmat, s);
                if (i < 0 && m.nmat >= 32767) return fail("too many materials", b, e);
                m.currentmat = static_cast<int16_t>(i >= 0 ? i : m.addmat(s));
                return true;
            }
            case kwMtllib:
                if (!m.mtllib) {
                    const char* s = nameat(a, nameend);
                    size_t n = strlen(s);
                    m.mtllib = static_cast<char*>(Farrealloc(nullptr, n + 1, "mtllib"));
                    if (m.mtllib) memcpy(m.mtllib, s, n + 1);
                }
                return true;
            default:
                return true;
        }
    }
};

}  // namespace

int mesh::readOBJ(const char* file, int append) {
    (void)append;  // only ever 0: the mesh is emptied first
    initialize(1);
    int32_t NF = nf, NQ = nq, NP = np, NT = nt, ND = nd, NG = ng, NMAT = nmat;
    int counted;
    {
        TempTitle tt(Wn, "I am counting the vertexes etc in the file");
        counted = countOBJ(file, NF, NQ, NP, NT, ND, NG, NMAT);
    }
    if (!counted) return 0;
    FILE* fp = openfile(file);
    if (!fp) return 0;
    if (!setnf_(NF, 0) || !setnq_(NQ, 0) || !setnp_(NP, 0) || !setnt_(NT, 0) || !setnd_(ND, 0) ||
        !setng_(NG, 0) || !setnmat_(NMAT, 0)) {
        fclose(fp);
        return 0;
    }
    Reader r(*this);
    int done = eachline(fp, [&r](const char* b, const char* e) { return r.line(b, e); });
    fclose(fp);
    if (r.bad) {
        char caption[64];
        snprintf(caption, sizeof caption, "line %lld is bad: %s", r.lineno, r.bad);
        plat::MsgBox(nullptr, r.shown.c_str(), caption, warn);
    }
    // A fallback texture 1 that no "vt" line filled must not point anywhere.
    if (nt == 0)
        for (int i = 0; i < nq; i++) pts[i].t = nullptr;
    setnf_(nf, 1);
    setnq_(nq, 1);
    setnp_(np, 1);
    setnt_(nt, 1);
    setnd_(nd, 1);
    setng_(ng, 1);
    setnmat_(nmat, 1);
    return done == 1 ? 1 : 0;
}
