// gzip streams: unpacking one whole, packing a text whole or a piece at a
// time.
#include "mesh/gzip.h"

#include <zlib.h>
#ifdef ZEMBRAKO_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <new>
#include <string>

#include "mesh/mesh.h"
#include "platform/files/files.h"

bool isgzip(std::string_view data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

// Gives z the next piece of data once it has taken the last; used counts
// the bytes given so far. zlib counts its buffers in unsigned ints, so a
// piece is at most 1 GiB.
static void feed(z_stream& z, std::string_view data, size_t& used) {
    const size_t step = size_t(1) << 30;
    if (z.avail_in != 0 || used == data.size()) return;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data())) + used;
    z.avail_in = uInt(std::min(step, data.size() - used));
    used += z.avail_in;
}

// The header of the gzip member at the start of in, which zlib has read
// whole and found sound.
static void header(std::string_view in, GzipHeader& h) {
    auto byte = [&](size_t i) { return i < in.size() ? static_cast<unsigned char>(in[i]) : 0u; };
    // a zero-terminated field from i on, i moved past it
    auto field = [&](size_t& i) {
        size_t e = std::min(in.find('\0', i), in.size());
        std::string t(in.substr(std::min(i, in.size()), e - std::min(i, in.size())));
        i = e + 1;
        return t;
    };
    unsigned flg = byte(3);
    h = GzipHeader{};
    h.mtime = byte(4) | byte(5) << 8 | byte(6) << 16 | uint32_t(byte(7)) << 24;
    h.xfl = int(byte(8));
    h.os = int(byte(9));
    h.text = flg & 1;
    h.hascrc = flg & 2;
    size_t i = 10;
    if ((h.hasextra = flg & 4)) {
        size_t n = byte(10) | byte(11) << 8;
        i = std::min<size_t>(12, in.size());
        h.extra = std::string(in.substr(i, n));
        i += n;
    }
    if ((h.hasname = flg & 8)) h.name = field(i);
    if ((h.hascomment = flg & 16)) h.comment = field(i);
}

Gunzip gunzip(std::string_view in, const std::function<bool(const char*, size_t)>& put, GzipHeader& h,
              size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return gzNoMemory;
    Gunzip r = gzOK;
    size_t used = 0;  // of in
    size_t made = 0;  // of the text
    char buf[1 << 16];
    try {
        for (;;) {
            feed(z, in, used);
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            int e = inflate(&z, Z_NO_FLUSH);
            size_t got = sizeof buf - z.avail_out;
            if (got > limit - made) {
                r = gzTooLarge;
                break;
            }
            made += got;
            if (got && !put(buf, got)) {
                r = gzNoMemory;
                break;
            }
            if (e == Z_STREAM_END) {
                // Another member follows, or zero bytes to the end (the
                // padding some tools add), or rubbish.
                size_t next = in.size() - (z.avail_in + (in.size() - used));
                if (in.find_first_not_of('\0', next) == std::string_view::npos) break;
                if (in.size() - next < 2 || static_cast<unsigned char>(in[next]) != 0x1f ||
                    static_cast<unsigned char>(in[next + 1]) != 0x8b) {
                    r = gzDamaged;
                    break;
                }
                inflateReset(&z);
            } else if (e == Z_MEM_ERROR) {
                r = gzNoMemory;
                break;
            } else if (e != Z_OK && !(e == Z_BUF_ERROR && got == 0 && z.avail_in == 0 && used < in.size())) {
                r = gzDamaged;  // a data error, or the stream ends early
                break;
            }
        }
        if (r == gzOK) header(in, h);
    } catch (const std::bad_alloc&) {
        r = gzNoMemory;
    }
    inflateEnd(&z);
    return r;
}

#ifdef ZEMBRAKO_LIBDEFLATE
// The whole stream at once into out, sized by the last member's ISIZE: true
// when every member unpacked and nothing but zero bytes follows. Anything
// else (several members of other sizes, damage, a text past limit, no
// memory) is left to zlib, which says what went wrong as it always has.
static bool gunzipwhole(std::string_view in, std::string& out, GzipHeader& h, size_t limit) {
    if (in.size() < 18) return false;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(in.data()) + in.size() - 4;
    size_t isize = t[0] | t[1] << 8 | t[2] << 16 | size_t(t[3]) << 24;
    // note: deflate makes at most 1032 bytes of a byte, so a larger size is
    // a damaged trailer, not a reason to take that much memory
    if (isize > limit || isize / 1032 > in.size()) return false;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    bool ok = false;
    try {
        out.reserve(isize);
        plat::Prefault(out.data(), isize);
        out.resize(isize);
        size_t used = 0, made = 0;
        for (;;) {
            size_t inn = 0, outn = 0;
            // note: libdeflate passes over a header's own CRC; zlib checks it
            if (in.size() - used < 10 || (in[used + 3] & 2)) break;
            if (libdeflate_gzip_decompress_ex(d, in.data() + used, in.size() - used, out.data() + made,
                                              out.size() - made, &inn, &outn) != LIBDEFLATE_SUCCESS)
                break;
            used += inn, made += outn;
            if (in.find_first_not_of('\0', used) == std::string_view::npos) {
                ok = made == out.size();
                break;
            }
            if (made == out.size()) break;  // another member: its size is not known
        }
    } catch (const std::bad_alloc&) {
    }
    libdeflate_free_decompressor(d);
    if (ok) header(in, h);
    else out.clear();
    return ok;
}
#endif

