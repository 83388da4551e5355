// The key rule: a key acts only when it was already recorded as down, so a
// short press acts at its release and a held key at every repeat.
#include "app/commands.h"
#include "app/state.h"

using namespace plat;

// Key C: the user tells the head's order; no repaint, the next title shows it.
static void AskHeadType() {
    switch (MsgBox(nullptr, "(yes = business, no = nude, cancel = neither or I don't know yet)",
                   "what sort of head is it?", boxYesNoCancel)) {
    case idYes: shell.headtype = 'b'; break;
    case idNo: shell.headtype = 'n'; break;
    case idCancel: shell.headtype = 0; break;
    }
    // note: for a Poser file, the order of the morph shown; "I don't know"
    // leaves it unsure
    if (shell.PZ) shell.PZ->morphs[size_t(shell.PZ->shown)].order = shell.headtype ? shell.headtype : 'u';
}

intptr_t KeyRule(Window wn, unsigned msg, uintptr_t S, intptr_t L) {
    int k = S & 0xFF;
    bool released = static_cast<uint32_t>(L) >> 31;
    unsigned char was = shell.KEYS[k];
    shell.KEYS[k] = released ? 0 : 255;
    if (!was) return DefaultProc(wn, msg, S, L);
    switch (k) {
    case 'H': shell.mode = 'h'; break;
    case 'V': shell.mode = 'v'; break;
    case 'B': shell.mode = 'b'; break;
    case 'N': shell.mode = 'n'; break;
    case 'X': shell.camera = 'x'; break;
    case 'Y': shell.camera = 'y'; break;
    case 'Z': shell.camera = 'z'; break;
    case 'M': NextMorph(wn); return 0;
    case 'C':
        shell.busy++;
        AskHeadType();
        TellPlacement();
        shell.busy--;
        return 0;
    default: return 0;
    }
    RequestRepaint(wn);
    return 0;
}
