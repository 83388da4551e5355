// The d line's grammar is stated once (plainline); the parser's quicker
// readers, its statement reader and the reader of the values must agree
// with it on every line, the tricky ones above all.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <string>

#include "mesh/failure.h"
#include "morphs/dlines.h"
#include "morphs/morphs.h"

namespace {

using dline::sv;

struct Line {
    const char* text;  // the line, its line end included
    bool d;            // a d line and nothing else
    bool statement;    // a d statement (before a brace, say)
};

const Line lines[] = {
    {"d 0 0 0 0\n", true, true},
    {"d 12 0.5 -0.25 1.0\n", true, true},
    {"\t d\t7\t.5\t-.5\t+.5 \t\n", true, true},  // tabs, leading points, signs
    {"d +7 1. -2. 3.\n", true, true},              // a signed index, trailing points
    {"d -3 0 0 0\n", true, true},                  // below 0 reads; the channel says it is out
    {"d 1 1e5 -1E-5 2.5e+3\n", true, true},        // exponents
    {"d 1 0.1234567890123456789 0 0\n", true, true},  // more digits than a double holds
    {"d 1 1e400 -1e-400 +7\n", true, true},            // beyond a double's range, either way
    {"d 1 12345678.1234567 -87654321.1234567 .12345678\n", true, true},  // eight digits a side, 15 in all
    {"d 1 123456789.5 1234567.12345678 -0.000000001\n", true, true},    // nine digits a side, 16 in all
    {"d 1 0 0 0 \t \n", true, true},                    // blanks after the last value
    {"d 1 0 0 0\r", true, true},                   // CR line ends
    {"d 1 0 0 0\r\n", true, true},
    {"d 99999999999999999999999 0 0 0\n", true, true},  // a huge index reads, saturated
    {"d 1 0 0 0", true, true},                          // the text's last line, without a line end
    {"d 1 0 0\n", false, false},                         // too few fields
    {"d 1 0 0 0 0\n", false, false},                     // too many
    {"d\n", false, false},
    {"d 1.0 0 0 0\n", false, false},   // an index that is not whole
    {"d 1 . 0 0\n", false, false},     // a point alone
    {"d 1 1e 0 0\n", false, false},    // an exponent without digits
    {"d 1 e5 0 0\n", false, false},    // an exponent without a mantissa
    {"d 1 0x1 0 0\n", false, false},   // hex
    {"d 1 nan 0 0\n", false, false},
    {"d 1 inf 0 0\n", false, false},
    {"d 1 --1 0 0\n", false, false},   // two signs
    {"d 1 1-2 0 0\n", false, false},   // a sign inside
    {"d 1 1.2.3 0 0\n", false, false}, // two points
    {"d + 0 0 0\n", false, false},     // a sign alone
    {"dd 1 0 0 0\n", false, false},
    {"D 1 0 0 0\n", false, false},
    {"d 1 0 0 0 }\n", false, true},  // a brace ends the statement: a d line before it
    {"d 1,0 0 0\n", false, false},
};

// The line alone in a text, padded so that the quickest reader may take it.
struct Padded {
    std::string t;
    size_t p, e;  // the line's start and its end (its line end, or the text's)
    explicit Padded(const Line& l) {
        std::string s = l.text;
        bool ended = s.back() == '\n' || s.back() == '\r';
        t = "\n" + s;
        p = 1;
        e = t.find_first_of("\r\n", p);
        if (e == std::string::npos) e = t.size();
        if (ended) t += std::string(80, 'x');  // room for 64 bytes at a time
    }
};

TEST(DLines, QuickReadersAgreeWithTheGrammar) {
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        Padded x(l);
        size_t at = 0;
        sv num, last;
        long long v = 0;
        ASSERT_EQ(dline::plainline(x.t.data(), x.p, x.e, at, num, last, v), l.d);

        size_t e2 = 0, at2 = 0;
        sv num2, last2;
        long long v2 = 0;
        ASSERT_EQ(dline::fastline(x.t.data(), x.p, x.t.size(), e2, at2, num2, last2, v2), l.d);
        if (l.d) {
            EXPECT_EQ(e2, x.e);
            EXPECT_EQ(at2, at);
            EXPECT_EQ(num2, num);
            EXPECT_EQ(last2, last);
            EXPECT_EQ(v2, v);
        }
        // the quickest may leave a line to fastline, but never read it otherwise
        size_t e3 = 0, at3 = 0;
        sv num3, last3;
        long long v3 = 0;
        if (dline::quick(x.t.data(), x.p, x.t.size(), e3, at3, num3, last3, v3)) {
            EXPECT_TRUE(l.d);
            EXPECT_EQ(e3, x.e);
            EXPECT_EQ(at3, at);
            EXPECT_EQ(num3, num);
            EXPECT_EQ(last3, last);
            EXPECT_EQ(v3, v);
        }
    }
#ifdef __SSE2__
    // the common form is the quickest reader's own
    Padded common(lines[1]);
    size_t e = 0, at = 0;
    sv num, last;
    long long v = 0;
    EXPECT_TRUE(dline::quick(common.t.data(), common.p, common.t.size(), e, at, num, last, v));
    EXPECT_EQ(v, 12);
#endif
}

