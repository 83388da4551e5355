// The identify command: a line per OBJ file with the head's order, by
// position or else by its faces, and a line per head morph of a Poser file
// with the order its deltas say.
#include "cli/cli.h"
#include "head/reference.h"
#include "morphs/geometry.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/package.h"

// Whether the Poser file f names a geometry that holds the Poser man's own
// head, which 'reference use' takes from it.
static bool namesrealhead(const Reference& ref, const Morphs& f, const char* file) {
    Failures quiet;
    FigureGeometry g = figuregeometry(f.view(), file, quiet);
    if (g.file.empty()) return false;
    Loaded L;
    std::vector<XYZ> pos;
    return geometryhead(ref, g.file.c_str(), L, pos) != Order::none;
}

// A Poser file: its head morphs, each told by its deltas, and those of every
// file it reads, each line naming its file. false when it cannot be read,
// a file it reads cannot be found, or it has no head morph.
static bool identifymorphs(const Options& o, const Reference& ref, const char* file) {
    Package p;
    std::vector<std::string> says;
    Failures said;
    bool read = readpackage(p, file, said, true);
    tell(file, said, says);
    if (!read) {
        if (says.empty()) says.push_back("this Poser file can't be read");
        saynamed(stdout, file, says, true);
        return false;
    }
    for (const Unfound& u : p.unfound) printf("%s: error: %s\n", file, unfoundtext(p, u).c_str());
    std::vector<PackageMorph> told;
    if (!tellpackage(ref, p, told, said)) {
        says.clear();
        tell(file, said, says);
        saynamed(stdout, file, says, true);
        return false;
    }
    if (told.empty()) {
        printf("%s: error: %s\n", file, noheadmorph(p).c_str());
        return false;
    }
    std::vector<MorphOrder> orders;
    for (const PackageMorph& m : told) orders.push_back(m.m);
    bool standin = standinblamed(ref, orders);
    for (const PackageMorph& pm : told) {
        const MorphOrder& m = pm.m;
        std::string name = morphname(p.files[size_t(pm.file)].f, m.channel);
        printf("%s: %s: %s\n", p.files[size_t(pm.file)].path.c_str(), name.c_str(), orderword(m.order));
        if (o.verbose)
            printf("  roughness read as business %.4g, as nude %.4g (clarity %.3g)\n", m.rough[0], m.rough[1],
                   m.clarity);
        if (m.order == Order::mixed)
            printf("  made from morphs of both heads: renumbering either way spoils part of it (%d places say "
                   "business, %d nude); to renumber it all the same, give its order to convert-morphs as --order "
                   "'%s=business' or --order '%s=nude'\n",
                   m.clear[0], m.clear[1], name.c_str(), name.c_str());
        if (m.order == Order::unsure)
            printf("  too rough, too small or too sparse to tell: if you know its order, give it to convert-morphs "
                   "as --order '%s=business' or --order '%s=nude'\n",
                   name.c_str(), name.c_str());
    }
    if (standin) printstandin(stdout, ref, true, namesrealhead(ref, p.files[0].f, file) ? file : nullptr);
    return p.unfound.empty();
}

int identify(const Options& o, const Reference& ref) {
    int status = exitOK;
    for (const char* file : o.files) {
        if (!readable(stdout, file)) {
            status = exitFile;
            continue;
        }
        if (isposerfile(file)) {
            if (!identifymorphs(o, ref, file)) status = exitFile;
            fflush(stdout);
            continue;
        }
        Loaded L;
        HeadResult f = loadnamed(ref, L, file, o.morph, stdout);
        if (f != headFound) {
            status = exitFile;
        } else {
            Order order = foundorder(L);
            if (L.match.matched) {
                printf("%s: %s\n", file, numberingwords(L).c_str());
                printf("  convert --to business or --to nude writes it in that order\n");
            } else {
                printf("%s: %s\n", file, orderword(order));
                if (L.welded) printf("  %s\n", numberingwords(L).c_str());
            }
            if (o.verbose && L.match.matched) printf("  put back in Business order, it lies so:\n");
            if (o.verbose) printevidence(stdout, ref, L);
            if (L.type == Order::none && order != Order::none)
                printf("  told by its faces: its positions are not the reference head's in either order, but its "
                       "faces are in %s numbering\n", ordername(order));
            if (order != Order::none) printplacement(stdout, ref, L, order, o.verbose);
            else printneither(stdout, ref, L);
        }
        fflush(stdout);
    }
    if (ferror(stdout)) {
        fprintf(stderr, "zembrako-cli: error: I can't write the results\n");
        return exitFile;
    }
    return status;
}
