// Reading an OBJ file as blocks cut at line ends, several blocks at once.
// A line starts at offset 0 and after every LF or CR; a block of the
// nominal range [from, to) holds the lines that start in that range, so
// every line belongs to exactly one block, however long it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mesh/mesh.h"
#include "mesh/objlines.h"
#include "platform/files/files.h"

// How the lines of a block ended.
enum BlockEnd {
    blockDone,     // after the block's last line
    blockStopped,  // the line function stopped it
    blockFailed,   // no buffer could be had (Pass::lines: or no stream)
};

// The piece read at a time past the block's range, for its last line's
// rest, and what a buffer has beyond the line that runs on.
constexpr size_t TAILPIECE = 4096;
// Zero bytes after the text in a buffer: the number helpers load eight
// bytes at a time (see objnumbers.h).
constexpr size_t SLACK = sizeof(uint64_t);

// The same lines from a file mapped whole (plat::FileView): text[0, size)
// and zeros after it. One run for the block, in place: the bytes after its
// end are the next line's or zeros, and a line's own end is never a digit.
template <class F>
BlockEnd viewruns(const char* text, int64_t size, int64_t from, int64_t to, F&& run) {
    if (to > size) to = size;
    int64_t b = 0;
    if (from) {
        const char* q = lineend(text + from - 1, text + size, true);
        if (!q) return blockDone;
        b = q - text + 1;
    }
    if (b >= to) return blockDone;
    const char* q = lineend(text + (to - 1 > b ? to - 1 : b), text + size, true);
    int64_t e = q ? q - text + 1 : size;
    return run(text + b, text + e, b) ? blockDone : blockStopped;
}

// One worker's stream of the file and its buffer.
struct BlockFile {
    FILE* fp = nullptr;
    char* buf = nullptr;
    size_t cap = 0;

    BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile() {
        if (fp) fclose(fp);
        free(buf);
    }

    // The lines that start in [from, to), as runs: run(b, e, offset) for
    // stretches of whole lines, each with its line end but the file's last,
    // in order, b being at the file's byte offset. The bytes from e up to
    // e + SLACK are readable and never digits (NULs past the file's last
    // byte), so number scanners may stop at the first non-digit. chunk is
    // the most read at a time within the range. run returns false to stop.
    template <class F>
    BlockEnd runs(int64_t from, int64_t to, size_t chunk, F&& run);

private:
    // note: plain realloc, no box: workers must not show messages. The
    // first buffer has room for the line that runs on from one piece to the
    // next, so that it does not double at once.
    bool room(size_t n) {
        if (n <= cap) return true;
        size_t c = cap * 2 > n ? cap * 2 : n + TAILPIECE;
        char* b = static_cast<char*>(realloc(buf, c));
        if (!b) return false;
        plat::Prefault(b, c);
        buf = b;
        cap = c;
        return true;
    }
    bool seek(int64_t off) { return plat::Seek(fp, off); }
};

template <class F>
BlockEnd BlockFile::runs(int64_t from, int64_t to, size_t chunk, F&& run) {
    int64_t pos = from ? from - 1 : 0;  // the file offset of buf[0]
    if (from && !seek(pos)) return blockDone;  // note: only a stream that cannot seek, read as one block
    size_t have = 0, p = 0;             // bytes in buf; the next line's start
    bool first = from != 0, cr = false;
    for (;;) {
        if (p) {  // keep only the line that runs on
            memmove(buf, buf + p, have - p);
            pos += int64_t(p);
            have -= p;
            p = 0;
        }
        int64_t left = to - (pos + int64_t(have));
        size_t want = left > 0 ? (uint64_t(left) < chunk ? size_t(left) : chunk) : (have > TAILPIECE ? have : TAILPIECE);
        if (!room(have + want + SLACK)) return blockFailed;
        size_t n = fread(buf + have, 1, want, fp);
        if (!cr && memchr(buf + have, '\r', n)) cr = true;
        have += n;
        bool eof = n < want;
        memset(buf + have, 0, SLACK);
        if (first) {
            const char* q = lineend(buf, buf + have, cr);
            if (!q) {
                if (eof || pos + int64_t(have) >= to) return blockDone;
                p = have;
                continue;
            }
            p = size_t(q - buf) + 1;
            first = false;
        }
        if (pos + int64_t(p) >= to) return blockDone;
        // the block's last line ends at the first line end from the byte
        // before the range's end; before it, runs end after the last line
        // end read
        size_t stop = p;
        bool last = false;
        if (to - pos <= int64_t(have)) {
            size_t lim = size_t(to - pos) - 1;
            const char* q = lineend(buf + (lim > p ? lim : p), buf + have, cr);
            if (q) stop = size_t(q - buf) + 1, last = true;
        }
        if (!last && eof) stop = have, last = true;
        if (!last)
            for (size_t i = have; i > p; i--)
                if (buf[i - 1] == '\n' || buf[i - 1] == '\r') {
                    stop = i;
                    break;
                }
        if (stop > p && !run(buf + p, buf + stop, pos + int64_t(p))) return blockStopped;
        if (last) return blockDone;
        p = stop;
    }
}