// A d line's words and values found again from its "d" alone, as a record
// keeps it, are those the grammar reads: the line padded (read from bit
// masks) and the line the text's last (read byte by byte).
TEST(DLines, WordsAndValuesFoundAgainFromTheD) {
    for (const Line& l : lines) {
        if (!l.d) continue;
        SCOPED_TRACE(l.text);
        Padded padded(l);
        std::string last = "\n" + std::string(l.text);
        for (const std::string& t : {padded.t, last}) {
            size_t e = t.find_first_of("\r\n", 1), at = 0;
            sv num, lastword;
            long long v = 0;
            ASSERT_TRUE(dline::plainline(t.data(), 1, e == std::string::npos ? t.size() : e, at, num, lastword, v));
            dline::Words w = dline::wordsat(t.data(), at, t.size());
            EXPECT_EQ(w.num, size_t(num.data() - t.data()));
            EXPECT_EQ(w.numend, w.num + num.size());
            EXPECT_EQ(w.end, size_t(lastword.data() - t.data()) + lastword.size());
            // the values as from_chars reads each word, a "+" taken off;
            // one it cannot hold is left as it was
            double want[3] = {-1, -1, -1}, got[3] = {-1, -1, -1};
            size_t p = w.numend;
            for (double& x : want) {
                while (t[p] == ' ' || t[p] == '\t') p++;
                size_t q = t.find_first_of(" \t\r\n", p);
                if (q == std::string::npos) q = t.size();
                std::from_chars(t.data() + p + (t[p] == '+'), t.data() + q, x);
                p = q;
            }
            dline::valuesat(t.data(), at, t.size(), got);
            for (int k = 0; k < 3; k++) EXPECT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want[k])) << k;
        }
    }
}

