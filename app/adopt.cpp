// Taking a user's own Poser 4 head as the reference, when the read command
// meets one that the reference in use does not recognise, or a Poser file
// whose geometry holds one.
#include <new>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/paint.h"
#include "app/showfailures.h"
#include "app/state.h"
#include "head/identify.h"
#include "head/kepthead.h"
#include "head/realhead.h"
#include "head/reference.h"
#include "head/workflow.h"
#include "morphs/geometry.h"
#include "platform/files/files.h"

using namespace plat;

// The offer's last words: where the head would be kept, and how to go back.
static std::string keptwhere() {
    return " I would keep it in " + keptheadfile() +
           "; to go back to the built-in head, delete that file (or say zembrako-cli reference forget).";
}

// Why the head read from file can't be kept: the kept file is that file (a
// link to it, say), which keeping would write over; "" when it can.
static std::string overread(const std::string& file) {
    std::string kept = keptheadfile();
    if (!SameFile(kept.c_str(), file.c_str())) return "";
    return kept + " would be written over " + file + ", which I read";
}

Order AdoptReference(Window wn) {
    const LoadedHead& L = *shell.loaded;
    if (isbuiltinhead(L)) return Order::none;
    std::vector<XYZ> pos;
    std::vector<std::string> why;
    Order order = realhead(L, pos, why);
    if (order == Order::none) return Order::none;
    std::string ask = std::string("This head is not like my reference head, but it has every published feature of "
                                  "the Poser 4 male head, in ") +
                      ordername(order) + " order: it seems to be the Poser " + manname(order) +
                      "'s own head. Shall I use it as my reference head from now on?" + keptwhere();
    // note: Enter keeps nothing: a head kept by a slip would tell every later file
    if (MsgBox(wn, ask.c_str(), shell.file, boxYesNo | boxSecondDefault) != idYes) return Order::none;
    std::string err = overread(shell.chosen);
    if (err.empty()) err = keephead(L, order, pos);
    if (!err.empty()) {
        std::string t = "I can't keep this head as my reference head: " + err;
        Warn(wn, t.c_str(), shell.file);
        return Order::none;
    }
    shell.ref = makereference(pos, headfaces(L, order), refKept, keptheadfile());
    ComposeHelp();
    return classify(shell.ref, L);
}

void AdoptFigureHead(Window wn) {
    if (!shell.PZ || shell.ref.kind != refBuiltin || builtinreal) return;
    // note: a geometry that is not there, or not the real head, is no news to
    // the user: nothing is said
    Failures quiet;
    FigureGeometry g = figuregeometry(shell.PZ->pkg.files[0].f.view(), shell.chosen, quiet);
    if (g.file.empty()) return;
    LoadedPtr G = LoadHead();
    if (!G) return;
    std::vector<XYZ> pos;
    WaitCursor(wn, 1);
    Order order = geometryhead(shell.ref, g.file.c_str(), *G, pos);
    WaitCursor(wn, 0);
    if (order == Order::none) return;
    std::string ask = "This file's geometry, " + g.file +
                      ", has a head that is not like my reference head, but it has every published feature of the "
                      "Poser 4 male head, in " +
                      ordername(order) + " order: it seems to be the Poser " + manname(order) +
                      "'s own head. Shall I use it as my reference head from now on?" + keptwhere();
    if (MsgBox(wn, ask.c_str(), shell.file, boxYesNo | boxSecondDefault) != idYes) return;
    std::string err = overread(g.file);
    if (err.empty()) err = keephead(*G, order, pos);
    if (!err.empty()) {
        std::string t = "I can't keep this head as my reference head: " + err;
        Warn(wn, t.c_str(), shell.file);
        return;
    }
    shell.ref = makereference(pos, headfaces(*G, order), refKept, keptheadfile());
    ComposeHelp();
    G.reset();
    // The morphs are drawn on the reference head and told by it: the kept
    // one from now on.
    Failures said;
    LoadedPtr R = LoadHead();
    if (R && loadreference(shell.ref, *R, said)) HoldLoaded(std::move(R));
    ShowFailures(said);
    said.clear();
    // note: the old verdicts stay when memory runs out
    shell.PZ->tell(shell.ref, said);
    ShowFailures(said);
    shell.headtype = shell.PZ->shownorder();
}

void StandinNotice() {
    if (shell.ref.kind != refBuiltin || builtinreal) return;
    MsgBox(nullptr,
           "My reference head is a stand-in, not the Poser head, so a real Poser head seems to me neither. "
           "Read your own Poser 4 Business Man's or Nude Man's head once (exported from Poser as an OBJ file), "
           "answer Yes, and I will know the real heads from then on.",
           shell.file, boxOK);
}
