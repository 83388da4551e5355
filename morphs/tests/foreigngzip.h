// zlib's own gzip streams, to check the program's compressed files against
// another compressor's.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

// A stream made by another compressor, with its own header.
inline std::string foreigngzip(const std::string& text, int level, const char* name) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_FILTERED), Z_OK);
    gz_header h{};
    h.time = 1234567890;
    h.os = 3;
    h.name = reinterpret_cast<Bytef*>(const_cast<char*>(name));
    deflateSetHeader(&z, &h);
    std::string out(deflateBound(&z, uLong(text.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The text of a gzip stream, as zlib unpacks it.
inline std::string gunzipped(const std::string& gz) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    std::string out;
    char buf[4096];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
    z.avail_in = uInt(gz.size());
    int e = Z_OK;
    while (e == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        e = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    EXPECT_EQ(e, Z_STREAM_END);
    inflateEnd(&z);
    return out;
}
