// The key rule: a key acts only when it was already recorded as down, so a
// short press acts at its release and a held key at every repeat.
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/paint.h"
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

// A head morph's line in the list of key L: its name and order, and how the
// order was told where its deltas did not tell it plainly.
static std::string MorphLine(const PoserFile& P, size_t k) {
    const MorphOrder& m = P.morphs[k];
    std::string t = P.name(k) + ": " + ordername(m.order);
    if (k < P.given.size() && P.given[k]) t += " (as you told me)";
    else if (justclear(m)) t += " (just clear)";
    return t;
}

// Shows morph k of the Poser file.
static void ShowMorph(Window wn, int k) {
    PoserFile& P = *shell.PZ;
    int n = int(P.morphs.size());
    P.shown = ((k % n) + n) % n;
    shell.headtype = P.shownorder();
    RequestRepaint(wn);
}

// The list's choice, followed as it moves.
static void FollowMorph(void* wn, int k) {
    if (shell.PZ && k >= 0 && k < int(shell.PZ->morphs.size())) ShowMorph(static_cast<Window>(wn), k);
}

// Tells every unsure morph made in order t, as zembrako-cli's --from does:
// the morphs told by their deltas or by the user keep their orders.
static void TellUnsure(PoserFile& P, Order t) {
    for (size_t k = 0; k < P.morphs.size(); k++)
        if (P.morphs[k].order == Order::unsure) {
            P.morphs[k].order = t;
            P.given[k] = 1;
        }
    shell.headtype = P.shownorder();
}

// Key L: the Poser file's head morphs with their orders, in a list to scroll
// and choose from: the window shows the morph chosen. While some are unsure,
// two buttons tell them all at once.
static void ListMorphs(Window wn) {
    if (!shell.PZ) return;
    PoserFile& P = *shell.PZ;
    static const char* const buttons[] = {"&Show it", "all unsure morphs were made in &Business order",
                                          "all unsure morphs were made in &Nude order"};
    for (;;) {
        std::vector<std::string> lines;
        std::vector<const char*> texts;
        int unsure = 0;
        for (size_t k = 0; k < P.morphs.size(); k++) {
            lines.push_back(MorphLine(P, k));
            unsure += P.morphs[k].order == Order::unsure;
        }
        for (const std::string& l : lines) texts.push_back(l.c_str());
        int chosen = P.shown;
        int b = ListDialog(wn, "the head morphs and their orders", texts.data(), int(texts.size()), &chosen, buttons,
                           unsure ? 3 : 1, FollowMorph, wn);
        if (chosen >= 0 && chosen < int(P.morphs.size()) && chosen != P.shown) ShowMorph(wn, chosen);
        if (b == 1 || b == 2) {
            TellUnsure(P, b == 1 ? Order::business : Order::nude);
            RequestRepaint(wn);
            continue;
        }
        return;
    }
}

// Key C: the user tells the head's order; no repaint, the next title shows it.
// A head whose numbering is neither order's gets none from the user: matched
// by its faces it is known, and unmatched a table would scramble it. Going
// against the order the file's positions or faces told is asked again, with
// No as the answer Enter gives, so that no slip mislabels the head.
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
    Order t;
    switch (MsgBox(nullptr, "(yes = business, no = nude, cancel = neither or I don't know yet)",
                   "what sort of head is it?", boxYesNoCancel)) {
    case idYes: t = Order::business; break;
    case idNo: t = Order::nude; break;
    case idCancel: t = Order::none; break;
    default: return;
    }
    if (shell.loaded && isorder(shell.verdict) && isorder(t) && t != shell.verdict && t != shell.headtype) {
        std::string q = std::string(shell.byfaces ? "Its faces say" : "Its positions say") +
                        " clearly that this head is in " + ordername(shell.verdict) +
                        " order. Shall I take it as in " + ordername(t) + " order all the same?";
        if (MsgBox(nullptr, q.c_str(), shell.file, boxYesNo | boxSecondDefault) != idYes) return;
    }
    shell.headtype = t;
}

// The help screen's lines, to scroll it by.
static int HelpLines() {
    int n = 0;
    for (const char* c = HelpScreen; *c; c++) n += *c == '\n';
    return n;
}

// Page Down, Page Up, the arrows and Home on the help screen: scrolls it a
// line or a few at a time, so that a small window shows all of it.
static bool ScrollHelp(Window wn, int k) {
    if (shell.mode != ViewMode::help) return false;
    const int page = 5;
    int top = shell.helptop;
    switch (k) {
    case keyDown: top++; break;
    case keyUp: top--; break;
    case keyNext: top += page; break;
    case keyPrior: top -= page; break;
    case keyHome: top = 0; break;
    default: return false;
    }
    int most = HelpLines() - 1;
    shell.helptop = top < 0 ? 0 : top > most ? (most < 0 ? 0 : most) : top;
    RequestRepaint(wn);
    return true;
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
    if (ScrollHelp(wn, k)) return 0;
    switch (k) {
    case 'F':
        if (!shell.PZ) return 0;
        shell.frame = !shell.frame;
        break;
    case 'M':
        // note: Shift+M steps back; Shift is recorded down while it is held
        if (shell.KEYS[keyShift] && shell.PZ) ShowMorph(wn, shell.PZ->shown - 1);
        else NextMorph(wn);
        return 0;
    case 'L': {
        Busy held;
        ListMorphs(wn);
        return 0;
    }
    case 'C': {
        Busy held;
        if (shell.PZ) {
            AskMorphOrder(wn);
        } else {
            AskHeadType();
            TellPlacement();
        }
        return 0;
    }
    default: return 0;
    }
    RequestRepaint(wn);
    return 0;
}
