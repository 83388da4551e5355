// Taking a user's own Poser 4 head as the reference, when the read command
// meets one that the reference in use does not recognise.
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/paint.h"
#include "app/state.h"
#include "head/identify.h"
#include "head/kepthead.h"
#include "head/realhead.h"
#include "head/reference.h"

using namespace plat;

Order AdoptReference(Window wn) {
    if (isbuiltinhead(*shell.OB, shell.HP)) return Order::none;
    std::vector<XYZ> pos;
    std::vector<std::string> why;
    Order order = realhead(*shell.OB, shell.HP, pos, why);
    if (order == Order::none) return Order::none;
    std::string ask = std::string("This head is not like my reference head, but it has every published feature of "
                                  "the Poser 4 male head, in ") +
                      ordername(order) + " order: it seems to be the Poser " + manname(order) +
                      "'s own head. Shall I use it as my reference head from now on?";
    if (MsgBox(wn, ask.c_str(), shell.file, boxYesNo) != idYes) return Order::none;
    std::string err = keephead(*shell.OB, shell.PH, shell.head, order, pos);
    if (!err.empty()) {
        std::string t = "I can't keep this head as my reference head: " + err;
        Warn(wn, t.c_str(), shell.file);
        return Order::none;
    }
    usereference(pos, headfaces(*shell.OB, shell.PH, shell.head, order), refKept, keptheadfile());
    ComposeHelp();
    return classify(*shell.OB, shell.HP);
}

void StandinNotice() {
    if (reference.kind != refBuiltin || builtinreal) return;
    MsgBox(nullptr,
           "My reference head is a stand-in, not the Poser head, so a real Poser head seems to me neither. "
           "Read your own Poser 4 Business Man's or Nude Man's head once (exported from Poser as an OBJ file), "
           "answer Yes, and I will know the real heads from then on.",
           shell.file, boxOK);
}
