// Build-time tool, run on the build machine: converts the program's XPM icon
// into a Windows .ico holding one image of 16 colours (4 bits a pixel), with
// the XPM's transparent colour in the icon's mask.
//
//   xpm2ico icon.xpm icon.ico
//
// It reads the XPM forms that drawing tools write: the strings of a C array,
// colours as #RGB, #RRGGBB or #RRRRGGGGBBBB, and "None" for transparent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

static void fail(const std::string& why) {
    std::fprintf(stderr, "xpm2ico: %s\n", why.c_str());
    std::exit(1);
}

// The C string literals of the file, in order, comments skipped.
static std::vector<std::string> strings(const std::string& src) {
    std::vector<std::string> out;
    for (size_t i = 0; i < src.size();) {
        if (src.compare(i, 2, "/*") == 0) {
            size_t e = src.find("*/", i + 2);
            if (e == std::string::npos) fail("unterminated comment");
            i = e + 2;
        } else if (src[i] == '"') {
            std::string s;
            for (++i; i < src.size() && src[i] != '"'; ++i) {
                if (src[i] == '\\' && i + 1 < src.size()) ++i;
                s += src[i];
            }
            if (i >= src.size()) fail("unterminated string");
            ++i;
            out.push_back(s);
        } else {
            ++i;
        }
    }
    return out;
}

struct Colour {
    uint8_t r, g, b;
    bool none;
};

static int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of a colour key: "None" or a #-colour with 1 to 4 digits a channel.
static Colour colour(const std::string& v) {
    if (v == "None" || v == "none") return Colour{0, 0, 0, true};
    if (v.size() < 4 || v[0] != '#') fail("colour not understood: " + v);
    size_t n = v.size() - 1;
    if (n % 3 || n > 12) fail("colour not understood: " + v);
    size_t d = n / 3;
    uint8_t ch[3];
    for (size_t k = 0; k < 3; ++k) {
        unsigned x = 0;
        for (size_t j = 0; j < d; ++j) {
            int h = hexdigit(v[1 + k * d + j]);
            if (h < 0) fail("colour not understood: " + v);
            x = x * 16 + unsigned(h);
        }
        // scale d hex digits to 8 bits
        unsigned max = (1u << (4 * d)) - 1;
        ch[k] = uint8_t((x * 255 + max / 2) / max);
    }
    return Colour{ch[0], ch[1], ch[2], false};
}

static void put16(std::string& o, unsigned v) {
    o += char(v & 255);
    o += char(v >> 8 & 255);
}
static void put32(std::string& o, uint32_t v) {
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: xpm2ico icon.xpm icon.ico");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) fail(std::string("cannot read ") + argv[1]);
    std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> s = strings(src);
    if (s.empty()) fail("no XPM data");

    int w = 0, h = 0, nc = 0, cpp = 0;
    if (std::sscanf(s[0].c_str(), "%d %d %d %d", &w, &h, &nc, &cpp) != 4 || w < 1 || h < 1 ||
        w > 256 || h > 256 || nc < 1 || cpp < 1 || cpp > 4)
        fail("bad XPM header: " + s[0]);
    if (s.size() < size_t(1 + nc + h)) fail("XPM data too short");

    // colours: key -> palette index, -1 for transparent
    std::map<std::string, int> index;
    std::vector<Colour> palette;
    for (int i = 1; i <= nc; ++i) {
        const std::string& line = s[size_t(i)];
        if (line.size() < size_t(cpp)) fail("bad colour line: " + line);
        std::istringstream rest(line.substr(size_t(cpp)));
        std::string key, value, found;
        while (rest >> key >> value)
            if (key == "c") found = value;
        if (found.empty()) fail("no colour value in: " + line);
        Colour c = colour(found);
        int k = -1;
        if (!c.none) {
            for (size_t j = 0; j < palette.size(); ++j)
                if (palette[j].r == c.r && palette[j].g == c.g && palette[j].b == c.b) k = int(j);
            if (k < 0) {
                k = int(palette.size());
                palette.push_back(c);
            }
        }
        index[line.substr(0, size_t(cpp))] = k;
    }
    if (palette.size() > 16) fail("more than 16 colours");

    // bitmap rows bottom-up, each padded to 4 bytes: colours at 4 bits, then the mask at 1 bit
    size_t xorrow = (size_t(w) * 4 + 31) / 32 * 4, androw = (size_t(w) + 31) / 32 * 4;
    std::string xorbits(xorrow * size_t(h), '\0'), andbits(androw * size_t(h), '\0');
    for (int y = 0; y < h; ++y) {
        const std::string& row = s[size_t(1 + nc + y)];
        if (row.size() < size_t(w * cpp)) fail("short pixel row: " + row);
        size_t r = size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            auto it = index.find(row.substr(size_t(x * cpp), size_t(cpp)));
            if (it == index.end()) fail("pixel of no colour in row: " + row);
            if (it->second < 0) {
                andbits[r * androw + size_t(x) / 8] |= char(0x80 >> (x % 8));
            } else {
                xorbits[r * xorrow + size_t(x) / 2] |= char(x % 2 ? it->second : it->second << 4);
            }
        }
    }

    std::string image;
    put32(image, 40);  // BITMAPINFOHEADER
    put32(image, uint32_t(w));
    put32(image, uint32_t(2 * h));  // colours and mask together
    put16(image, 1);
    put16(image, 4);
    for (int k = 0; k < 6; ++k) put32(image, 0);
    for (size_t k = 0; k < 16; ++k) {
        Colour c = k < palette.size() ? palette[k] : Colour{0, 0, 0, false};
        image += char(c.b);
        image += char(c.g);
        image += char(c.r);
        image += '\0';
    }
    image += xorbits;
    image += andbits;

    std::string ico;
    put16(ico, 0);  // ICONDIR
    put16(ico, 1);
    put16(ico, 1);
    ico += char(w == 256 ? 0 : w);  // ICONDIRENTRY
    ico += char(h == 256 ? 0 : h);
    ico += char(16);
    ico += '\0';
    put16(ico, 1);
    put16(ico, 4);
    put32(ico, uint32_t(image.size()));
    put32(ico, 22);
    ico += image;

    std::ofstream out(argv[2], std::ios::binary);
    out.write(ico.data(), std::streamsize(ico.size()));
    out.close();
    if (!out) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
