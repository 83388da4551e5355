// The render command: the window's own picture, drawn on an SVG surface.
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "cli/svg.h"
#include "mesh/wholefile.h"
#include "picture/picture.h"

// The most bytes of the input's name in the picture's title, which shows
// it lower-cased as the window does.
static const size_t shownnamecap = 255;

int render(const Options& o, const Reference& ref) {
    const char* in = o.files[0];
    const char* out = o.files[1];
    if (int s = notinput(o, ref)) return s;
    Loaded L;
    if (!loadorsay(ref, L, in, o.morph)) return exitFile;
    // note: a head numbered some other way is in Business order once matched
    Order have = o.from != Order::none && !L.match.matched ? o.from : foundorder(L);
    if (have == Order::none) {
        fprintf(stderr, "%s: neither\n", in);
        printneither(stderr, ref, L);
    }

    // The picture as the window shows it once the keys have chosen mode and view.
    std::string shown(in, strnlen(in, shownnamecap));
    for (char& c : shown)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    PaintView V = {&L, &ref, o.mode, o.view, have, shown.c_str()};

    Svg svg;
    plat::Surface s = svgsurface(svg);
    plat::Rect r = {0, 0, o.width, o.height};
    char title[titlecap];
    int titled = PaintPicture(V, r, 1, &s, title);

    std::string doc = svgdocument(svg, o.width, o.height, titled ? title : "ZEMBRAKO");
    if (!writewhole(out, doc.data(), doc.size())) {
        cantwrite(out);
        return exitFile;
    }
    return exitOK;
}
