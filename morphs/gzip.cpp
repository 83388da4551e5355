// gzip streams for the compressed files, and the bytes a result is written
// as: plain, or compressed again when it was read compressed.
#include "morphs/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <string>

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

// The header of the gzip member at the start of in, which zlib has read
// whole and found sound.
static void header(const std::string& in, GzipHeader& h) {
    auto byte = [&](size_t i) { return i < in.size() ? static_cast<unsigned char>(in[i]) : 0u; };
    // a zero-terminated field from i on, i moved past it
    auto field = [&](size_t& i) {
        size_t e = std::min(in.find('\0', i), in.size());
        std::string t = in.substr(std::min(i, in.size()), e - std::min(i, in.size()));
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
        h.extra = in.substr(i, n);
        i += n;
    }
    if ((h.hasname = flg & 8)) h.name = field(i);
    if ((h.hascomment = flg & 16)) h.comment = field(i);
}

Gunzip gunzip(const std::string& in, std::string& out, GzipHeader& h, size_t limit) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return gzNoMemory;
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
                // Another member follows, or zero bytes to the end (the
                // padding some tools add), or rubbish.
                size_t next = in.size() - (z.avail_in + (in.size() - used));
                if (in.find_first_not_of('\0', next) == std::string::npos) break;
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

int gzip(const std::string& text, const GzipHeader& h, std::string& out) {
    z_stream z{};
    // note: zlib writes XFL 2 at level 9, 4 at level 1, else 0
    int level = h.xfl == 2 ? 9 : h.xfl == 4 ? 1 : Z_DEFAULT_COMPRESSION;
    if (deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    // note: the header is set in full (time, system, names), so that the same
    // text gives the same bytes on every system and at every time.
    gz_header hd{};
    hd.text = h.text;
    hd.time = h.mtime;
    hd.os = h.os;
    hd.hcrc = h.hascrc;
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

// 1 when name ends in .crz or .pzz, 0 in .cr2 or .pz2, -1 otherwise.
static int compressedname(const std::string& name) {
    if (name.size() < 4) return -1;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    if (ext == ".crz" || ext == ".pzz") return 1;
    if (ext == ".cr2" || ext == ".pz2") return 0;
    return -1;
}

// The name a gzip header keeps for the output name: its own file name, with
// a compressed ending turned into the plain one (what gunzip -N restores).
static std::string storedname(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    std::string s = slash == std::string::npos ? name : name.substr(slash + 1);
    static const char* const endings[][2] = {
        {".crz", ".cr2"}, {".p2z", ".pz2"}, {".pzz", ".pz3"}, {".fcz", ".fc2"}, {".obz", ".obj"}};
    if (s.size() < 4) return s;
    std::string ext = s.substr(s.size() - 4);
    for (char& k : ext)
        if (k >= 'A' && k <= 'Z') k = char(k + 32);
    for (const auto& e : endings)
        if (ext == e[0]) return s.substr(0, s.size() - 4) + e[1];
    return s;
}

int packmorphsfor(const Morphs& f, const MorphCounts& c, const char* name, std::string& text) {
    int z = compressedname(name);
    // note: a header naming the file read would have gunzip -N restore the
    // converted text under the old name
    if (f.compressed && !c.same && f.gz.hasname && z != 0) {
        try {
            GzipHeader h = f.gz;
            h.name = storedname(name);
            std::string out;
            if (gzip(text, h, out)) {
                text.swap(out);
                return 1;
            }
        } catch (const std::bad_alloc&) {
        }
        plat::Warn(nullptr, "I can't get enough memory", "morphs");
        return 0;
    }
    if (z < 0 || bool(z) == f.compressed) return packmorphs(f, c, text);
    if (!z) return 1;  // read compressed, written plain: the text itself
    try {
        std::string out;
        if (gzip(text, GzipHeader{}, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    plat::Warn(nullptr, "I can't get enough memory", "morphs");
    return 0;
}

int packmorphs(const Morphs& f, const MorphCounts& c, std::string& text) {
    if (!f.compressed) return 1;
    try {
        // note: the same text keeps the file's own compressed bytes, which
        // another compressor (or another level) made
        std::string out = c.same ? f.packed : std::string();
        if (c.same || gzip(text, f.gz, out)) {
            text.swap(out);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    plat::Warn(nullptr, "I can't get enough memory", "morphs");
    return 0;
}
