// gzip streams, through zlib: the compressed Poser files (.crz, .p2z, .pzz,
// .fcz) and compressed geometry (.obz) are gzip streams of their text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// The gzip header of a compressed file, to write the result alike.
struct GzipHeader {
    uint32_t mtime = 0;
    int os = 255;  // unknown
    int xfl = 0;   // 2: compressed hardest, 4: fastest
    bool text = false;  // the FTEXT flag
    bool hascrc = false;  // a CRC of the header follows it
    bool hasname = false, hascomment = false, hasextra = false;
    std::string name, comment, extra;
};

// Whether data starts as a gzip stream does.
bool isgzip(std::string_view data);

// note: a gzip stream can unpack to far more than its size; a file whose
// text passes this is refused rather than let to fill the memory or disk.
constexpr size_t GZIPLIMIT = size_t(1) << 30;

// What gunzip found.
enum Gunzip { gzOK, gzDamaged, gzTooLarge, gzNoMemory };

// The text of the gzip stream in (one or more members, nothing after them
// but zero bytes, as gzip allows), handed to put a piece at a time, and the
// first member's header into h. Stops at gzTooLarge before the text passes
// limit bytes; put returning false stops it at gzNoMemory.
Gunzip gunzip(std::string_view in, const std::function<bool(const char*, size_t)>& put, GzipHeader& h,
              size_t limit);
// The same into out.
Gunzip gunzip(std::string_view in, std::string& out, GzipHeader& h, size_t limit);

// text as one gzip member with header h, compressed the same way every
// time (as hard as h's XFL says). Returns 0 when memory runs out.
int gzip(const std::string& text, const GzipHeader& h, std::string& out);

// A gzip member written a piece at a time to a stream, compressed as zlib
// does by default under a header with no name and no time, so that the same
// text gives the same bytes everywhere; or under header h, compressed as
// gzip() compresses it, the same bytes as gzip() makes of the whole text.
struct GzipWriter {
    FILE* fp;
    void* z = nullptr;  // zlib's stream; null when it could not be made
    bool ok;

    explicit GzipWriter(FILE* f);
    GzipWriter(FILE* f, const GzipHeader& h);
    ~GzipWriter();
    // Compresses n bytes of the text to the stream; false once anything failed.
    bool put(const char* p, size_t n);
    // Ends the member; false when it, or anything before, failed.
    bool finish();
    GzipWriter(const GzipWriter&) = delete;
    GzipWriter& operator=(const GzipWriter&) = delete;
};

// The first bytes of the text of the gzip stream that starts with the n
// bytes at in, into out (at most cap bytes): how many, fewer where the
// stream ends, is cut short or is damaged.
size_t gunzipfirst(const unsigned char* in, size_t n, unsigned char* out, size_t cap);
