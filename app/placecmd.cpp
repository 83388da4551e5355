// Telling the user that a head lies out of place, and asking whether to put
// it back when it is written.
#include <string>

#include "app/commands.h"
#include "app/state.h"
#include "head/placement.h"

using namespace plat;

void TellPlacement() {
    shell.placed = Placement{};
    shell.putback = 0;
    if (!shell.loaded || shell.PZ || shell.headtype == Order::none) return;
    Placement p = placehead(shell.ref, *shell.loaded, shell.headtype);
    if (!misplaced(p)) return;
    shell.placed = p;
    std::string text = "This head is " + placementwords(p);
    MsgBox(nullptr, text.c_str(), shell.file, boxOK);
    shell.putback = MsgBox(nullptr, "Shall I put it back in place when I write it?", shell.file, boxYesNo) == idYes;
}
