// The render command: the window's own paint, drawn on an SVG surface.
#include <cstring>

#include "app/paint.h"
#include "app/shell.h"
#include "cli/cli.h"
#include "cli/svg.h"
#include "mesh/wholefile.h"

int render(const Options& o) {
    const char* in = o.files[0];
    const char* out = o.files[1];
    if (int s = notinput(o)) return s;
    Loaded L;
    if (!loadorsay(L, in, o.morph)) return exitFile;
    char have = o.from ? o.from : L.type ? L.type : L.byfaces;
    if (!have) {
        fprintf(stderr, "%s: neither\n", in);
        printneither(stderr, L);
    }

    // The picture as the window shows it once the keys have chosen mode and view.
    char shown[256];
    snprintf(shown, sizeof shown, "%s", in);
    LC(shown);
    PaintView V = {&L.m, L.HP.data(), L.PH.data(), L.head, o.mode, o.view, have, shown};

    Svg svg;
    plat::Surface s = svgsurface(svg);
    plat::Rect r = {0, 0, o.width, o.height};
    char title[512];
    int titled = PaintPicture(V, r, 1, &s, title);

    std::string doc = svgdocument(svg, o.width, o.height, titled ? title : "ZEMBRAKO");
    if (!writewhole(out, doc.data(), doc.size())) {
        cantwrite(out);
        return exitFile;
    }
    return exitOK;
}
