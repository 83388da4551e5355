// The render command: the window's own picture of an OBJ file's head, or of
// a Poser file's head morph on the reference head, drawn as an SVG or PNG
// picture.
#include <cstring>
#include <new>
#include <string>

#include "mesh/names.h"
#include "cli/cli.h"
#include "cli/png.h"
#include "cli/svg.h"
#include "mesh/wholefile.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/package.h"
#include "picture/picture.h"
#include "platform/files/files.h"

// The most bytes of the input's name in the picture's title, which shows
// it lower-cased as the window does; and of the shown morph's line.
static const size_t shownnamecap = 255;
static const size_t morphlinecap = 255;

// Whether name ends in ".png", in any case.
static bool pngname(const char* name) {
    return endsnocase(name, ".png");
}

// Draws V as the window shows it once the keys have chosen mode and view,
// and writes it to out: PNG for a name ending in .png, else SVG.
static int draw(const Options& o, PaintView& V, const char* in, const char* out) {
    std::string shown = lowercase(std::string(in, strnlen(in, shownnamecap)));
    V.file = shown.c_str();
    plat::Rect r = {0, 0, o.width, o.height};
    char title[titlecap];
    std::string doc;
    try {
        if (pngname(out)) {
            Raster png(o.width, o.height);
            plat::Surface s = rastersurface(png);
            int titled = PaintPicture(V, r, 1, &s, title);
            doc = pngfile(png, titled ? title : "ZEMBRAKO");
        } else {
            Svg svg;
            plat::Surface s = svgsurface(svg);
            int titled = PaintPicture(V, r, 1, &s, title);
            doc = svgdocument(svg, o.width, o.height, titled ? title : "ZEMBRAKO");
        }
    } catch (const std::bad_alloc&) {
        doc.clear();
    }
    if (doc.empty()) {
        sayerror(stderr, in, std::string(NOMEMORY) + " (picture), so " + out + " was not written");
        return exitFile;
    }
    Failures said;
    if (!writewhole(out, doc.data(), doc.size(), said)) {
        cantwrite(in, out, said);
        return exitFile;
    }
    return exitOK;
}

// A Poser file: its head morph (the first, or the one --morph names) on the
// reference head, as the window shows a Poser file, the order told by its
// deltas or, with --from, as given.
static int renderposer(const Options& o, const Reference& ref, const char* in, const char* out) {
    Package p;
    Failures said;
    std::vector<std::string> says;
    bool read = readpackage(p, in, said, true);
    tell(in, said, says);
    if (!read) {
        if (says.empty()) says.push_back("this Poser file can't be read");
        saynamed(stderr, in, says, true);
        return exitFile;
    }
    saynamed(stderr, in, says, false);
    // note: as the window, the morphs found are shown all the same
    for (const Unfound& u : p.unfound) fprintf(stderr, "%s: %s\n", in, unfoundtext(p, u).c_str());
    std::vector<PackageMorph> told;
    if (!tellpackage(ref, p, told, said)) {
        says.clear();
        tell(in, said, says);
        saynamed(stderr, in, says, true);
        return exitFile;
    }
    if (told.empty()) {
        sayerror(stderr, in, noheadmorph(p));
        return exitFile;
    }
    size_t k = 0;
    if (o.morphname) {
        while (k < told.size() && morphname(p.files[size_t(told[k].file)].f, told[k].m.channel) != o.morphname) k++;
        if (k == told.size()) {
            sayerror(stderr, in, std::string("no head morph of it is named ") + o.morphname);
            return exitFile;
        }
    }
    const PackageMorph& pm = told[k];
    const Morphs& f = p.files[size_t(pm.file)].f;
    Loaded L;
    said.clear();
    if (!loadreference(ref, L, said)) {
        sayerror(stderr, in, said.empty() ? std::string(NOMEMORY) : failureline(in, said[0]));
        return exitFile;
    }
    bool given = isorder(o.from);
    Order order = given ? o.from : pm.m.order;
    PaintView V = {.loaded = &L, .ref = &ref, .mode = o.mode, .axis = o.view, .headtype = orderonly(order), .file = ""};
    V.morph.resize(HEADSIZE);
    morphdeltas(f, pm.m.channel, reading(o.mode, order), V.morph.data());
    V.morphname = morphname(f, pm.m.channel);
    if (pm.file > 0)
        V.morphname += " (in " + plat::NameOf(plat::PathOf(p.files[size_t(pm.file)].path.c_str()).filename()) + ")";
    V.morphname += ", " + std::to_string(k + 1) + " of " + std::to_string(told.size());
    if (V.morphname.size() > morphlinecap) V.morphname.resize(morphlinecap);
    V.morphorder = order;
    V.morphgiven = given;
    return draw(o, V, in, out);
}

int render(const Options& o, const Reference& ref) {
    const char* in = o.files[0];
    const char* out = o.files[1];
    if (int s = notinput(o, ref)) return s;
    if (!readable(stderr, in)) return exitFile;
    if (isposerfile(in)) return renderposer(o, ref, in, out);
    if (o.morphname) return usageerror(in, "--morph names a head morph of a Poser file, and this is none");
    Loaded L;
    if (!loadorsay(ref, L, in, o.morph)) return exitFile;
    // note: a head numbered some other way is in Business order once matched
    Order have = o.from != Order::none && !L.match.matched ? o.from : foundorder(L);
    if (have == Order::none) {
        fprintf(stderr, "%s: neither\n", in);
        printneither(stderr, ref, L);
    }
    PaintView V = {.loaded = &L, .ref = &ref, .mode = o.mode, .axis = o.view, .headtype = have, .file = ""};
    return draw(o, V, in, out);
}
