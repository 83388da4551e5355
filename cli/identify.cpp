// The identify command: a line per OBJ file with the head's order, by
// position or else by its faces, and a line per head morph of a Poser file
// with the order its deltas say.
#include "cli/cli.h"
#include "head/reference.h"
#include "morphs/geometry.h"
#include "morphs/morphs.h"
#include "morphs/order.h"

// Whether the Poser file f names a geometry that holds the Poser man's own
// head, which 'reference use' takes from it.
static bool namesrealhead(const Morphs& f, const char* file) {
    Failures quiet;
    FigureGeometry g = figuregeometry(f.view(), file, quiet);
    if (g.file.empty()) return false;
    Loaded L;
    std::vector<XYZ> pos;
    return geometryhead(g.file.c_str(), L, pos) != Order::none;
}

// A Poser file: its head morphs, each told by its deltas. false when it
// cannot be read or has no head morph.
static bool identifymorphs(const Options& o, const char* file) {
    Morphs f;
    std::vector<std::string> says;
    Failures said;
    bool read = readmorphsinplace(f, file, said);
    tell(file, said, says);
    if (!read) {
        says.push_back("this Poser file can't be read");
        saynamed(stdout, file, says, true);
        return false;
    }
    std::vector<MorphOrder> told = tellmorphs(f);
    if (told.empty()) {
        printf("%s: error: this file has no head morph (a channel of the head with %d deltas)\n", file, HEADSIZE);
        return false;
    }
    bool standin = standinblamed(told);
    for (const MorphOrder& m : told) {
        std::string name = morphname(f, m.channel);
        printf("%s: %s: %s\n", file, name.c_str(), orderword(m.order));
        if (o.verbose)
            printf("  roughness read as business %.4g, as nude %.4g (clarity %.3g)\n", m.rough[0], m.rough[1],
                   m.clarity);
        if (m.order == Order::unsure && !standin)
            printf("  too rough, too small or too sparse to tell: if you know its order, give it to convert-morphs "
                   "as --order '%s=business' or --order '%s=nude'\n",
                   name.c_str(), name.c_str());
    }
    if (standin) printstandin(stdout, true, namesrealhead(f, file) ? file : nullptr);
    return true;
}

int identify(const Options& o) {
    int status = exitOK;
    for (const char* file : o.files) {
        if (isposerfile(file)) {
            if (!identifymorphs(o, file)) status = exitFile;
            fflush(stdout);
            continue;
        }
        Loaded L;
        HeadResult f = loadnamed(L, file, o.morph, stdout);
        if (f != headFound) {
            status = exitFile;
        } else {
            Order order = foundorder(L);
            printf("%s: %s\n", file, orderword(order));
            if (o.verbose) printevidence(stdout, L);
            if (L.type == Order::none && order != Order::none)
                printf("  told by its faces: its positions are not the reference head's in either order, but its "
                       "faces are in %s numbering\n", ordername(order));
            if (order != Order::none) printplacement(stdout, L, order, o.verbose);
            else printneither(stdout, L);
        }
        fflush(stdout);
    }
    if (ferror(stdout)) {
        fprintf(stderr, "I can't write the results\n");
        return exitFile;
    }
    return status;
}
