// Renumbering the head's morphs: each head morph's d lines get their new
// vertex numbers and are listed again in increasing vertex order, in the
// places the d lines had; everything else is copied as it was.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <new>

#include "head/head.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "platform/files/files.h"

int renumbermorphs(const Morphs& f, const int16_t* T, std::string& out, MorphCounts& counts, Failures& said) {
    std::vector<const int16_t*> tables;
    try {
        tables.assign(f.channels.size(), T);
    } catch (const std::bad_alloc&) {
        out.clear();
        said.push_back(nomemory("morphs"));
        return 0;
    }
    return renumbermorphs(f, tables, out, counts, said);
}

namespace {

// Where renumbered text goes: all of it into a string, or handed on to put
// a piece at a time, each piece checked against the text read so that
// whether it came out the same is known without holding it whole.
struct Emit {
    std::string& buf;
    const TextPut* put;  // null: everything stays in buf
    std::string_view text;
    size_t done = 0;     // bytes handed on
    bool same = true;    // so far
    bool stopped = false;  // put refused a piece

    static constexpr size_t piece = size_t(1) << 18;

    void hand(const char* p, size_t n) {
        if (stopped || !n) return;
        if (same) same = done + n <= text.size() && (p == text.data() + done || !memcmp(p, text.data() + done, n));
        done += n;
        stopped = !(*put)(p, n);
    }
    void flush() {
        hand(buf.data(), buf.size());
        buf.clear();
    }
    void append(const char* p, size_t n) {
        // note: a long stretch of the text is handed on as it lies, not copied
        if (put && n >= (size_t(1) << 16)) {
            flush();
            hand(p, n);
        } else {
            buf.append(p, n);
        }
    }
    // After each line: a full piece goes on.
    void tick() {
        if (put && buf.size() >= piece) flush();
    }
    // Whether the text came out the same; every piece handed on.
    bool finish() {
        if (!put) return buf == text;
        flush();
        return same && done == text.size();
    }
};

// A renumbered line put together from short pieces of the text, each
// copied by a fixed 64 bytes where the text has them, not a call a piece.
struct Line {
    char b[256];
    size_t n = 0;
    // Adds text [from, to); false, adding nothing, when it is too long.
    bool add(std::string_view text, size_t from, size_t to) {
        size_t k = to - from;
        if (k > 64 || n + 64 > sizeof b) return false;
        if (from + 64 <= text.size()) memcpy(b + n, text.data() + from, 64);
        else memcpy(b + n, text.data() + from, k);
        n += k;
        return true;
    }
};

}  // namespace

// The core of renumbermorphs: 1 when done, 0 after a memory failure to said,
// -1 when put refused a piece.
static int renumber(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out,
                    const TextPut* put, MorphCounts& counts, Failures& said, const std::vector<TextSwap>& swaps) {
    assert(tables.size() == f.channels.size());
    counts = MorphCounts{};
    auto renumbered = [&](size_t c) { return tables[c] && headmorph(f.channels[c]); };
    bool any = false;
    for (size_t c = 0; c < f.channels.size(); c++) {
        (renumbered(c) ? counts.renumbered : counts.left)++;
        any = any || renumbered(c);
    }
    std::string_view text = f.view();
    Emit e{out, put, text};
    // The text from a to b, with the swaps that lie there. note: a swap is
    // a path on a line of its own, never inside a d line
    size_t swapped = 0;
    auto copy = [&](size_t a, size_t b) {
        for (; swapped < swaps.size() && swaps[swapped].end <= b; swapped++) {
            const TextSwap& w = swaps[swapped];
            assert(w.at >= a && w.at <= w.end);
            e.append(text.data() + a, w.at - a);
            e.append(w.with.data(), w.with.size());
            a = w.end;
        }
        e.append(text.data() + a, b - a);
    };
    try {
        out.clear();
        if (!any) {
            copy(0, text.size());
            counts.same = e.finish();
            return e.stopped ? -1 : 1;
        }
        const std::vector<Delta>& d = f.deltas;
        auto newv = [&](const Delta& x) {
            assert(x.v >= 0 && x.v < HEADSIZE);  // parsemorphs checked the range
            return tables[size_t(x.channel)][x.v] - 1;
        };
        // Each channel's d lines sorted by new vertex: a counting sort, so
        // that lines naming one vertex keep their order. n lines, the k-th
        // d[at(k)], into to.
        std::vector<int32_t> count(HEADSIZE + 1);
        auto sortby = [&](auto at, int32_t n, int32_t* to) {
            std::fill(count.begin(), count.end(), 0);
            for (int32_t k = 0; k < n; k++) count[size_t(newv(d[size_t(at(k))])) + 1]++;
            for (size_t v = 0; v < size_t(HEADSIZE); v++) count[v + 1] += count[v];
            for (int32_t k = 0; k < n; k++) {
                int32_t i = at(k);
                to[count[size_t(newv(d[size_t(i)]))]++] = i;
            }
        };
        auto line = [&](size_t i) { return d[i].rec() < 0 && renumbered(size_t(d[i].channel)); };
        // note: a channel's lines are sorted when its first is reached: into
        // one small array when each channel's lines follow each other, else
        // each channel's into its own place in an array of them all
        std::vector<int32_t> first, byc;
        bychannel(f, first, byc);
        int32_t most = 0;
        for (size_t c = 0; c < f.channels.size(); c++) most = std::max(most, first[c + 1] - first[c]);
        std::vector<int32_t> sorted(byc.empty() ? size_t(most) : d.size()), next(f.channels.size(), 0);

        out.reserve(put ? Emit::piece + (size_t(1) << 16) : text.size() + 16);
        size_t at = 0;
        for (size_t i = 0; i < d.size() && !e.stopped; i++) {
            if (!line(i)) continue;
            size_t c = size_t(d[i].channel);
            int32_t* to = sorted.data() + (byc.empty() ? 0 : first[c]);
            if (next[c] == 0)
                sortby([&](int32_t k) { return byc.empty() ? first[c] + k : byc[size_t(first[c] + k)]; },
                       first[c + 1] - first[c], to);
            const Delta& s = d[size_t(to[next[c]++])];
            DWords w = dlinewords(text, s);
            // note: the common line, its pieces short and no swap before
            // it, is put together here and appended once
            Line l;
            bool quick = (swapped == swaps.size() || swaps[swapped].end > d[i].at) &&
                         l.add(text, at, d[i].at) && l.add(text, s.at, w.num);
            if (!quick) {
                copy(at, d[i].at);
                out.append(text, s.at, w.num - s.at);
            }
            int v = newv(s);
            if (v == s.v) {
                // as written
                if (!quick || !l.add(text, w.num, w.numend)) quick = false, out.append(text, w.num, w.numend - w.num);
            } else {
                // note: in the number's form, a "+" and as many leading
                // zeros, so that converting back gives its text again
                if (quick) out.append(l.b, l.n), quick = false;
                size_t p = w.num;
                if (text[p] == '+') out += '+';
                if (text[p] == '+' || text[p] == '-') p++;
                char buf[24];
                size_t was = size_t(std::to_chars(buf, buf + sizeof buf, s.v).ptr - buf);
                out.append(w.numend - p - was, '0');
                out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
            }
            if (quick && l.add(text, w.numend, w.end)) {
                out.append(l.b, l.n);
            } else {
                if (quick) out.append(l.b, l.n);
                out.append(text, w.numend, w.end - w.numend);
            }
            at = dlinewords(text, d[i]).end;
            e.tick();
        }
        if (!e.stopped) copy(at, text.size());
        counts.same = e.finish();
        return e.stopped ? -1 : 1;
    } catch (const std::bad_alloc&) {
        out.clear();
        said.push_back(nomemory("morphs"));
        return 0;
    }
}