// The values read from bit masks with the line, packed in a word, unpack
// to the doubles from_chars reads, bit for bit; those that do not fit (more
// than seven digits, more than 19 bits at the longest fraction of the three)
// are left to the text, as is a line in the text's last bytes.
TEST(DLines, PackedValuesAreWhatFromCharsReads) {
#ifdef __SSE2__
    struct Case {
        const char* values;
        bool packs;
    };
    const Case cases[] = {
        {"0.006256 -0.012345 0.000001", true},  // as Poser writes them
        {"0.524287 -0.524287 0", true},         // the most 19 bits hold at six decimals
        {"0.524288 0 0", false},
        {"+0.000001 -0.524287 0.100000", true},
        {"0.999999 0.000000 0.000000", false},  // Poser's form, more than 19 bits
        {"0.012345 0.0123 0.012345", true},     // one shorter: the others' six decimals
        {"00.012345 0 0", false},               // eight digits, a leading zero among them
        {"-0.000000 -0 +0", true},              // zeros keep their signs
        {".5 -.5 +.5", true},
        {"1. -2. 3.", true},
        {"0.5 0.00123 3", true},                // fractions of other lengths, at the longest
        {"0.5 0.00123 7", false},               // 7 at five decimals is 700000
        {"1.5 0.000001 -2", false},             // 1.5 at six decimals is 1500000
        {".0000001 0 0", true},                 // seven decimals
        {"0.0000001 0 0", false},               // eight digits
        {"12345678 0 0", false},
        {"0.1234567 0 0", false},               // seven digits, but more than 19 bits
        {"0 0 0.1234567", false},
        {"0000123 0 0", true},
        {"1e5 0 0", false},                     // an exponent: fastline's
    };
    for (const Case& c : cases) {
        std::string line = std::string("\t\t\t\td 17 ") + c.values + "\n";
        for (size_t room : {size_t(80), size_t(0)}) {
            SCOPED_TRACE(line + " and " + std::to_string(room) + " bytes after it");
            // note: at the text's end, the line is padded before it to the
            // 64 bytes the quickest reader reads
            size_t pad = room ? 0 : 64 - line.size();
            std::string t = "\n" + std::string(pad, ' ') + line + std::string(room, 'x');
            size_t e = 0, at = 0;
            sv num, last;
            long long v = 0;
            dline::Packed packed(12345);
            bool quick = dline::quick(t.data(), 1, t.size(), e, at, num, last, v, &packed);
            if (!quick) {
                EXPECT_FALSE(c.packs);
                continue;
            }
            // those left to the text leave got as it was
            double want[3] = {-1, -1, -1}, got[3] = {-1, -1, -1};
            bool packs = c.packs && room > 0;
            if (packs) dline::valuesat(t.data(), at, t.size(), want);
            EXPECT_EQ(dline::unpack(packed, got), packs);
            for (int k = 0; k < 3; k++) EXPECT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want[k])) << k;
        }
    }
    // every line the quickest reader takes packs or is left to the text
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        Padded x(l);
        size_t e = 0, at = 0;
        sv num, last;
        long long v = 0;
        dline::Packed packed(0);
        double want[3], got[3];
        if (dline::quick(x.t.data(), x.p, x.t.size(), e, at, num, last, v, &packed) && dline::unpack(packed, got)) {
            dline::valuesat(x.t.data(), at, x.t.size(), want);
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(std::bit_cast<uint64_t>(got[k]), std::bit_cast<uint64_t>(want[k])) << k;
        }
    }
#endif
}

// The same lines as a whole file's only d line: the statement reader (one
// block) and the block readers (small blocks) take it as the grammar does.
TEST(DLines, TheParserTakesWhatTheGrammarTakes) {
    for (const Line& l : lines) {
        std::string s = l.text;
        if (s.back() != '\n' && s.back() != '\r') s += "\n";
        std::string text = "{\nactor head:1\n{\nchannels\n{\ntargetGeom Smile\n{\nindexes 1\nnumbDeltas 3502\ndeltas\n{\n" +
                           s + "}\n}\n}\n}\n}\n";
        for (size_t block : {size_t(0), size_t(7), size_t(64)}) {
            SCOPED_TRACE(std::string(l.text) + " in blocks of " + std::to_string(block));
            Morphs f;
            f.text = text;
            Failures said;
            int r = parsemorphs(f, block, said);
            bool notd = false;
            for (const Failure& x : said) notd |= x.why.find("not a d line of four numbers") != std::string::npos;
            EXPECT_EQ(notd, !l.statement);
            if (l.d && r == 1) {
                EXPECT_EQ(f.deltas.size(), 1u);
            }
        }
    }
}

// The values of a d line are what from_chars reads, read the quick way or
// not, padded or not.
TEST(DLines, ValuesAreWhatFromCharsReads) {
    const char* values[] = {"0",     "-0",     "1.",        ".5",     "-.5",        "0.1234567",
                            "123456789012345", "1234567890123456", "0.30000000000000004", "1e5",
                            "-1E-5", "2.5e+3", "1e400",     "1e-400", "00000000000000000001.5", "7.0000000"};
    for (const char* w : values) {
        SCOPED_TRACE(w);
        std::string s = std::string(w) + " ";
        double want = -1;
        std::from_chars(s.data(), s.data() + s.size() - 1, want);
        for (bool padded : {false, true}) {
            std::string t = s + std::string(padded ? 8 : 0, ' ');
            double got = -1;
            const char* end = dline::decimalat(t.data(), t.data() + s.size() - 1, padded, got);
            EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << got << " " << want;
            EXPECT_EQ(end, t.data() + s.size() - 1);
        }
    }
}

}  // namespace
