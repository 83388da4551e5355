// The block structure of Poser's files: statements, the "{" and "}" that
// open and close blocks, and the channels and d lines inside them, checked
// as they are met.
#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>


#include "mesh/failure.h"
#include "mesh/mesh.h"
#include "mesh/objlines.h"
#include "mesh/objnumbers.h"
#include "mesh/workers.h"
#include "platform/files/files.h"
#include "morphs/dlines.h"
#include "morphs/morphs.h"

namespace {

using sv = std::string_view;

using namespace dline;

// "head" or "head:N".
bool headname(sv w) {
    if (w == "head") return true;
    if (w.size() < 6 || w.substr(0, 5) != "head:") return false;
    for (char c : w.substr(5))
        if (c < '0' || c > '9') return false;
    return true;
}


// The words "d" in [p, e) of the text t of n bytes: each d statement's
// first, so no more d lines than these can come of it. p is a line's start,
// so the byte before it is a line end when there is one.
size_t dwords(const char* t, size_t p, size_t e, size_t n) {
    const unsigned char* u = reinterpret_cast<const unsigned char*>(t);
    size_t k = 0, i = p;
    // note: the edges of the text count as blanks, so the bytes at 0 and n-1
    // are taken one at a time
    if (i == 0 && i < e) k += u[0] == 'd' && (n == 1 || u[1] <= 32), i++;
    size_t last = std::min(e, n - 1);
#ifdef __SSE2__
    // note: a d on every line or so makes memchr cost a call per line
    // (each byte of sums counts up to 255 hits, then they are added up)
    const __m128i d = _mm_set1_epi8('d'), space = _mm_set1_epi8(32);
    while (i + 16 <= last) {
        __m128i sums = _mm_setzero_si128();
        for (int r = 0; r < 255 && i + 16 <= last; r++, i += 16) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - 1));
            __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i + 1));
            __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(x, d),
                                        _mm_and_si128(_mm_cmpeq_epi8(_mm_min_epu8(before, space), before),
                                                      _mm_cmpeq_epi8(_mm_min_epu8(after, space), after)));
            sums = _mm_sub_epi8(sums, hit);
        }
        __m128i both = _mm_sad_epu8(sums, _mm_setzero_si128());
        k += size_t(_mm_cvtsi128_si32(both)) + size_t(_mm_extract_epi16(both, 4));
    }
#endif
    for (; i < last; i++) k += u[i] == 'd' && u[i - 1] <= 32 && u[i + 1] <= 32;
    if (i < e) k += u[i] == 'd' && (i == 0 || u[i - 1] <= 32);
    return k;
}

enum Kind : uint8_t { kOther, kActor, kChannels, kChannel, kDeltas };

struct Frame {
    Kind kind;
    bool head;        // an actor named head, or what such an actor holds
    int32_t channel;  // the channel, for kChannel and kDeltas
    size_t brace;     // where its "{" is
    long long line;   // and on which line
    size_t actorat, actorlen;  // the actor it is in, 0 long outside one
};

struct Parser {
    Morphs& f;
    sv text;  // no terminator after it: a loaded or mapped file's bytes
    std::vector<Frame> stack;
    std::vector<size_t> indexesat;  // where each channel's "indexes" is
    std::vector<size_t> firstdelta;  // each channel's first d line in f.deltas
    long long lineno = 0;
    Failures* said = nullptr;  // where the fault goes
    const char* file = "";     // the name it gives
    // The d lines found so far: f.deltas[0, w). Parsed in blocks, f.deltas
    // is sized beforehand and holds the blocks' d lines further on, each
    // where no earlier one can reach it.
    size_t w = 0;
    bool sized = false;

    // The statement being gathered: its words (the first five kept) and
    // where it is; then the last one finished, which names the next block.
    static const int keep = 5;
    sv word[keep];
    size_t wordat[keep];
    int nwords = 0;
    size_t lastend = 0;  // where the statement's last word ends
    // The last statement at this depth: its first word, and the rest of it
    // (a channel's or an actor's name, which may hold spaces)
    sv name[2];
    long long nameline = 0;
    bool named = false;

    Parser(Morphs& f_, Failures& said_, const char* file_) : f(f_), text(f_.view()), said(&said_), file(file_) {}

