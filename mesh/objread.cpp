// The OBJ reader: a counting pass that sizes every array once, then the
// reading pass that fills the arrays in place. Both passes split the file
// into blocks cut at line ends and read several blocks at once: the counts
// of the blocks before a block give the index of its first record of every
// kind, so each block writes its own stretch of every array; groups and
// materials are named in file order once all blocks are read.
#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/objblocks.h"
#include "mesh/objlines.h"
#include "platform/files/files.h"

size_t OBJBlockSize = size_t(1) << 20;
int OBJWorkers = 0;

static const unsigned warn = plat::boxOK | plat::boxExclamation;

static FILE* openfile(const char* file) {
    FILE* fp = plat::Fopen(file, "rb");
    if (!fp) plat::MsgBox(nullptr, file, "I can't open this file", warn);
    return fp;
}

// Up to eight digits at once, without a branch per digit: digit counts
// vary too much from number to number to predict. Little-endian only.
//
// The count of digits that the eight bytes x (in memory order) begin with.
static inline int leadingdigits(uint64_t x) {
    uint64_t other = ((x + 0x4646464646464646ULL) | (x - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
    return other ? std::countr_zero(other) >> 3 : 8;
}
// The value of the first n (1 to 8) digits of x.
static inline uint64_t digitsvalue(uint64_t x, int n) {
    uint64_t d = (x & 0x0F0F0F0F0F0F0F0FULL) << (8 * (8 - n));
    d = (d * 2561) >> 8;
    d = ((d & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return ((d & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}
// Reads the digits at q into mant (wrapping on long runs), moving q past
// them. The eight bytes from q are readable (see BlockFile::lines).
static inline void digitsinto(const char*& q, uint64_t& mant) {
    static const uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if constexpr (std::endian::native == std::endian::little) {
        for (;;) {
            uint64_t x;
            memcpy(&x, q, 8);
            int n = leadingdigits(x);
            // note: a one-digit whole part is the common case, and cheaper alone
            if (n == 1) mant = mant * 10 + (x & 15);
            else if (n) mant = mant * scale[n] + digitsvalue(x, n);
            q += n;
            if (n < 8) return;
        }
    } else {
        for (; unsigned(*q - '0') < 10; ++q) mant = mant * 10 + unsigned(*q - '0');
    }
}

// number() for what its fast path leaves: more than 15 digits, an
// exponent, a value halfway between two floats; p is after the sign.
static double slownumber(const char* p, const char* e, const char** end, bool neg) {
    float f = 0;
    auto r = std::from_chars(p, e, f, std::chars_format::general);
    *end = r.ptr;
    double v = f;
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
        v = mag + ex > 0 ? HUGE_VAL : 0.0;
    }
    return neg ? -v : v;
}

// The decimal number at the start of [p, e), rounded once to the nearest
// float (as strtof rounds it) and returned as a double, for decimal text
// only and whatever the locale: "inf", "nan", hex and text that does not
// begin with a number give 0; a value that rounds beyond the largest float
// gives an infinity, one that rounds below the smallest a zero.
// note: inlined, for the calls cost more than the common number itself
__attribute__((always_inline)) static inline double number(const char* p, const char* e, const char** end) {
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
    // The digit loops stop at the non-digit after the line (see BlockFile::lines);
    // mant may wrap on long numbers, which then take the slow path.
    const char* q = p;
    uint64_t mant = 0;
    digitsinto(q, mant);
    int digits = int(q - p), fraction = 0;
    if (q < e && *q == '.') {
        const char* f = ++q;
        digitsinto(q, mant);
        fraction = int(q - f);
        digits += fraction;
    }
    if (digits <= 15 && !(q < e && (*q == 'e' || *q == 'E'))) {
        double v = double(mant) / pow10[fraction];
        // note: rounding that double to a float again goes wrong only when
        // it lies exactly halfway between two floats (all of these are
        // normal floats: the 29 bits a float drops are then 1 and 28 zeros);
        // such rare values take the slow path
        if ((std::bit_cast<uint64_t>(v) & 0x1FFFFFFF) != 0x10000000) {
            *end = q;
            v = double(float(v));
            return neg ? -v : v;
        }
    }
    return slownumber(p, e, end, neg);
}

// The whole number at the start of [p, e), as strtol reads it: saturating,
// 0 when the text does not begin with one.
static inline long long integer(const char*& pos, const char* e) {
    const char* p = pos;
    bool neg = false;
    if (p < e && (*p == '+' || *p == '-')) neg = *p++ == '-';
    long long v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // note: numbers of up to seven digits at once (the eight bytes at p
        // are readable, see BlockFile::lines); longer ones below
        uint64_t x;
        memcpy(&x, p, 8);
        int n = leadingdigits(x);
        if (n < 8) {
            if (n) v = static_cast<long long>(digitsvalue(x, n));
            pos = p + n;
            return neg ? -v : v;
        }
    }
    // note: 18 digits cannot overflow; only longer numbers need the checks.
    // The loop stops at the non-digit after the line (see BlockFile::lines).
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

namespace {

// Records of each kind in a stretch of the file, and its lines that are not
// blank; ng and nmat count "g" and "usemtl" lines.
struct Counts {
    int64_t lines, np, nt, nd, nf, nq, ng, nmat;
};

// A group's or material's name where a block first meets it.
struct Name {
    std::string text;
    bool mat;        // a material's name, else a group's
    int64_t line;    // its line's number in the file
    int64_t offset;  // where its line starts in the file
    Counts before;   // the block's records before its line
};

// One block of the file, and what the passes made of it.
struct Block {
    int64_t from, to;                   // the lines that start in [from, to)
    Counts n{};                         // counted
    Counts first{};                     // the index of its first record of each kind
    Counts got{};                       // read, up to a bad line
    const char* bad = nullptr;          // the bad line's reason; null when none
    bool changed = false;               // the file no longer holds what was counted
    std::string shown;                  // the bad line as its box shows it
    std::vector<Name> names;            // names first met in the block, in order
    size_t namesbeforeface = SIZE_MAX;  // names met before its first face
    int16_t endg = -1, endmt = -1;      // block-local group and material current at its end
    bool hasmtllib = false;
    std::string mtllib;  // its first "mtllib" name
    int64_t mtlline = 0;
};

// The line as the bad-line box shows it: every separator a space, cut to
// 1023 characters (e is after its last non-separator).
std::string shownline(const char* b, const char* e) {
    std::string s(b, size_t(e - b) < 1023 ? size_t(e - b) : 1023);
    for (char& c : s)
        if (issep(static_cast<unsigned char>(c))) c = ' ';
    return s;
}

// Passes over the blocks of a file, one stream and buffer per worker.
struct Pass {
    const char* file = nullptr;
    int workers = 1;
    size_t chunk = 1;  // the most read at a time within a block
    std::unique_ptr<BlockFile[]> f;
    std::atomic<int> fault{0};  // 1: a worker could not open the file; 2: no memory

    // Opens the file for n workers, on the calling thread (worker 0); false
    // after the box.
    bool open(const char* name, int n) {
        file = name;
        workers = n;
        f.reset(new BlockFile[size_t(n)]);
        f[0].fp = openfile(file);
        return f[0].fp != nullptr;
    }

    // Opens the file again for the next pass, keeping the buffers; false
    // after the box.
    bool again() {
        for (int w = 0; w < workers; w++)
            if (f[w].fp) {
                fclose(f[w].fp);
                f[w].fp = nullptr;
            }
        f[0].fp = openfile(file);
        return f[0].fp != nullptr;
    }

    // Calls line(b, e, offset) for each line of block k on worker w.
    template <class F>
    int lines(int w, const Block& k, F&& line) {
        BlockFile& bf = f[w];
        if (!bf.fp && !(bf.fp = plat::Fopen(file, "rb"))) {
            fault = 1;
            return -1;
        }
        int r = bf.lines(k.from, k.to, chunk, line);
        if (r < 0) fault = 2;
        return r;
    }

    // Shows the box of a worker's fault, on the calling thread; false when
    // there was one.
    bool report() {
        if (fault == 1) plat::MsgBox(nullptr, file, "I can't open this file", warn);
        if (fault == 2) plat::MsgBox(nullptr, "I can't get enough memory", "file", warn);
        return fault == 0;
    }
};

int64_t filesize(FILE* fp) {
#ifdef _WIN32
    if (_fseeki64(fp, 0, SEEK_END)) return -1;
    int64_t n = _ftelli64(fp);
    return _fseeki64(fp, 0, SEEK_SET) ? -1 : n;
#else
    if (fseeko(fp, 0, SEEK_END)) return -1;
    int64_t n = ftello(fp);
    return fseeko(fp, 0, SEEK_SET) ? -1 : n;
#endif
}

// The counting pass over every block of the file, opened by pass. False
// after a box.
bool countblocks(Pass& pass, const char* file, std::vector<Block>& blocks) {
    size_t bs = OBJBlockSize ? OBJBlockSize : 1;
    unsigned cores = std::thread::hardware_concurrency();
    if (!pass.open(file, OBJWorkers > 0 ? OBJWorkers : cores ? int(cores) : 1)) return false;
    int64_t size = filesize(pass.f[0].fp);
    // note: measured, a second thread costs more than it saves below a few MB
    if (OBJWorkers <= 0 && size < (int64_t(4) << 20)) pass.workers = 1;
    // note: a stream that cannot tell its size is read as one block
    int64_t nb = size < 0 ? 1 : std::max<int64_t>(1, (size + int64_t(bs) - 1) / int64_t(bs));
    const int64_t most = int64_t(1) << 20;
    if (nb > most) {
        bs = size_t((size + most - 1) / most);
        nb = (size + int64_t(bs) - 1) / int64_t(bs);
    }
    // note: reading a block in pieces keeps the buffer in the cache
    pass.chunk = bs < (size_t(256) << 10) ? bs : size_t(256) << 10;
    if (size >= 0 && uint64_t(size) < pass.chunk) pass.chunk = size_t(size) + 1;  // a small file's buffer
    blocks = std::vector<Block>(size_t(nb));
    for (int64_t i = 0; i < nb; i++) {
        blocks[size_t(i)].from = i * int64_t(bs);
        blocks[size_t(i)].to = i + 1 < nb ? (i + 1) * int64_t(bs) : INT64_MAX;
    }
    parallel(pass.workers, int(nb), [&](int w, int b) {
        Counts& c = blocks[size_t(b)].n;
        pass.lines(w, blocks[size_t(b)], [&c](const char* l, const char* e, int64_t) {
            Keyword kw;
            const char* a;
            if (!statement(l, e, &kw, &a)) return true;
            c.lines++;
            switch (kw) {
                case kwV: c.np++; break;
                case kwVT: c.nt++; break;
                case kwVN: c.nd++; break;
                case kwG: c.ng++; break;
                case kwUsemtl: c.nmat++; break;
                case kwF:
                    c.nf++;
                    c.nq += tokens(a, e);
                    break;
                default: break;
            }
            return true;
        });
    });
    return pass.report();
}

void add(int32_t& c, int64_t n) { c = n > INT32_MAX - c ? INT32_MAX : static_cast<int32_t>(c + n); }

}  // namespace

int countOBJ(const char* file, int32_t& NF, int32_t& NQ, int32_t& NP, int32_t& NT, int32_t& ND,
             int32_t& NG, int32_t& NMAT) {
    std::vector<Block> blocks;
    Pass pass;
    if (!countblocks(pass, file, blocks)) return 0;
    for (const Block& k : blocks) {
        add(NF, k.n.nf);
        add(NQ, k.n.nq);
        add(NP, k.n.np);
        add(NT, k.n.nt);
        add(ND, k.n.nd);
        add(NG, k.n.ng);
        add(NMAT, k.n.nmat);
    }
    return 1;
}

namespace {

// The reading pass over one block at a time: records go straight to their
// places in the reserved arrays. Faces take block-local group and material
// numbers (-1: the one current where the block starts) until the names are
// known in file order.
struct Parser {
    mesh& m;
    Block* k = nullptr;
    Counts c{};            // the block's records so far
    int16_t g = -1, mt = -1;  // the current group and material, block-local
    std::unordered_map<std::string, int> ids[2];  // block-local numbers of group and material names
    std::string name;

    explicit Parser(mesh& m_) : m(m_) {}

    void start(Block& b) {
        k = &b;
        // note: measured, faulting the block's stretch of each array in at
        // once saved a sixth of a big read on one worker
        Prefault(m.point + b.first.np, size_t(b.n.np) * sizeof(Point));
        Prefault(m.pts + b.first.nq, size_t(b.n.nq) * sizeof(fcinfo));
        Prefault(m.fac + b.first.nf, size_t(b.n.nf) * sizeof(Face));
        Prefault(m.t + b.first.nt, size_t(b.n.nt) * sizeof(xy));
        Prefault(m.d + b.first.nd, size_t(b.n.nd) * sizeof(xyz));
        c = Counts{};
        g = mt = -1;
        ids[0].clear();
        ids[1].clear();
    }

    // Ends the block: what it read must be what was counted.
    void finish() {
        k->got = c;
        k->endg = g;
        k->endmt = mt;
        const Counts& n = k->n;
        if (!k->bad && (c.lines != n.lines || c.np != n.np || c.nt != n.nt || c.nd != n.nd || c.nf != n.nf ||
                        c.nq != n.nq))
            changed();
    }

    bool fail(const char* why, const char* b, const char* e) {
        k->bad = why;
        k->shown = shownline(b, e);
        return false;
    }
    bool changed() {
        k->bad = "changed";
        k->changed = true;
        return false;
    }

    // Reads up to 'want' numbers from the arguments at a; false when fewer.
    static int numbers(const char* a, const char* e, double* v, int want) {
        int n = 0;
        for (; a < e && n < want; a = skipsep(a, e), n++) {
            v[n] = number(a, e, &a);
            a = skiptoken(a, e);
        }
        return n;
    }

    // The name of a "g", "usemtl" or "mtllib" line ending at end: from its
    // first argument to the last byte that is not a space, every separator a
    // space.
    const std::string& nameat(const char* a, const char* end) {
        while (end > a && end[-1] == ' ') --end;
        name.assign(a, end);
        for (char& ch : name)
            if (issep(static_cast<unsigned char>(ch))) ch = ' ';
        return name;
    }

    bool face(const char* b, const char* a, const char* e) {
        if (c.nf == k->n.nf) return changed();
        const int64_t np = k->first.np + c.np, nt = k->first.nt + c.nt, nd = k->first.nd + c.nd;
        const int64_t room = k->n.nq - c.nq;
        fcinfo* q = m.pts + (k->first.nq + c.nq);
        const char* why = nullptr;
        int64_t M = 0, good = 0;  // corners, and those before a bad one
        for (; a < e; a = skipsep(a, e), M++) {
            if (M == 32767) return fail("too many corners", b, e);
            if (M == room) return changed();
            if (why) {  // only counted now: too many corners comes first
                a = skiptoken(a, e);
                continue;
            }
            long long cv[3];
            a = corner(a, e, cv);
            long long v = cv[0], t = cv[1], n = cv[2];
            if (v < 0) v = np + 1 + v;
            if (v < 1 || v > np) {
                why = "no such vertex";
                continue;
            }
            if (t < 0) t = nt + 1 + t;
            if (t < 0 || t > nt) t = 1;
            if (n < 0) n = nd + 1 + n;
            if (n < 0 || n > nd) {
                why = "no such normal";
                continue;
            }
            // note: texture 1 before any "vt" line points at the first one to
            // come; without one in the file there is none to point at.
            q[M] = fcinfo{&m.point[v - 1], n ? &m.d[n - 1] : nullptr, t && t <= m.nt_ ? &m.t[t - 1] : nullptr,
                          0, 0};
            good++;
        }
        for (int64_t i = good; i < M; i++) q[i] = fcinfo{nullptr, nullptr, nullptr, 0, 0};
        if (k->namesbeforeface == SIZE_MAX) k->namesbeforeface = k->names.size();
        m.fac[k->first.nf + c.nf] = Face{q, static_cast<int16_t>(M), mt, g, 2, 1};
        c.nf++;
        c.nq += M;
        return why ? fail(why, b, e) : true;
    }

    // A "g" or "usemtl" line: the name's block-local number becomes current.
    bool named(bool mat, const char* b, const char* e, const char* a, const char* end, int64_t offset) {
        const std::string& s = nameat(a, end);
        auto& known = ids[mat];
        auto i = known.find(s);
        int id;
        if (i != known.end()) {
            id = i->second;
        } else {
            // note: 32767 names new to the block are more than the mesh can take
            if (known.size() == 32767) return fail(mat ? "too many materials" : "too many groups", b, e);
            id = int(known.size());
            known.emplace(s, id);
            k->names.push_back(Name{s, mat, k->first.lines + c.lines, offset, c});
        }
        (mat ? mt : g) = static_cast<int16_t>(id);
        return true;
    }

    bool line(const char* b, const char* e, int64_t offset) {
        const char* end = e;  // before its separators are cut off, for names
        while (e > b && issep(static_cast<unsigned char>(e[-1]))) --e;
        Keyword kw;
        const char* a;
        if (!statement(b, e, &kw, &a)) return true;
        c.lines++;
        double v[3];
        switch (kw) {
            case kwV:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                if (c.np == k->n.np) return changed();
                m.point[k->first.np + c.np++] = Point{xyz(v[0], v[1], v[2]), 0, 0, 0, 0};
                return true;
            case kwVN:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                if (c.nd == k->n.nd) return changed();
                m.d[k->first.nd + c.nd++] = xyz(v[0], v[1], v[2]);
                return true;
            case kwVT:
                if (numbers(a, e, v, 2) < 2) return fail("<2 args", b, e);
                if (c.nt == k->n.nt) return changed();
                m.t[k->first.nt + c.nt++] = xy{static_cast<float>(v[0]), static_cast<float>(v[1])};
                return true;
            case kwF:
                return face(b, a, e);
            case kwG:
                return named(false, b, e, a, end, offset);
            case kwUsemtl:
                return named(true, b, e, a, end, offset);
            case kwMtllib:
                if (!k->hasmtllib) {
                    k->hasmtllib = true;
                    k->mtllib = nameat(a, end);
                    k->mtlline = k->first.lines + c.lines;
                }
                return true;
            default:
                return true;
        }
    }
};

// The line that starts at offset, as the bad-line box shows it.
std::string lineat(const char* file, int64_t offset) {
    Pass pass;
    std::string s;
    if (!pass.open(file, 1)) return s;
    pass.chunk = 4096;
    Block k;
    k.from = offset;
    k.to = offset + 1;
    pass.lines(0, k, [&s](const char* b, const char* e, int64_t) {
        while (e > b && issep(static_cast<unsigned char>(e[-1]))) --e;
        s = shownline(b, e);
        return false;
    });
    return s;
}

// Block-local name numbers to the mesh's, for one block's faces: entry 0
// for -1, the name current where the block starts.
struct Names {
    std::unordered_map<std::string, int> index[2];  // the mesh's groups and materials by name
    int16_t current[2] = {0, 0};

    // The mesh's index for name s of the given kind, appended when new.
    // -1 when the mesh has as many as it can take.
    int find(mesh& m, bool mat, const std::string& s) {
        auto i = index[mat].find(s);
        if (i != index[mat].end()) return i->second;
        int n = mat ? m.nmat : m.ng;
        if (n >= 32767) return -1;
        int r = mat ? m.addmat(s.c_str()) : m.addgroup(s.c_str());
        if ((mat ? m.nmat : m.ng) > n) index[mat].emplace(s, r);
        return r;
    }
    // The "default" group and material a face makes when the mesh has none.
    void defaults(mesh& m) {
        if (m.ng == 0 && m.addgroup("default") == 0 && m.ng) index[0].emplace("default", 0);
        if (m.nmat == 0 && m.addmat("default") == 0 && m.nmat) index[1].emplace("default", 0);
    }
};

}  // namespace

int mesh::readOBJ(const char* file, int append) {
    (void)append;  // only ever 0: the mesh is emptied first
    initialize(1);
    std::vector<Block> blocks;
    Pass pass;
    {
        TempTitle tt(Wn, "I am counting the vertexes etc in the file");
        if (!countblocks(pass, file, blocks)) return 0;
    }

    // Each block's first record of every kind follows from the counts before it.
    Counts all{};
    for (Block& k : blocks) {
        k.first = all;
        all.lines += k.n.lines;
        all.np += k.n.np;
        all.nt += k.n.nt;
        all.nd += k.n.nd;
        all.nf += k.n.nf;
        all.nq += k.n.nq;
        all.ng += k.n.ng;
        all.nmat += k.n.nmat;
    }
    struct {
        int64_t n;
        const char* label;
    } sizes[] = {{all.nf, "fac"}, {all.nq, "q"}, {all.np, "point"}, {all.nt, "t"},
                 {all.nd, "d"},   {all.ng, "group"}, {all.nmat, "mat"}};
    for (auto& s : sizes)
        if (s.n > INT32_MAX) {
            plat::MsgBox(nullptr, "I can't get enough memory", s.label, warn);
            return 0;
        }
    if (!setnf_(int(all.nf), 0) || !setnq_(int(all.nq), 0) || !setnp_(int(all.np), 0) || !setnt_(int(all.nt), 0) ||
        !setnd_(int(all.nd), 0) || !setng_(int(all.ng), 0) || !setnmat_(int(all.nmat), 0))
        return 0;

    // Every array to exactly its count, whatever the result.
    auto trim = [this] {
        setnf_(nf, 1);
        setnq_(nq, 1);
        setnp_(np, 1);
        setnt_(nt, 1);
        setnd_(nd, 1);
        setng_(ng, 1);
        setnmat_(nmat, 1);
    };

    // The reading pass. A block after one with a bad line is passed over:
    // nothing past the first bad line is kept.
    if (!pass.again()) return 0;
    std::vector<std::unique_ptr<Parser>> parsers;
    for (int w = 0; w < pass.workers; w++) parsers.emplace_back(new Parser(*this));
    std::atomic<int> firstbad{int(blocks.size())};
    parallel(pass.workers, int(blocks.size()), [&](int w, int b) {
        if (b > firstbad.load(std::memory_order_relaxed)) return;
        Parser& p = *parsers[size_t(w)];
        Block& k = blocks[size_t(b)];
        p.start(k);
        if (pass.lines(w, k, [&p](const char* l, const char* e, int64_t off) { return p.line(l, e, off); }) < 0)
            return;
        p.finish();
        if (k.bad) {
            int was = firstbad.load();
            while (b < was && !firstbad.compare_exchange_weak(was, b)) {
            }
        }
    });
    if (!pass.report()) {
        trim();
        return 0;
    }

    // Names in file order, up to the first bad line; then the faces take
    // the mesh's numbers.
    Names names;
    Counts kept{};        // records kept of the last block
    size_t last = blocks.size() - 1;
    const char* bad = nullptr;
    bool changed = false;
    int64_t badline = 0;
    std::string shown;
    for (size_t b = 0; b < blocks.size() && !bad; b++) {
        Block& k = blocks[b];
        std::vector<int16_t> map[2] = {{names.current[0]}, {names.current[1]}};
        kept = k.got;
        for (size_t j = 0; j <= k.names.size(); j++) {
            if (j == k.namesbeforeface) names.defaults(*this);
            if (j == k.names.size()) break;
            const Name& nm = k.names[j];
            int i = names.find(*this, nm.mat, nm.text);
            if (i < 0) {
                bad = nm.mat ? "too many materials" : "too many groups";
                badline = nm.line;
                shown = lineat(file, nm.offset);
                kept = nm.before;
                break;
            }
            names.current[nm.mat] = static_cast<int16_t>(i);
            map[nm.mat].push_back(static_cast<int16_t>(i));
        }
        // note: what is current after the block is its last "g" and "usemtl"
        // line's name, which may be one it met before, not its last new name
        if (!bad) {
            names.current[0] = map[0][size_t(k.endg + 1)];
            names.current[1] = map[1][size_t(k.endmt + 1)];
        }
        Face* f = fac + k.first.nf;
        for (int64_t i = 0; i < kept.nf; i++) {
            f[i].g = map[0][size_t(f[i].g + 1)];
            f[i].mat = map[1][size_t(f[i].mat + 1)];
        }
        if (!bad && k.bad) {
            bad = k.bad;
            changed = k.changed;
            badline = k.first.lines + k.got.lines;
            shown = k.shown;
        }
        last = b;
    }
    for (size_t b = 0; b <= last; b++) {
        const Block& k = blocks[b];
        if (k.hasmtllib && (!bad || b < last || k.mtlline < badline)) {
            size_t n = k.mtllib.size();
            mtllib = static_cast<char*>(Farrealloc(nullptr, n + 1, "mtllib"));
            if (mtllib) memcpy(mtllib, k.mtllib.c_str(), n + 1);
            break;
        }
    }
    const Counts& at = blocks[last].first;
    np = int(at.np + kept.np);
    nt = int(at.nt + kept.nt);
    nd = int(at.nd + kept.nd);
    nf = int(at.nf + kept.nf);
    nq = int(at.nq + kept.nq);
    assert(np <= np_ && nt <= nt_ && nd <= nd_ && nf <= nf_ && nq <= nq_);
    currentgroup = names.current[0];
    currentmat = names.current[1];

    if (changed) plat::MsgBox(nullptr, file, "the file changed while I read it", warn);
    else if (bad) {
        char caption[64];
        snprintf(caption, sizeof caption, "line %lld is bad: %s", static_cast<long long>(badline), bad);
        plat::MsgBox(nullptr, shown.c_str(), caption, warn);
    }
    // A fallback texture 1 that no "vt" line filled must not point anywhere.
    if (nt == 0)
        for (int i = 0; i < nq; i++) pts[i].t = nullptr;
    trim();
    return bad ? 0 : 1;
}