// The binary morph file's path in f's text written as pmdref.
static std::vector<TextSwap> pmdswap(const Morphs& f, const std::string* pmdref) {
    if (!pmdref || f.pmdrefend <= f.pmdrefat) return {};
    return {TextSwap{f.pmdrefat, f.pmdrefend, *pmdref}};
}

int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out,
                   MorphCounts& counts, Failures& said, const std::string* pmdref) {
    try {
        return renumber(f, tables, out, nullptr, counts, said, pmdswap(f, pmdref));
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        return 0;
    }
}

int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, const TextPut& put,
                   MorphCounts& counts, Failures& said, const std::string* pmdref) {
    try {
        return renumbermorphs(f, tables, put, counts, said, pmdswap(f, pmdref));
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        return 0;
    }
}

int renumbermorphs(const Morphs& f, const std::vector<const int16_t*>& tables, const TextPut& put,
                   MorphCounts& counts, Failures& said, const std::vector<TextSwap>& swaps) {
    std::string buf;
    return renumber(f, tables, buf, &put, counts, said, swaps);
}

// The table of each target: its channel's, for a head morph.
static std::vector<const int16_t*> targettables(const Morphs& f, const std::vector<const int16_t*>& tables) {
    std::vector<const int16_t*> T(f.pmd.targets.size(), nullptr);
    for (size_t c = 0; c < f.channels.size(); c++)
        if (f.channels[c].target >= 0 && tables[c] && headmorph(f.channels[c])) {
            assert(f.pmd.targets[size_t(f.channels[c].target)].numb == HEADSIZE);
            T[size_t(f.channels[c].target)] = tables[c];
        }
    return T;
}

int renumberbinary(const Morphs& f, const std::vector<const int16_t*>& tables, std::string& out, Failures& said) {
    assert(tables.size() == f.channels.size());
    try {
        if (renumberpmd(f.pmd, targettables(f, tables), out)) return 1;
    } catch (const std::bad_alloc&) {
    }
    out.clear();
    said.push_back(nomemory("morphs"));
    return 0;
}

int32_t subdividedmorph(const Morphs& f, const std::vector<const int16_t*>& tables) {
    for (size_t c = 0; c < f.channels.size(); c++)
        if (f.channels[c].target >= 0 && tables[c] && headmorph(f.channels[c]) &&
            subdivided(f.pmd, size_t(f.channels[c].target)))
            return int32_t(c);
    return -1;
}

PmdNamed pmdfor(const Morphs& f, const char* out, std::string& pmdout, std::string& ref) {
    pmdout = plat::NameOf(plat::PathOf(out).replace_extension(".pmd"));
    std::string was = std::string(f.view().substr(f.pmdrefat, f.pmdrefend - f.pmdrefat));
    bool found, quoted = was.size() >= 2 && was.front() == '"' && was.back() == '"';
    ref = posername(pmdout, out, quoted, found);
    // note: a text that names no binary morph file has Poser look beside it, where it goes
    if (f.pmdrefend && !found) return pmdUnfound;
    return ref.compare(ref[0] == '"', 8, ":Runtime") == 0 ? pmdRuntime : pmdFullPath;
}