Gunzip gunzip(std::string_view in, std::string& out, GzipHeader& h, size_t limit) {
    out.clear();
#ifdef ZEMBRAKO_LIBDEFLATE
    if (gunzipwhole(in, out, h, limit)) return gzOK;
    // note: the memory of a failed try goes back before zlib starts
    std::string().swap(out);
#endif
    return gunzip(
        in,
        [&out](const char* p, size_t n) {
            out.append(p, n);
            return true;
        },
        h, limit);
}

namespace {

// A deflate stream writing one gzip member under a header of its own.
struct Deflater {
    z_stream z{};
    gz_header hd{};
    std::string name, comment, extra;  // what hd points at, until the header is out
};

}  // namespace

// Starts d for a member with header h, compressed as hard as its XFL says;
// false when zlib cannot.
static bool start(Deflater& d, const GzipHeader& h) {
    // note: zlib writes XFL 2 at level 9, 4 at level 1, else 0
    int level = h.xfl == 2 ? 9 : h.xfl == 4 ? 1 : Z_DEFAULT_COMPRESSION;
    if (deflateInit2(&d.z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // note: the header is set in full (time, system, names), so that the same
    // text gives the same bytes on every system and at every time.
    d.hd.text = h.text;
    d.hd.time = h.mtime;
    d.hd.os = h.os;
    d.hd.hcrc = h.hascrc;
    d.name = h.name, d.comment = h.comment, d.extra = h.extra;
    if (h.hasname) d.hd.name = reinterpret_cast<Bytef*>(d.name.data());
    if (h.hascomment) d.hd.comment = reinterpret_cast<Bytef*>(d.comment.data());
    if (h.hasextra) {
        d.hd.extra = reinterpret_cast<Bytef*>(d.extra.data());
        d.hd.extra_len = uInt(d.extra.size());
    }
    deflateSetHeader(&d.z, &d.hd);
    return true;
}

int gzip(const std::string& text, const GzipHeader& h, std::string& out) {
    Deflater d;
    if (!start(d, h)) return 0;
    z_stream& z = d.z;
    bool ok = true;
    out.clear();
    size_t used = 0;
    char buf[1 << 16];
    try {
        for (int e = Z_OK; e != Z_STREAM_END;) {
            feed(z, text, used);
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            e = deflate(&z, used == text.size() ? Z_FINISH : Z_NO_FLUSH);
            if (e == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            out.append(buf, sizeof buf - z.avail_out);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    deflateEnd(&z);
    return ok;
}

GzipWriter::GzipWriter(FILE* f) : GzipWriter(f, GzipHeader{}) {}

GzipWriter::GzipWriter(FILE* f, const GzipHeader& h) : fp(f), ok(false) {
    Deflater* d = new (std::nothrow) Deflater;
    if (!d) return;
    bool started = false;
    try {
        started = start(*d, h);
    } catch (const std::bad_alloc&) {
    }
    if (!started) {
        delete d;
        return;
    }
    z = d;
    ok = true;
}

GzipWriter::~GzipWriter() {
    if (!z) return;
    deflateEnd(&static_cast<Deflater*>(z)->z);
    delete static_cast<Deflater*>(z);
}

// Runs deflate over what s holds with flush, writing what it makes to fp.
static bool drain(z_stream& s, int flush, FILE* fp) {
    char buf[1 << 16];
    for (;;) {
        s.next_out = reinterpret_cast<Bytef*>(buf);
        s.avail_out = sizeof buf;
        int e = deflate(&s, flush);
        size_t got = sizeof buf - s.avail_out;
        if (e == Z_STREAM_ERROR || (got && fwrite(buf, 1, got, fp) != got)) return false;
        if (flush == Z_FINISH ? e == Z_STREAM_END : s.avail_in == 0 && s.avail_out != 0) return true;
    }
}

bool GzipWriter::put(const char* p, size_t n) {
    while (ok && n) {
        z_stream& s = static_cast<Deflater*>(z)->z;
        size_t k = std::min(n, size_t(1) << 30);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p));
        s.avail_in = uInt(k);
        ok = drain(s, Z_NO_FLUSH, fp);
        p += k;
        n -= k;
    }
    return ok;
}

bool GzipWriter::finish() {
    if (ok) ok = drain(static_cast<Deflater*>(z)->z, Z_FINISH, fp);
    return ok;
}

size_t gunzipfirst(const unsigned char* in, size_t n, unsigned char* out, size_t cap) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(std::min(n, size_t(1) << 30));
    z.next_out = out;
    z.avail_out = uInt(std::min(cap, size_t(1) << 30));
    while (z.avail_out && inflate(&z, Z_NO_FLUSH) == Z_OK) {
    }
    size_t got = size_t(z.next_out - out);
    inflateEnd(&z);
    return got;
}
