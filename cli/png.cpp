/*
 * Paints line and mark calls into a Raster's RGB bytes and packs the finished page as a PNG held
 * in a string. The surface's callbacks get the Raster back through ctx and share its pen, so a
 * line starts where the last moveto or lineto ended. Pixels are set through dot, which drops those
 * off the page. pngfile only reads the Raster, so drawing has to come first.
 */
#include "cli/png.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

Raster::Raster(int width, int height) : w(width), h(height), rgb(size_t(width) * size_t(height) * 3, 0xff) {}

static void dot(Raster& r, int x, int y, uint8_t red, uint8_t green, uint8_t blue) {
    if (x < 0 || y < 0 || x >= r.w || y >= r.h) return;
    uint8_t* p = &r.rgb[(size_t(y) * size_t(r.w) + size_t(x)) * 3];
    p[0] = red, p[1] = green, p[2] = blue;
}

static void moveto(void* ctx, int x, int y) {
    Raster& r = *static_cast<Raster*>(ctx);
    r.x = x, r.y = y;
}

// note: a line is cut to the page first, so that one far off it costs
// nothing; the cut ends are rounded, which moves them by under a pixel
static bool clip(const Raster& r, double& x0, double& y0, double& x1, double& y1) {
    // t0 to t1 is the part of the line still inside the page, as fractions of its length; each
    // edge with p below 0 can raise t0, one with p above 0 can lower t1. On a page 100 wide, a
    // level line from x = -50 to 150 gets t0 = 50/200 = 0.25 and t1 = 149/200 = 0.745, so it runs
    // from 0 to 99.
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x0, r.w - 1 - x0, y0, r.h - 1 - y0};
    for (int i = 0; i < 4; i++) {
        // A line parallel to this edge would divide by zero; it is either wholly outside or not
        // cut here.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = ax, y0 = ay;
    return true;
}

static void lineto(void* ctx, int x, int y) {
    Raster& r = *static_cast<Raster*>(ctx);
    double x0 = r.x, y0 = r.y, x1 = x, y1 = y;
    // The pen moves before the clip test, so a line wholly off the page still sets where the next
    // one starts.
    r.x = x, r.y = y;
    r.lines++;
    if (!clip(r, x0, y0, x1, y1)) return;
    int ax = int(std::lround(x0)), ay = int(std::lround(y0)), bx = int(std::lround(x1)), by = int(std::lround(y1));
    // dy is kept negative and e is the running error. From (0,0) to (3,1), e starts at 2 and the
    // pixels are (0,0), (1,0), (2,1), (3,1).
    int dx = std::abs(bx - ax), dy = -std::abs(by - ay), sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1, e = dx + dy;
    for (;;) {
        dot(r, ax, ay, 0, 0, 0);
        if (ax == bx && ay == by) break;
        int e2 = 2 * e;
        if (e2 >= dy) e += dy, ax += sx;
        if (e2 <= dx) e += dx, ay += sy;
    }
}

static void text(void*, const char*, const plat::Rect&) {}

static void mark(void* ctx, int x, int y) {
    Raster& r = *static_cast<Raster*>(ctx);
    for (int j = 0; j < plat::markside; j++)
        for (int i = 0; i < plat::markside; i++)
            dot(r, x - plat::markside / 2 + i, y - plat::markside / 2 + j, 0xff, 0, 0);
}

plat::Surface rastersurface(Raster& r) { return plat::Surface{&r, moveto, lineto, text, mark}; }

static void put32(std::string& s, uint32_t v) {
    for (int k = 3; k >= 0; k--) s += char((v >> (8 * k)) & 0xff);
}

// A chunk: its length, type and data, and the CRC-32 of type and data.
static void chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data alone, without the four type bytes.
    put32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string pngfile(const Raster& r, const char* title) {
    // every row after its filter byte, 0: none
    size_t row = size_t(r.w) * 3;
    std::string raw;
    raw.reserve((row + 1) * size_t(r.h));
    for (int y = 0; y < r.h; y++) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(&r.rgb[size_t(y) * row]), row);
    }
    uLongf packed = compressBound(uLong(raw.size()));
    std::string idat(packed, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&idat[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
                  uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return "";
    // compress2 has put the real size in packed; the rest of the buffer must go.
    idat.resize(packed);

    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    put32(ihdr, uint32_t(r.w));
    put32(ihdr, uint32_t(r.h));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    chunk(png, "IHDR", ihdr);
    // keyword, no compression, no language, no translated keyword, the text
    chunk(png, "iTXt", std::string("Title\0\0\0\0\0", 10) + title);
    chunk(png, "IDAT", idat);
    chunk(png, "IEND", "");
    return png;
}
