// The block structure of Poser's files: statements, the "{" and "}" that
// open and close blocks, and the channels and d lines inside them, checked
// as they are met.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "mesh/failure.h"
#include "morphs/morphs.h"

namespace {

using sv = std::string_view;

// note: Poser splits its files into words at any white space, and a brace is
// a word of its own; braces inside longer words are not braces. Within a
// line: space, tab and every control byte but the line ends.
inline bool inlinesep(unsigned char c) { return c <= 32 && c != '\n' && c != '\r'; }

// Far beyond any vertex count: longer numbers stop growing here.
const long long huge = 1000000000000000LL;

// An optional sign and digits.
bool integer(sv t, long long& v) {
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
bool decimal(sv t) {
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

// "head" or "head:N".
bool headname(sv w) {
    if (w == "head") return true;
    if (w.size() < 6 || w.substr(0, 5) != "head:") return false;
    for (char c : w.substr(5))
        if (c < '0' || c > '9') return false;
    return true;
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
    const std::string& text;
    std::vector<Frame> stack;
    std::vector<size_t> indexesat;  // where each channel's "indexes" is
    std::vector<size_t> firstdelta;  // each channel's first d line in f.deltas
    long long lineno = 0;
    Failures* said = nullptr;  // where the fault goes
    const char* file = "";     // the name it gives

    // The statement being gathered: its words (the first five kept) and
    // where it is; then the last one finished, which names the next block.
    static const int keep = 5;
    sv word[keep];
    size_t wordat[keep];
    int nwords = 0;
    sv name[2];  // first two words of the last statement at this depth
    long long nameline = 0;
    bool named = false;

    Parser(Morphs& f_) : f(f_), text(f_.text) {}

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
            if (nwords != 5 || word[0] != "d" || !integer(word[1], v) || !decimal(word[2]) ||
                !decimal(word[3]) || !decimal(word[4]))
                return fail(wordat[0], lineno, "not a d line of four numbers");
            f.deltas.push_back(Delta{wordat[0], wordat[4] + word[4].size(), wordat[1],
                                     wordat[1] + word[1].size(), v, lineno, top->channel});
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
        name[0] = word[0];
        name[1] = nwords > 1 ? word[1] : sv();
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
            firstdelta.push_back(f.deltas.size());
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
    bool closechannel(int32_t k) {
        Channel& c = f.channels[size_t(k)];
        const Delta* out = nullptr;
        for (size_t i = firstdelta[size_t(k)]; i < f.deltas.size() && !out; i++) {
            const Delta& d = f.deltas[i];
            if (d.channel == k && (d.v < 0 || (c.numbdeltas >= 0 && d.v >= c.numbdeltas))) out = &d;
        }
        // note: a binary channel keeps its "indexes" but not its d lines; one
        // that has d lines after all is read as they say
        c.binary = c.binary && !c.ndeltas;
        bool miscount = c.indexes >= 0 && c.indexes != c.ndeltas && !c.binary;
        char why[128];
        if (out && !(miscount && c.indexesline < out->line)) {
            // note: the number as written, which may be longer than any count
            int n = int(std::min<size_t>(out->numend - out->num, 40));
            const char* v = text.data() + out->num;
            if (out->v < 0) snprintf(why, sizeof why, "vertex %.*s is below 0", n, v);
            else
                snprintf(why, sizeof why, "vertex %.*s is outside 0..%lld (numbDeltas %lld)", n, v,
                         c.numbdeltas - 1, c.numbdeltas);
            return fail(out->at, out->line, why);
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
        return fr.kind != kChannel || closechannel(fr.channel);
    }

    // One line, [b, e), without its line end.
    bool line(size_t b, size_t e) {
        size_t p = b;
        if (b == 0 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) p = 3;  // a byte order mark
        for (;;) {
            while (p < e && inlinesep(static_cast<unsigned char>(text[p]))) p++;
            if (p == e) break;
            size_t s = p;
            while (p < e && !inlinesep(static_cast<unsigned char>(text[p]))) p++;
            sv w(text.data() + s, p - s);
            if (w == "{" || w == "}") {
                if (!statement()) return false;
                if (w == "{") open(s);
                else if (!close(s)) return false;
                continue;
            }
            if (nwords < keep) word[nwords] = w, wordat[nwords] = s;
            nwords = nwords < keep ? nwords + 1 : keep + 1;
        }
        if (nwords >= 2 && (word[0] == "morphBinaryFile" || word[0] == "injectPMDFileMorphs") && !f.pmdrefend &&
            (stack.empty() || stack.back().kind == kOther)) {
            // note: the rest of the line, as a path may hold spaces
            size_t end = e;
            while (inlinesep(static_cast<unsigned char>(text[end - 1]))) end--;
            f.pmdrefat = wordat[1], f.pmdrefend = end;
        }
        return statement();
    }

    bool run() {
        size_t n = text.size(), b = 0;
        for (;;) {
            size_t e = b;
            while (e < n && text[e] != '\n' && text[e] != '\r') e++;
            lineno++;
            if (!line(b, e)) return false;
            if (e >= n) break;
            b = e + 1 + (text[e] == '\r' && e + 1 < n && text[e + 1] == '\n');
            if (b >= n) break;
        }
        if (!stack.empty()) return fail(stack.back().brace, stack.back().line, "the file ends before this { is closed");
        return true;
    }
};

// The lines whose first word is "d": the d lines a file can have, but for
// any that share a line with a brace.
size_t dlines(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0, e = text.size(); i < e;) {
        while (i < e && (text[i] == ' ' || text[i] == '\t')) i++;
        if (i + 1 < e && text[i] == 'd' && inlinesep(static_cast<unsigned char>(text[i + 1]))) n++;
        const void* eol = memchr(text.data() + i, '\n', e - i);
        // note: a file with CR line ends is one line here and reserves nothing
        i = eol ? size_t(static_cast<const char*>(eol) - text.data()) + 1 : e;
    }
    return n;
}

}  // namespace

int parsemorphs(Morphs& f, Failures& said, const char* file) {
    f.channels.clear();
    f.deltas.clear();
    f.actors = 0;
    f.pmdrefat = f.pmdrefend = 0;
    // note: a d line takes ten bytes at least ("d 0 0 0 0" and a separator),
    // so that lines which only start like one reserve no more than the text
    // can hold: a small compressed file of them would ask for a huge block
    f.deltas.reserve(std::min(dlines(f.text), f.text.size() / 10 + 1));
    Parser p(f);
    p.said = &said;
    p.file = file;
    return p.run() ? 1 : 0;
}
