// The picture and title of the main window, drawn from the shell state.
#pragma once

#include "platform/platform.h"

#include "head/head.h"
#include "mesh/mesh.h"

// What a picture shows: a mesh with its head maps, and how to show it.
struct PaintView {
    const mesh* OB;    // null: no mesh
    const int* HP;     // head index to point index, HEADSIZE entries
    const int* PH;     // point index to head index, OB->np entries
    int head;          // the head group, -1 when the whole object is the head
    char mode;         // 'h' help, 'v' own positions, 'b' Business, 'n' Nude
    char camera;       // viewing axis 'x', 'y' or 'z'
    char headtype;     // the head's order: 0 untold, 'b' or 'n'
    const char* file;  // the name shown in the title
    // A Poser file's head morph drawn on the reference head (OB): its deltas
    // in Business numbering, read as mode says, drawn morphscale times their
    // size; null for a mesh.
    const XYZ* morph = nullptr;
    const char* morphname = nullptr;  // "head:1 Smile, 1 of 3"
    char morphorder = 0;              // its order: 'b', 'n', 'e' either, 'u' unsure
    bool morphgiven = false;          // the order is the user's (key C), not what the deltas told
    bool frame = false;               // fit the view to what the morph moves, not the whole head
};

// How many times their size a Poser morph's deltas are drawn, so that a
// morph of a few millimetres shows.
const double morphscale = 10;

// The shell's state as a view.
PaintView ShellView();

// Draws the help screen or the head's wireframe for view V into the client
// rectangle r (rectok: nonzero when getting r succeeded) on s (null: nothing
// is drawn), and composes the window title in LL (512 chars). Returns 1 when
// the title is to be set, 0 when it stays as it is (no mesh and not the help
// screen: only the background shows).
int PaintPicture(const PaintView& V, const plat::Rect& r, int rectok, plat::Surface* s, char* LL);

// The paint message: the client rectangle, the shell's picture, the title.
void Paint(plat::Window wn);

// What the help screen shows: what the program does, the menu's entries as
// the menu shows them (a Poser file's when one is loaded), the keys, a
// block on Poser files and one on the reference head in use; composed again
// whenever the file's kind or the reference changes.
extern char HelpScreen[4096];
void ComposeHelp();
