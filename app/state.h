// The shell's state for the whole run: what is loaded, what is shown, and
// the key table. Plain globals, read and set by the window procedure, the
// commands and the paint (and by the command-line companion before it paints).
#pragma once

#include <cstdint>

#include <vector>

#include "head/head.h"
#include "mesh/mesh.h"
#include "morphs/morphs.h"
#include "morphs/order.h"

// 'h' help screen, 'v' the head's own positions, 'b' Business, 'n' Nude.
extern char mode;
// Viewing axis: 'x', 'y' or 'z'. Starts as 'x'.
extern char camera;
// The head's order: 0 untold, 'b' Business, 'n' Nude.
extern char headtype;
// Order asked for by the last output command: 'b' or 'n' (0 before one).
extern char wanted;
// The current file name as shown (titles, boxes): lower-cased; empty when
// no mesh is loaded.
extern char file[256];
// The same name exactly as the user chose it: files are opened and written
// under this one.
extern char chosen[256];
// The folder of the last file named in a dialog or opened from outside in
// this run, separator included; empty for the working folder.
extern char lastfolder[256];
// Last seen state of each key code: 0 up, 255 down.
extern unsigned char KEYS[256];

// The current mesh, null when none. While it is set the head has been found
// and HP, PH, head and model describe it.
extern mesh* OB;
// Head index to point index.
extern int HP[HEADSIZE];
// Point index to head index, -1 off the head; OB->np entries, null with no mesh.
extern int* PH;
// Group index of the head, -1 when the whole object is the head.
extern int head;
// 1 model, 0 head morph target.
extern char model;

// A Poser file read instead of an OBJ mesh: OB then holds the reference head
// (HP and PH map it to itself), on which the shown head morph is drawn.
struct PoserFile {
    Morphs f;
    std::vector<MorphOrder> morphs;  // its head morphs, told by their deltas; key C sets the shown one's order
    int shown = 0;                   // index in morphs
};
// The Poser file loaded, null when none (no mesh, or an OBJ mesh).
extern PoserFile* PZ;

// Nonzero while a command waits on a box or dialog: menu commands, keys and
// closing are then ignored.
extern int busy;

// Releases any mesh and puts every piece of the state above back to its
// start-up value.
void ResetState();
