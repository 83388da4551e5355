// The render command: the window's own paint, drawn on an SVG surface.
#include <cstring>

#include "app/paint.h"
#include "app/shell.h"
#include "app/state.h"
#include "cli/cli.h"
#include "cli/svg.h"

int render(const Options& o) {
    const char* in = o.files[0];
    const char* out = o.files[1];
    Loaded L;
    Failure f = readhead(L, in, o.morph);
    if (f != headFound) {
        fprintf(stderr, "%s: error: %s\n", in, failuretext(f));
        printfailure(stderr, L, f);
        return exitFile;
    }
    if (!o.from && !L.type) {
        fprintf(stderr, "%s: neither\n", in);
        printneither(stderr, L);
    }

    // The shell's state as the read command and the keys would leave it.
    OB = &L.m;
    std::memcpy(HP, L.HP.data(), sizeof HP);
    PH = L.PH.data();
    head = L.head;
    headtype = o.from ? o.from : L.type;
    mode = o.mode;
    camera = o.view;
    snprintf(file, sizeof file, "%s", in);
    LC(file);

    Svg svg;
    plat::Surface s = svgsurface(svg);
    plat::Rect r = {0, 0, o.width, o.height};
    char title[512];
    int titled = PaintPicture(r, 1, &s, title);
    OB = nullptr;
    PH = nullptr;

    std::string doc = svgdocument(svg, o.width, o.height, titled ? title : "ZEMBRAKO");
    if (!writewhole(out, doc.data(), doc.size())) {
        cantwrite(out);
        return exitFile;
    }
    return exitOK;
}
