// The picture and title of the main window, drawn from the shell state.
#pragma once

#include "platform/platform.h"

// Draws the help screen or the head's wireframe for the shell state into the
// client rectangle r (rectok: nonzero when getting r succeeded) on s (null:
// nothing is drawn), and composes the window title in LL (512 chars).
// Returns 1 when the title is to be set, 0 when it stays as it is (no mesh
// and not the help screen: only the background shows).
int PaintPicture(const plat::Rect& r, int rectok, plat::Surface* s, char* LL);

// The paint message: the client rectangle, the picture, the title.
void Paint(plat::Window wn);

// The help screen: 22 lines, each ended by a line feed.
extern const char HelpText[];
