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
};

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

// The help screen: 22 lines, each ended by a line feed.
extern const char HelpText[];
// What the help screen shows: HelpText, then a block on the reference head
// in use; composed again whenever that changes.
extern char HelpScreen[4096];
void ComposeHelp();
