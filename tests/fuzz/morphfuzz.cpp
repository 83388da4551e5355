// libFuzzer target over the morph files: any bytes are read as a Poser file
// (plain or gzip-compressed) and checked; when they read, they are written in
// their own order and converted to each order and back, every result packed
// as it would be written and read again. Bytes that are not a gzip stream are
// tried compressed as well (the mutations seldom make a valid stream). It
// must hold that
// - a plain file reads as the same text compressed, or is refused both ways;
// - a file converted to its own order, or whose text does not change, is
//   written byte for byte as read;
// - what is written reads again, to the text written, with the header read;
// - converting back gives the text read whenever every head morph's d lines
//   were in increasing vertex order, and so a plain file byte for byte;
// - a compressed file unpacks within a limit, with no large allocation
//   (the step runs it with -malloc_limit_mb);
// - a binary morph file ("PZMD") is written as read in its own order, and
//   converted each way reads again and back to its bytes (sorted records).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "head/head.h"
#include "morphs/gzip.h"
#include "morphs/morphs.h"
#include "morphs/packing.h"

static Failures said;  // what went wrong: looked at for the file read
#include "platform/recording/recording.h"
#include "tests/fuzz/fuzzing.h"

namespace {

void put(const std::string& name, const std::string& bytes) {
    if (FILE* f = fopen(name.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

void check(bool ok, const char* what) { fuzzing::check(ok, "morphfuzz", what); }

// Whether every head morph lists its d lines in increasing vertex order
// (equal numbers allowed).
bool increasing(const Morphs& f) {
    std::vector<long long> last(f.channels.size(), -1);
    for (const Delta& d : f.deltas) {
        const Channel& c = f.channels[size_t(d.channel)];
        if (!c.head || c.numbdeltas != HEADSIZE) continue;
        if (d.v < last[size_t(d.channel)]) return false;
        last[size_t(d.channel)] = d.v;
    }
    return true;
}

// Whether a header written from a was read back as b. The XFL byte tells
// how hard the stream was compressed: it holds for the values zlib writes.
bool sameheader(const GzipHeader& a, const GzipHeader& b) {
    bool xfl = a.xfl == b.xfl || (a.xfl != 2 && a.xfl != 4 && b.xfl == 0);
    return xfl && a.mtime == b.mtime && a.os == b.os && a.text == b.text && a.hascrc == b.hascrc &&
           a.hasname == b.hasname && a.hascomment == b.hascomment && a.hasextra == b.hasextra &&
           a.name == b.name && a.comment == b.comment && a.extra == b.extra;
}

// The bytes as a gzip stream, made here so that valid streams are common:
// the last byte picks the header's fields, two members or one, and zero
// bytes after them.
std::string compressed(const std::string& text) {
    unsigned k = text.empty() ? 0 : static_cast<unsigned char>(text.back());
    GzipHeader h;
    h.mtime = 1714564800;
    h.os = 3;
    h.xfl = k & 1 ? 2 : k & 2 ? 4 : 0;
    h.text = k & 4;
    h.hascrc = k & 8;
    if ((h.hasname = k & 16)) h.name = "fuzz.cr2";
    if ((h.hascomment = k & 32)) h.comment = "a comment";
    if ((h.hasextra = k & 64)) h.extra = std::string("ZB\x02\x00\x00\x01", 6);
    std::string a, b;
    size_t half = k & 128 ? text.size() / 2 : text.size();
    check(gzip(text.substr(0, half), h, a) && gzip(text.substr(half), h, b), "compressing failed");
    if (k & 128) a += b;
    if (k & 1) a.append(k & 63, '\0');
    return a;
}

// A binary morph file read alone: its own order gives its bytes; each way
// and back reads again, to the bytes read whenever the head targets'
// records were in increasing vertex order.
void runpmd(const std::string& bytes, const Morphs& f, const std::string& out) {
    std::string own;
    check(renumberbinary(f, std::vector<const int16_t*>(f.channels.size(), nullptr), own, said) == 1 && own == bytes,
          "a binary morph file in its own order is not written as read");
    const bool sorted = increasing(f);
    const int16_t* tables[2][2] = {{b2n, n2b}, {n2b, b2n}};
    for (const auto& t : tables) {
        std::string there, back;
        check(renumberbinary(f, std::vector<const int16_t*>(f.channels.size(), t[0]), there, said) == 1,
              "renumbering a binary morph file failed");
        check(there.size() == bytes.size(), "a binary morph file changed its size");
        put(out, there);
        Morphs g;
        check(readmorphs(g, out.c_str(), said) == 1, "a binary morph file written does not read again");
        check(g.pmdonly && g.channels.size() == f.channels.size() && g.deltas.size() == f.deltas.size(),
              "a binary morph file written has other targets or records");
        check(renumberbinary(g, std::vector<const int16_t*>(g.channels.size(), t[1]), back, said) == 1,
              "renumbering a binary morph file back failed");
        if (sorted) check(back == bytes, "converting a binary morph file back does not give its bytes");
    }
}

// Reads the file of these bytes into f and checks what is done with it;
// false when it does not read.
bool run(const std::string& bytes, Morphs& f) {
    static const std::string dir = fuzzing::folder("morphfuzz");
    static const std::string in = dir + "/in.cr2", out = dir + "/out.cr2";
    put(in, bytes);
    rec::boxes.clear();
    rec::unscripted.clear();
    said.clear();

    // A small limit, so that streams that pass it are common.
    const size_t limit = 1 << 12;
    std::string small;
    GzipHeader h;
    Gunzip z = isgzip(bytes) ? gunzip(bytes, small, h, limit) : gzOK;
    check(small.size() <= limit, "a compressed file unpacked past the limit");

    if (!readmorphs(f, in.c_str(), said)) {
        check(said.size() == 1 && rec::boxes.empty(), "a file refused without one failure saying why");
        return false;
    }
    check(said.empty() && rec::boxes.empty(), "a file read with a failure");
    if (f.pmdonly) {
        runpmd(bytes, f, out);
        return true;
    }
    if (f.compressed) {
        check(z == gzOK || z == gzTooLarge, "a compressed file read whole but not within the limit");
        check(z == gzTooLarge ? f.text.size() > limit : f.text == small, "the limit changed the text");
    }

    MorphCounts c;
    std::string own;
    check(renumbermorphs(f, nullptr, own, c, said) && packmorphs(f, c, own, said), "the file's own order failed");
    check(own == bytes, "a file converted to its own order is not written as read");

    const bool sorted = increasing(f);
    const int16_t* tables[2][2] = {{b2n, n2b}, {n2b, b2n}};
    for (const auto& t : tables) {
        std::string there;
        MorphCounts ct;
        check(renumbermorphs(f, t[0], there, ct, said) == 1, "renumbering failed");
        std::string written = there;
        check(packmorphs(f, ct, written, said) == 1, "packing failed");
        if (ct.same) check(written == bytes, "a file that did not change is not written as read");
        put(out, written);
        Morphs g;
        check(readmorphs(g, out.c_str(), said) == 1, "what was written does not read again");
        check(g.text == there, "what was written reads as another text");
        check(g.compressed == f.compressed && (!f.compressed || sameheader(f.gz, g.gz)),
              "what was written reads with another header");
        check(g.channels.size() == f.channels.size() && g.deltas.size() == f.deltas.size(),
              "what was written has other channels or d lines");
        std::string back;
        MorphCounts cb;
        check(renumbermorphs(g, t[1], back, cb, said) == 1, "renumbering back failed");
        check(cb.renumbered == ct.renumbered && cb.left == ct.left, "converting back counts other channels");
        if (sorted) check(back == f.text, "converting back does not give the text read");
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Morphs f;
    bool read = run(bytes, f);
    // A plain file reads the same compressed.
    if (!isgzip(bytes) && !ispmd(bytes)) {
        Morphs g;
        check(run(compressed(bytes), g) == read, "a file reads otherwise when compressed");
        check(!read || g.text == f.text, "a file reads as another text when compressed");
    }
    return 0;
}