    // Delta d of the statement at `at` with the vertex number valued v.
    static Delta makedelta(size_t at, long long v) {
        return Delta(at, int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX)), -1);
    }

    // The vertex number of d as written.
    sv number(const Delta& d) const {
        DWords x = dlinewords(text, d);
        return sv(text.data() + x.num, x.numend - x.num);
    }

    // The vertex number of d as written, where 32 bits cut it.
    long long vertexof(const Delta& d) const {
        long long v = d.v;
        if (v == INT32_MAX || v == INT32_MIN) integer(number(d), v);
        return v;
    }

    // The lines that start in (a, b].
    long long linestarts(size_t a, size_t b) const {
        long long n = 0;
        for (size_t q = a; q < b; q++) n += text[q] == '\n' || (text[q] == '\r' && text[q + 1] != '\n');
        return n;
    }

    // Tells the fault on the line around text position at.
    bool fail(size_t at, long long line, const char* why) {
        size_t b = at, e = at;
        while (b > 0 && text[b - 1] != '\n' && text[b - 1] != '\r') b--;
        while (e < text.size() && text[e] != '\n' && text[e] != '\r') e++;
        said->push_back(badline(file, line, why, text.data() + b, e - b));
        return false;
    }

    bool statement() {
        if (nwords == 0) return true;
        Frame* top = stack.empty() ? nullptr : &stack.back();
        if (top && top->kind == kDeltas) {
            long long v;
            if (nwords != 5 || !isdline(word[0], word[1], word[2], word[3], word[4], v))
                return fail(wordat[0], lineno, "not a d line of four numbers");
            Delta d = makedelta(wordat[0], v);
            d.channel = top->channel;
            if (sized) f.deltas[w] = d, f.values[w] = Packed(0);
            else f.deltas.push_back(d);
            w++;
            f.channels[size_t(top->channel)].ndeltas++;
        } else if (top && top->kind == kChannel && nwords == 2) {
            Channel& c = f.channels[size_t(top->channel)];
            long long v;
            if (word[0] == "numbDeltas" && integer(word[1], v)) c.numbdeltas = v;
            if (word[0] == "useBinaryMorph" && integer(word[1], v)) c.binary = v == 1;
            if (word[0] == "uuid") c.uuidat = wordat[1], c.uuidlen = word[1].size();
            if (word[0] == "indexes" && integer(word[1], v)) {
                c.indexes = v;
                c.indexesline = lineno;
                indexesat[size_t(top->channel)] = wordat[0];
            }
        }
        if (top && top->kind == kChannel && nwords >= 2 && word[0] == "name") {
            Channel& c = f.channels[size_t(top->channel)];
            c.shownat = wordat[1], c.shownlen = lastend - wordat[1];
        }
        name[0] = word[0];
        name[1] = nwords > 1 ? sv(text.data() + wordat[1], lastend - wordat[1]) : sv();
        nameline = lineno;
        named = true;
        nwords = 0;
        return true;
    }

    void open(size_t at) {
        Frame* top = stack.empty() ? nullptr : &stack.back();
        Kind parent = top ? top->kind : kOther;
        Frame fr{kOther, top && top->head, -1, at, lineno, top ? top->actorat : 0, top ? top->actorlen : 0};
        if (parent == kChannels) {
            fr.kind = kChannel;
            fr.channel = int32_t(f.channels.size());
            size_t nameat = named && name[1].size() ? size_t(name[1].data() - text.data()) : 0;
            f.channels.push_back(Channel{named ? nameline : lineno, nameat, nameat ? name[1].size() : 0,
                                         fr.actorat, fr.actorlen, fr.head, -1, -1, 0, 0});
            indexesat.push_back(0);
            firstdelta.push_back(w);
        } else if (named && parent == kChannel && name[0] == "deltas") {
            fr.kind = kDeltas;
            fr.channel = top->channel;
        } else if (named && name[0] == "actor" && parent != kChannel && parent != kDeltas) {
            fr.kind = kActor;
            fr.head = headname(name[1]);
            fr.actorat = name[1].size() ? size_t(name[1].data() - text.data()) : 0;
            fr.actorlen = name[1].size();
            f.actors++;
        } else if (named && name[0] == "channels" && (parent == kOther || parent == kActor)) {
            fr.kind = kChannels;
        }
        stack.push_back(fr);
        named = false;
    }

    // A channel is whole: its vertex numbers in range, its indexes equal to
    // its count of d lines. The fault on the earlier line is shown.
    bool closechannel(const Frame& fr) {
        int32_t k = fr.channel;
        Channel& c = f.channels[size_t(k)];
        const Delta* out = nullptr;
        for (size_t i = firstdelta[size_t(k)]; i < w && !out; i++) {
            const Delta& d = f.deltas[i];
            if (d.channel == k && (d.v < 0 || (c.numbdeltas >= 0 && vertexof(d) >= c.numbdeltas))) out = &d;
        }
        long long outline = out ? fr.line + linestarts(fr.brace, out->at) : 0;
        // note: a binary channel keeps its "indexes" but not its d lines; one
        // that has d lines after all is read as they say
        c.binary = c.binary && !c.ndeltas;
        bool miscount = c.indexes >= 0 && c.indexes != c.ndeltas && !c.binary;
        char why[128];
        if (out && !(miscount && c.indexesline < outline)) {
            // note: the number as written, which may be longer than any count
            sv num = number(*out);
            int n = int(std::min<size_t>(num.size(), 40));
            const char* v = num.data();
            if (out->v < 0) snprintf(why, sizeof why, "vertex %.*s is below 0", n, v);
            else
                snprintf(why, sizeof why, "vertex %.*s is outside 0..%lld (numbDeltas %lld)", n, v,
                         c.numbdeltas - 1, c.numbdeltas);
            return fail(out->at, outline, why);
        }
        if (miscount) {
            snprintf(why, sizeof why, "indexes %lld, but %d d lines follow", c.indexes, int(c.ndeltas));
            return fail(indexesat[size_t(k)], c.indexesline, why);
        }
        return true;
    }

    bool close(size_t at) {
        if (stack.empty()) return fail(at, lineno, "} without {");
        Frame fr = stack.back();
        stack.pop_back();
        named = false;
        return fr.kind != kChannel || closechannel(fr);
    }

    // One line, [b, e), without its line end.
    bool line(size_t b, size_t e) {
        size_t p = b;
        if (b == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) p = 3;  // a byte order mark
        for (;;) {
            while (p < e && blank(static_cast<unsigned char>(text[p]))) p++;
            if (p == e) break;
            size_t s = p;
            while (p < e && !blank(static_cast<unsigned char>(text[p]))) p++;
            sv wd(text.data() + s, p - s);
            if (wd == "{" || wd == "}") {
                if (!statement()) return false;
                if (wd == "{") open(s);
                else if (!close(s)) return false;
                continue;
            }
            if (nwords < keep) word[nwords] = wd, wordat[nwords] = s;
            lastend = p;
            nwords = nwords < keep ? nwords + 1 : keep + 1;
        }
        if (nwords >= 2 && (word[0] == "morphBinaryFile" || word[0] == "injectPMDFileMorphs") && !f.pmdrefend &&
            (stack.empty() || stack.back().kind == kOther)) {
            // note: the rest of the line, as a path may hold spaces
            size_t end = e;
            while (blank(static_cast<unsigned char>(text[end - 1]))) end--;
            f.pmdrefat = wordat[1], f.pmdrefend = end;
        }
        if (nwords >= 2 && word[0] == "readScript" &&
            (stack.empty() || stack.back().kind == kOther || stack.back().kind == kActor)) {
            size_t end = e;
            while (blank(static_cast<unsigned char>(text[end - 1]))) end--;
            f.scripts.push_back(Span{wordat[1], end});
        }
        return statement();
    }

    // The lines that start in [b, end), b being a line's start and first
    // its number.
    bool lines(size_t b, size_t end, long long first) {
        size_t n = text.size();
        lineno = first - 1;
        for (;;) {
            size_t e = b;
            while (e < n && text[e] != '\n' && text[e] != '\r') e++;
            lineno++;
            if (!line(b, e)) return false;
            if (e >= n) break;
            b = e + 1 + (text[e] == '\r' && e + 1 < n && text[e + 1] == '\n');
            if (b >= end) break;
        }
        return true;
    }

    bool finish() {
        if (!stack.empty()) return fail(stack.back().brace, stack.back().line, "the file ends before this { is closed");
        return true;
    }

    bool run() { return lines(0, text.size(), 1) && finish(); }

    // Lines of a block in a row: d lines alone (plain; their records at
    // f.deltas[slot...]) or others, the text [b, e).
    struct Run {
        size_t b, e;
        long long line, lines;  // the first line's number in the block, and how many
        size_t slot;
        bool plain;
    };
    struct Block {
        size_t from = 0, to = 0;  // from a line's start to the next block's
        size_t dwords = 0, slot = 0;
        bool cr = false;
        long long lines = 0;
        std::vector<Run> runs;
    };

    // The first line start at or after x.
    size_t linestart(size_t x) const {
        size_t n = text.size();
        if (x == 0 || x >= n) return std::min(x, n);
        if (text[x - 1] == '\n' || (text[x - 1] == '\r' && text[x] != '\n')) return x;
        const char* q = lineend(text.data() + x, text.data() + n, true);
        if (!q) return n;
        size_t i = size_t(q - text.data());
        return std::min(n, i + 1 + (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'));
    }

    // A block's lines: its d lines alone parsed into their slots, and the
    // runs of lines. Runs on any thread: it writes only B and B's slots.
    void scan(Block& B) {
        const char* t = text.data();
        size_t n = text.size(), p = B.from, dw = 0;
        long long ln = 0;
        LineEnds ends;
        while (p < B.to) {
            size_t e = n, at = 0;
            sv num, last;
            long long v = 0;
            Packed values(0);
            // note: the first line may begin with a byte order mark, which
            // line() takes away; it is never taken as a d line alone here
            bool fast =
                p != 0 && (quick(t, p, n, e, at, num, last, v, &values) || fastline(t, p, n, e, at, num, last, v));
            // note: the block ends after a line end, so that its lines' ends
            // are looked for within it
            if (!fast) {
                e = ends.next(t, p, B.to, B.cr);
                if (e == B.to && B.to < n) {
                    const char* q = lineend(t + p, t + n, B.cr);
                    e = q ? size_t(q - t) : n;
                }
            }
            ln++;
#ifndef NDEBUG
            {
                size_t at2 = 0;
                sv num2, last2;
                long long v2 = 0;
                bool slow = p != 0 && plainline(t, p, e, at2, num2, last2, v2);
                // note: a text cut short under its mapping turns to zeros
                // between the two readings; the read then fails as changed
                assert((slow == fast && (!fast || (at2 == at && num2 == num && last2 == last && v2 == v))) ||
                       f.mapped.changed());
                double c[3], c2[3];
                if (unpack(values, c)) {
                    valuesat(t, at, n, c2);
                    assert(memcmp(c, c2, sizeof c) == 0 || f.mapped.changed());
                }
            }
#endif
            bool plain = fast;
            if (B.runs.empty() || B.runs.back().plain != plain) B.runs.push_back(Run{p, p, ln, 0, B.slot + dw, plain});
            B.runs.back().lines++;
            if (plain) f.values[B.slot + dw] = values, f.deltas[B.slot + dw++] = makedelta(at, v);
            else dw += dwords(t, p, e, n);
            p = e >= n ? n : e + 1 + (t[e] == '\r' && e + 1 < n && t[e + 1] == '\n');
            B.runs.back().e = p;
        }
        B.lines = ln;
    }

    // A run of d lines alone inside a deltas block: their records moved
    // down after the d lines found so far, as statement() would add them.
    void deltas(const Run& r, long long base) {
        Frame& top = stack.back();
        for (long long i = 0; i < r.lines; i++) {
            assert(w <= r.slot + size_t(i));
            Delta d = f.deltas[r.slot + size_t(i)];
            d.channel = top.channel;
            f.values[w] = f.values[r.slot + size_t(i)];
            f.deltas[w++] = d;
        }
        f.channels[size_t(top.channel)].ndeltas += int32_t(r.lines);
        const Delta& d = f.deltas[w - 1];
        name[0] = sv(text.data() + d.at, 1);
        name[1] = number(d);
        nameline = lineno = base + r.line + r.lines - 1;
        named = true;
    }

    // The text in blocks of about size bytes: the lines that are d lines
    // alone found and parsed on every core, then the blocks' runs taken in
    // file order, every other line as run() takes it, so that the first
    // fault shown is the first in the file. Returns -1, having done
    // nothing, when the blocks would take more records than the text can
    // hold d lines (see parsemorphs).
    int blocks(size_t size) {
        size_t n = text.size();
        size_t count = std::max<size_t>(1, (n + size - 1) / size);
        std::vector<Block> B(count);
        for (size_t k = 0; k < count; k++) B[k].from = linestart(k * size);
        for (size_t k = 0; k < count; k++) B[k].to = k + 1 < count ? B[k + 1].from : n;
        int workers = int(plat::Cores());
        parallel(workers, int(count), [&](int, int k) {
            Block& b = B[size_t(k)];
            // note: a mapped text's pages are mapped in here, a block on
            // each core, rather than by faults as they are met
            if (f.mapped.data) plat::MapAhead(text.data() + b.from, b.to - b.from);
            b.dwords = dwords(text.data(), b.from, b.to, text.size());
            b.cr = memchr(text.data() + b.from, '\r', b.to - b.from) != nullptr;
        });
        // note: the first line may begin with a byte order mark, before a d
        // that the count misses; a slot more keeps the blocks clear of it
        size_t slots = 1;
        for (Block& b : B) b.slot = slots, slots += b.dwords;
        if (slots > n / 10 + 1) return -1;
        if (!recordsfit(uint64_t(slots) * (sizeof(Delta) + sizeof(Packed)))) {
            said->push_back(nomemory("morphs"));
            return 0;
        }
        f.deltas.reserve(slots);
        plat::Hugepages(f.deltas.data(), slots * sizeof(Delta));
        f.deltas.resize(slots);
        f.values.reserve(slots);
        plat::Hugepages(f.values.data(), slots * sizeof(Packed));
        f.values.resize(slots);
        sized = true;
        // note: each block maps its own records' pages, so that the cores
        // share that cost too
        parallel(workers, int(count), [&](int, int k) {
            Block& b = B[size_t(k)];
            plat::Prefault(f.deltas.data() + b.slot, b.dwords * sizeof(Delta));
            plat::Prefault(f.values.data() + b.slot, b.dwords * sizeof(Packed));
            scan(b);
        });
        long long base = 0;
        for (Block& b : B) {
            for (const Run& r : b.runs) {
                if (r.plain && !stack.empty() && stack.back().kind == kDeltas) deltas(r, base);
                else if (!lines(r.b, r.e, base + r.line)) return 0;
            }
            std::vector<Run>().swap(b.runs);
            base += b.lines;
        }
        if (!finish()) return 0;
        f.deltas.resize(w);
        f.values.resize(w);
        return 1;
    }
};

// The lines whose first word is "d": the d lines a file can have, but for
// any that share a line with a brace.
size_t dlines(sv text) {
    size_t n = 0;
    for (size_t i = 0, e = text.size(); i < e;) {
        while (i < e && (text[i] == ' ' || text[i] == '\t')) i++;
        if (i + 1 < e && text[i] == 'd' && blank(static_cast<unsigned char>(text[i + 1]))) n++;
        const void* eol = memchr(text.data() + i, '\n', e - i);
        // note: a file with CR line ends is one line here and reserves nothing
        i = eol ? size_t(static_cast<const char*>(eol) - text.data()) + 1 : e;
    }
    return n;
}

}  // namespace

int parsemorphs(Morphs& f, Failures& said, const char* file) { return parsemorphs(f, 0, said, file); }

int parsemorphs(Morphs& f, size_t block, Failures& said, const char* file) {
    auto clear = [&f] {
        f.channels.clear();
        f.deltas.clear();
        f.values.clear();
        f.actors = 0;
        f.pmdrefat = f.pmdrefend = 0;
        f.scripts.clear();
    };
    clear();
    {
        Parser p(f, said, file);
        int r = p.blocks(block ? block : size_t(1) << 20);
        if (r >= 0) return r;
    }
    clear();
    // note: a d line takes ten bytes at least ("d 0 0 0 0" and a separator),
    // so that lines which only start like one reserve no more than the text
    // can hold: a small compressed file of them would ask for a huge block
    size_t slots = std::min(dlines(f.view()), f.view().size() / 10 + 1);
    if (!recordsfit(uint64_t(slots) * sizeof(Delta))) {
        said.push_back(nomemory("morphs"));
        return 0;
    }
    f.deltas.reserve(slots);
    Parser p(f, said, file);
    return p.run() ? 1 : 0;
}
