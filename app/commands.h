// The commands and the key rule of the main window.
#pragma once

#include <cstdint>

#include "head/order.h"
#include "platform/platform.h"

// Menu command cmdRead: asks for a file, reads it, finds and identifies the
// head, and makes it current; a failure leaves no mesh loaded.
void ReadCmd(plat::Window wn);
// Opens a file named from outside (the command line, a drop on the window)
// as the read command does once a name is chosen: the same boxes, titles and
// state. A name too long to keep gets a box and changes nothing.
void OpenCmd(plat::Window wn, const char* name);
// Menu commands cmdOutputB (Business order) and cmdOutputN (Nude order): writes the
// current mesh with its head in that order, read back and checked, and shows
// the file written; a write that fails leaves the file shown as it was.
// Returns 0 when the user cancelled the file dialog, else 1.
int OutputCmd(plat::Window wn, int cmd);
// Key M: shows the next head morph of a Poser file (after the last, the
// first); nothing without one.
void NextMorph(plat::Window wn);
// The four key messages: records the key's state and acts when it was
// already down. Returns the message's result.
intptr_t KeyRule(plat::Window wn, unsigned msg, uintptr_t S, intptr_t L);
// Lets go of the loaded file (its mesh, maps and Poser file), if any.
void ReleaseMesh();
// For a head the reference in use does not recognise: when it is the Poser 4
// man's own (every published fact holds, in either order) and not the
// built-in head, asks whether to use it as the reference from now on and,
// on Yes, keeps it and returns its order. None otherwise.
Order AdoptReference(plat::Window wn);
// After a Poser file is read, with the stand-in as the reference: when the
// file names its geometry (figureResFile) and that holds the Poser 4 man's
// own head, not the built-in one, asks whether to use it as the reference
// from now on and, on Yes, keeps it, draws the morphs on it and tells them
// again by it. Says nothing when the geometry is not there or is not that
// head.
void AdoptFigureHead(plat::Window wn);
// After the verdict, for an OBJ mesh whose head's order is known (read or
// told with key C): when the head lies out of place against the reference
// (see placehead), says how in a box and asks whether to put it back when it
// is written; keeps the placement and the answer in the state.
void TellPlacement();
// After the verdict "neither": with the stand-in as the reference, says that
// a real Poser head seems neither until the user's own has been read.
void StandinNotice();
