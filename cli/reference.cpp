// The reference command: which head identifying compares with, taking the
// user's own Poser 4 head as the reference, and going back to the built-in.
#include <cstring>

#include "cli/cli.h"
#include "head/kepthead.h"
#include "head/realhead.h"
#include "head/reference.h"
#include "morphs/geometry.h"
#include "morphs/morphs.h"
#include "platform/files/files.h"

// A line saying which head ref is.
static std::string referenceline(const Reference& ref) {
    switch (ref.kind) {
    case refKept: return "your own head, kept in " + ref.file;
    case refGiven: return "the head in " + ref.file + ", for this run";
    default:
        return builtinreal ? "the built-in Poser 4 Business Man head"
                           : "the built-in stand-in head, which is not the Poser head: a real Poser head is "
                             "reported as neither";
    }
}

Order takereference(const Reference& ref, Loaded& L, const char* file, std::vector<XYZ>& pos, bool wholeobject) {
    if (!loadorsay(ref, L, file, wholeobject)) return Order::none;
    std::vector<std::string> why;
    Order order = realhead(L, pos, why);
    if (order == Order::none) {
        fprintf(stderr, "%s: error: this head is not the Poser 4 male head:\n", file);
        for (const std::string& w : why) fprintf(stderr, "  %s\n", w.c_str());
    }
    return order;
}

int referencecmd(const Options& o, const Reference& ref) {
    size_t n = o.files.size();
    if (n == 0) {
        printf("reference head: %s\n", referenceline(ref).c_str());
        return exitOK;
    }
    const char* what = o.files[0];
    if (strcmp(what, "forget") == 0 && n == 1) {
        std::string err = forgethead();
        if (!err.empty()) {
            fprintf(stderr, "zembrako-cli: error: %s\n", err.c_str());
            return exitFile;
        }
        printf("reference head: %s\n", referenceline(builtinreference()).c_str());
        return exitOK;
    }
    if (strcmp(what, "use") != 0 || n != 2) return usageerror("reference takes nothing, use FILE, or forget");

    const char* file = o.files[1];
    // note: the kept file is the output here; a link there to the file read
    // would lose it
    std::string kept = keptheadfile();
    if (plat::SameFile(kept.c_str(), file)) return usageerror(kept.c_str(), "I won't write over an input file");
    // A character or scene: the head of the geometry it names, as Poser's own
    // Runtime holds it.
    std::string geometry;
    // note: what is no file to read is refused as any head is, before a pipe is opened
    if (unreadable(file).empty() && isposerfile(file)) {
        std::string text;
        Failures said;
        FigureGeometry g;
        if (readposertext(file, text, said)) g = figuregeometry(text, file, said);
        if (g.file.empty()) {
            std::vector<std::string> says;
            tell(file, said, says);
            saynamed(stderr, file, says, true);
            return exitFile;
        }
        geometry = g.file;
        if (plat::SameFile(kept.c_str(), geometry.c_str())) {
            fprintf(stderr, "%s: error: %s would be written over its geometry %s, which it reads\n", file, kept.c_str(),
                    geometry.c_str());
            fprintf(stderr, "  nothing was kept; the reference head stays %s\n", referenceline(ref).c_str());
            return exitFile;
        }
    }
    const char* head = geometry.empty() ? file : geometry.c_str();
    std::vector<XYZ> pos;
    Loaded L;
    Order order = takereference(ref, L, head, pos, geometry.empty());
    if (order != Order::none && isbuiltinhead(L)) {
        fprintf(stderr, "%s: error: this is the built-in head; to use it, say 'zembrako-cli reference forget'\n",
                head);
        order = Order::none;
    }
    if (order == Order::none) {
        fprintf(stderr, "  nothing was kept; the reference head stays %s\n", referenceline(ref).c_str());
        return exitFile;
    }
    std::string err = keephead(L, order, pos);
    if (!err.empty()) {
        fprintf(stderr, "%s: error: %s; the reference head stays %s\n", head, err.c_str(), referenceline(ref).c_str());
        return exitFile;
    }
    Reference now = makereference(pos, headfaces(L, order), refKept, kept);
    if (geometry.empty()) printf("%s: given in %s order, kept as the reference head\n", file, orderword(order));
    else
        printf("%s: its geometry %s, given in %s order, kept as the reference head\n", file, head, orderword(order));
    printf("reference head: %s\n", referenceline(now).c_str());
    return exitOK;
}
