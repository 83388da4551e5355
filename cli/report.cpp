// What went wrong, a line for each failure; and the indented lines that
// explain a verdict.
#include <filesystem>
#include <memory>
#include <string>

#include "cli/cli.h"
#include "cli/diagnose.h"
#include "head/reference.h"
#include "platform/files/files.h"

std::string failureline(const char* file, const Failure& f) {
    if (f.memory()) return std::string(NOMEMORY) + " (" + f.why + ")";
    std::string s = failurecaption(f);
    if (f.line > 0 && !f.text.empty()) s += " (\"" + f.text + "\")";
    return f.file.empty() || f.file == file ? s : f.file + ": " + s;
}

void sayerror(FILE* out, const char* file, const std::string& reason) {
    fprintf(out, "%s: error: %s\n", file, reason.c_str());
    fflush(out);
}

std::string unreadable(const char* file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(plat::PathOf(file), ec);
    if (st.type() == fs::file_type::not_found) return "no such file";
    if (st.type() == fs::file_type::directory) return "this is a folder";
    // note: a pipe would hold the program until something wrote to it
    if (fs::exists(st) && !fs::is_regular_file(st)) return "this is not a file I can read";
    return "";
}

bool readable(FILE* out, const char* file) {
    std::string why = unreadable(file);
    if (!why.empty()) sayerror(out, file, why);
    return why.empty();
}

static std::unique_ptr<HeadPositions> positions(const Loaded& L) {
    auto P = std::make_unique<HeadPositions>();
    for (int h = 0; h < HEADSIZE; h++) P->p[h] = L.m.point[L.HP[h]].a;
    return P;
}

// Positions carry six decimals; a smaller part of an offset is rounding.
static double tidy(double c) { return c > -5e-7 && c < 5e-7 ? 0.0 : c; }

void printfailure(FILE* out, const Loaded& L, HeadResult f) {
    if (f == not3502)
        fprintf(out,
                "  the head group has %d vertexes, not %d; exports that weld vertexes or "
                "subdivide the mesh change the count\n",
                L.marked, HEADSIZE);
    else if (f == noHeadGroup && L.m.np == HEADSIZE)
        fprintf(out, "  it has %d vertexes: if it is a head morph target, say --morph-target\n",
                HEADSIZE);
}

void printevidence(FILE* out, const Reference& ref, const Loaded& L) {
    auto P = positions(L);
    Evidence e;
    evidence(ref, *P, e);
    for (int k = 0; k < 2; k++)
        fprintf(out, "  %s: distance %g, %d of %d vertexes exactly in place, %d of %d edges the reference's\n",
                orderword(k == 0 ? Order::business : Order::nude), e.dist[k], e.exact[k], HEADSIZE,
                k == 0 ? L.fit.business : L.fit.nude, L.fit.edges);
}

void printstandin(FILE* out, const Reference& ref, bool morph, const char* character) {
    if (ref.kind != refBuiltin || builtinreal) return;
    // note: a morph can be unsure on the real head too, so the stand-in is one possible cause
    fprintf(out,
            morph ? "  one possible cause: the reference head is the built-in stand-in, by which a real Poser morph "
                    "can't be told: see 'zembrako-cli reference use%s%s'\n"
                  : "  the reference head is the built-in stand-in, so a real Poser head is neither: see 'zembrako-cli "
                    "reference use%s%s'\n",
            character ? " " : "", character ? character : "");
}

Placement printplacement(FILE* out, const Reference& ref, const Loaded& L, Order order, bool verbose) {
    Placement p = placehead(ref, L, order);
    if (misplaced(p))
        fprintf(out, "  this head is %s; convert --align puts it back in place\n", placementwords(p).c_str());
    if (verbose) {
        std::string turn = turnwords(p.fitturn);
        fprintf(out, "  fit of the reference: scale %.6g, %s, offset (%.6g, %.6g, %.6g); distance %g as it lies, %g "
                     "after the fit\n",
                p.fitscale, turn.empty() ? "not turned" : turn.c_str(), tidy(p.fitoffset.x), tidy(p.fitoffset.y),
                tidy(p.fitoffset.z), p.before, p.fitafter);
    }
    if ((verbose || misplaced(p)) && L.type == Order::none && ref.kind == refBuiltin && !builtinreal)
        fprintf(out, "  the reference head is the built-in stand-in, so only a gross placement of a real Poser head "
                     "is told: see 'zembrako-cli reference use'\n");
    return p;
}

void printneither(FILE* out, const Reference& ref, const Loaded& L) {
    if (L.disagree) {
        fprintf(out, "  its faces are in %s numbering, but its positions are the %s order's (%d of its renumbered "
                     "vertexes lie nearer Business, %d nearer Nude): Poser takes a head by its positions, so I can't "
                     "tell which order it has\n",
                ordername(L.facessay), ordername(L.positionssay), L.near[0], L.near[1]);
    }
    Likeness like = lookslike(ref, L);
    if (isorder(like.order))
        fprintf(out, "  looks like the %s head %s\n", ordername(like.order), placementwords(like.placed).c_str());
    auto P = positions(L);
    Leaning l;
    suggest(ref, *P, l);
    fprintf(out, "  of %d moved vertexes: %d nearer business, %d nearer nude", l.moved, l.business,
            l.nude);
    if (isorder(l.probably)) fprintf(out, ": probably %s", orderword(l.probably));
    fprintf(out, "\n");
    // note: a head that lies on the reference is explained by it, whatever it is
    if (tablesscramble(L)) {
        fprintf(out, "  %d of %d vertexes lie where the reference's do, but it could not be matched by its faces: %s\n",
                L.onref, HEADSIZE, L.match.why);
        return;
    }
    printstandin(out, ref, false);
}
