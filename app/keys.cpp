// The key rule: a key acts only when it was already recorded as down, so a
// short press acts at its release and a held key at every repeat.
#include <string>

#include "app/commands.h"
#include "app/state.h"
#include "head/workflow.h"

using namespace plat;

// Key C on a Poser file: the user tells the order of the morph shown. Cancel
// leaves it as it was; going against what its deltas clearly say is asked
// again, with No as the answer Enter gives, so that no slip overrides it.
static void AskMorphOrder(Window wn) {
    PoserFile& P = *shell.PZ;
    size_t k = size_t(P.shown);
    MorphOrder& m = P.morphs[k];
    int r = MsgBox(nullptr, "(yes = business, no = nude, cancel = leave it as it is)",
                   "which order was this head morph made in?", boxYesNoCancel);
    if (r != idYes && r != idNo) return;
    Order t = r == idYes ? Order::business : Order::nude;
    Order verdict = P.verdict[k];
    if (isorder(verdict) && verdict != t && m.order != t) {
        std::string q = "Its deltas say clearly that " + P.name(k) + " was made in " +
                        ordername(verdict) + " order. Shall I take it as made in " + ordername(t) +
                        " order all the same?";
        if (MsgBox(nullptr, q.c_str(), shell.file, boxYesNo | boxSecondDefault) != idYes) return;
    }
    m.order = t;
    P.given[k] = 1;
    shell.headtype = t;
    RequestRepaint(wn);
}

// Key L: the Poser file's head morphs, a line each with its order, the one
// shown marked; the box stays within a screen's height.
static void ListMorphs() {
    if (!shell.PZ) return;
    const PoserFile& P = *shell.PZ;
    const size_t most = 40;
    std::string t;
    for (size_t k = 0; k < P.morphs.size() && k < most; k++) {
        const MorphOrder& m = P.morphs[k];
        t += (int(k) == P.shown ? "> " : "   ") + P.name(k) + ": ";
        t += ordername(m.order);
        if (k < P.given.size() && P.given[k]) t += " (as you told me)";
        t += "\n";
    }
    if (P.morphs.size() > most) t += "... and " + std::to_string(P.morphs.size() - most) + " more\n";
    t.pop_back();
    MsgBox(nullptr, t.c_str(), "the head morphs and their orders", boxOK);
}

// Key C: the user tells the head's order; no repaint, the next title shows it.
// A head whose numbering is neither order's gets none from the user: matched
// by its faces it is known, and unmatched a table would scramble it.
static void AskHeadType() {
    if (shell.loaded && shell.loaded->match.matched) {
        MsgBox(nullptr,
               "I matched this head to the reference head by its faces and put it in Business order, so its order "
               "is known: write it in the order you want",
               shell.file, boxOK);
        return;
    }
    if (shell.loaded && tablesscramble(*shell.loaded)) {
        std::string t = std::string("Its faces fit neither order and I could not match them to the reference "
                                    "head's (") + shell.loaded->match.why +
                        "), so I can't take it in either order: renumbering it by a table would scramble it";
        Warn(nullptr, t.c_str(), shell.file);
        return;
    }
    switch (MsgBox(nullptr, "(yes = business, no = nude, cancel = neither or I don't know yet)",
                   "what sort of head is it?", boxYesNoCancel)) {
    case idYes: shell.headtype = Order::business; break;
    case idNo: shell.headtype = Order::nude; break;
    case idCancel: shell.headtype = Order::none; break;
    }
}

intptr_t KeyRule(Window wn, unsigned msg, uintptr_t S, intptr_t L) {
    int k = int(S & (keycodes - 1));
    bool released = static_cast<uint32_t>(L) >> 31;
    unsigned char was = shell.KEYS[k];
    shell.KEYS[k] = released ? 0 : 255;
    if (!was) return DefaultProc(wn, msg, S, L);
    // note: the mode and axis keys are their letters in upper case
    ViewMode mode;
    ViewAxis axis;
    char lower = k >= 'A' && k <= 'Z' ? char(k - 'A' + 'a') : 0;
    if (modeofletter(lower, mode)) {
        shell.mode = mode;
        RequestRepaint(wn);
        return 0;
    }
    if (axisofletter(lower, axis)) {
        shell.axis = axis;
        RequestRepaint(wn);
        return 0;
    }
    switch (k) {
    case 'F':
        if (!shell.PZ) return 0;
        shell.frame = !shell.frame;
        break;
    case 'M': NextMorph(wn); return 0;
    case 'L':
        shell.busy++;
        ListMorphs();
        shell.busy--;
        return 0;
    case 'C':
        shell.busy++;
        if (shell.PZ) {
            AskMorphOrder(wn);
        } else {
            AskHeadType();
            TellPlacement();
        }
        shell.busy--;
        return 0;
    default: return 0;
    }
    RequestRepaint(wn);
    return 0;
}
