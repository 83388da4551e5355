// The help screen.
#include "app/paint.h"

#include <cstdio>
#include <string>

#include "app/state.h"
#include "app/zembrako.h"
#include "head/reference.h"

// The help's first lines, then the menu entries (as the menu shows them),
// then the keys.
static const char HelpIntro[] =
    " CONVERTING POSER MAN'S HEADS BETWEEN BUSINESS AND NUDE VERTEX-ORDER\n"
    " The Poser male head comes in two varieties. The difference is the order of the vertexes;  the internal pointers to the vertexes were changed to match.\n"
    " The Business and Casual Men have one variety; the Nude Man has the other variety.\n"
    " This is a nuisance and causes incompatibilities in use of morph targets.\n"
    " This program can help you to find which of these two heads a head morph target was derived from.\n"
    " This program can convert a mesh file between these modes, if that file includes a Poser Man head.\n"
    " If the mesh is displayed in the wrong one of the two modes `b' and `n', some of the mesh lines  will be crooked. This is most noticeable if the head is seen in `x' mode.  Flicking back and forth quickly between `b' and `n' modes several times will show the differences clearly.\n"
    " MENU OPTIONS:-\n"
    ;
static const char HelpKeys[] =
    " Typing these keys sets display modes thus:-\n"
    " h  get this help\n"
    " x  display the head as seen along the X-axis (= from the side)\n"
    " y  display the head as seen along the Y-axis (= from the top or bottom)\n"
    " z  display the head as seen along the Z-axis (= from the front or back)\n"
    " c  tell the computer whether the head is Business or Nude type or neither/unknown\n"
    " v  display the head with its own vertexes\n"
    " b  display the head with the Poser 4 Business Man's head's vertexes\n"
    " n  display the head with the Poser 4 Nude Man's head's vertexes\n"
    ;

char HelpScreen[8192];

// What the help screen adds: every kind of file read, and the keys for
// Poser files and for this screen.
static const char PoserHelp[] =
    " Files read: OBJ meshes (.obj, and .obz packed with gzip), and Poser files: characters .cr2 .crz, poses .pz2 "
    ".p2z, scenes .pz3 .pzz, faces .fc2 .fcz, with the binary morph files .pmd they name, and morph packages (files "
    "whose readScript lines read others). A Poser file is drawn as the reference head with a head morph's deltas ten "
    "times their size. b and n read the deltas as Business or "
    "Nude vertex numbers, v in the order the morph seems to have been made in; read in the wrong order, the morph "
    "shows spikes at the renumbered vertexes. Red squares mark the vertexes that the two orders number differently "
    "and that the morph moves: flick b and n and look there.\n"
    " f  fit the view to what the head morph moves, or to the whole head again\n"
    " m  show the next head morph of a Poser file, Shift+m the one before;  l  list its head morphs with their "
    "orders, to choose one or to tell the order of all unsure ones at once;  c  tell the order of the morph shown\n"
    " Page Down, Page Up, the arrows and Home scroll this help\n";

// The block about the reference head in use.
static std::string referencehelp() {
    switch (shell.ref.kind) {
    case refKept:
        return " Reference head: your own, kept in " + shell.ref.file +
               "\n To go back to the built-in head, delete that file.\n";
    case refGiven: return " Reference head: the head in " + shell.ref.file + "\n";
    default:
        if (builtinreal)
            return " Reference head: the Poser 4 Business Man's, built into this program.\n"
                   " To use another, read your Poser 4 Business Man's or Nude Man's head and answer Yes.\n";
        return " Reference head: a stand-in built into this program, not the Poser head, so a real Poser head "
               "seems to me neither.\n"
               " To use your own, read your Poser 4 Business Man's or Nude Man's head (exported from Poser as an "
               "OBJ file) once and answer Yes.\n";
    }
}

// The menu's entries, a line each, indented by their depth, without the
// mnemonics' ampersands.
static std::string menuhelp() {
    std::string t;
    const plat::MenuEntry* menu = shell.PZ ? MenuPoser : Menu;
    for (int i = 0; i < MenuCount; i++) {
        t += menu[i].depth ? "     " : "   ";
        for (const char* c = menu[i].text; *c; c++)
            if (*c != '&' || c[1] == '&') t += *c;
        t += '\n';
    }
    return t;
}

void ComposeHelp() {
    std::snprintf(HelpScreen, sizeof HelpScreen, "%s%s%s\n%s\n%s", HelpIntro, menuhelp().c_str(), HelpKeys,
                  PoserHelp, referencehelp().c_str());
}
