// gzip streams for the compressed files, and the bytes a result is written
// as: plain, or compressed again when it was read compressed.
#include "morphs/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "platform/platform.h"

bool isgzip(const std::string& data) {
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

// Gives z the next piece of data once it has taken the last; used counts
// the bytes given so far. zlib counts its buffers in unsigned ints, so a
// piece is at most 1 GiB.
static void feed(z_stream& z, const std::string& data, size_t& used) {
    const size_t step = size_t(1) << 30;
    if (z.avail_in != 0 || used == data.size()) return;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data())) + used;
    z.avail_in = uInt(std::min(step, data.size() - used));
    used += z.avail_in;
}

Gunzip gunzip(const std::string& in, std::string& out, GzipHeader& h, size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return gzNoMemory;
    // The first member's header; zlib stops filling it at the next member.
    gz_header hd{};
    Bytef name[1024], comment[1024], extra[1024];
    hd.name = name, hd.name_max = sizeof name - 1;
    hd.comment = comment, hd.comm_max = sizeof comment - 1;
    hd.extra = extra, hd.extra_max = sizeof extra;
    name[sizeof name - 1] = comment[sizeof comment - 1] = 0;
    inflateGetHeader(&z, &hd);

    Gunzip r = gzOK;
    out.clear();
    size_t used = 0;  // of in
    char buf[1 << 16];
    try {
        for (;;) {
            feed(z, in, used);
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            int e = inflate(&z, Z_NO_FLUSH);
            size_t got = sizeof buf - z.avail_out;
            if (out.size() + got > limit) {
                r = gzTooLarge;
                break;
            }
            out.append(buf, got);
            if (e == Z_STREAM_END) {
                size_t left = z.avail_in + (in.size() - used);
                if (left == 0) break;
                // Another member follows, or the stream is followed by rubbish.
                size_t next = in.size() - left;
                if (left < 2 || static_cast<unsigned char>(in[next]) != 0x1f ||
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
    } catch (const std::bad_alloc&) {
        r = gzNoMemory;
    }
    inflateEnd(&z);
    if (r != gzOK) return r;
    h = GzipHeader{};
    h.mtime = uint32_t(hd.time);
    h.os = hd.os;
    if ((h.hasname = hd.name != Z_NULL)) h.name = reinterpret_cast<char*>(name);
    if ((h.hascomment = hd.comment != Z_NULL)) h.comment = reinterpret_cast<char*>(comment);
    if ((h.hasextra = hd.extra != Z_NULL))
        h.extra.assign(reinterpret_cast<char*>(extra), std::min<size_t>(hd.extra_len, sizeof extra));
    return gzOK;
}

int gzip(const std::string& text, const GzipHeader& h, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return 0;
    // note: the header is set in full (time, system, names), so that the same
    // text gives the same bytes on every system and at every time.
    gz_header hd{};
    hd.time = h.mtime;
    hd.os = h.os;
    std::string name = h.name, comment = h.comment, extra = h.extra;
    if (h.hasname) hd.name = reinterpret_cast<Bytef*>(name.data());
    if (h.hascomment) hd.comment = reinterpret_cast<Bytef*>(comment.data());
    if (h.hasextra) {
        hd.extra = reinterpret_cast<Bytef*>(extra.data());
        hd.extra_len = uInt(extra.size());
    }
    deflateSetHeader(&z, &hd);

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

int packmorphs(const Morphs& f, std::string& text) {
    if (!f.compressed) return 1;
    std::string out;
    if (gzip(text, f.gz, out)) {
        text.swap(out);
        return 1;
    }
    plat::MsgBox(nullptr, "I can't get enough memory", "morphs", plat::boxOK | plat::boxExclamation);
    return 0;
}
