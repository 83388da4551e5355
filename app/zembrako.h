// The application: start-up, the main window's procedure and its menu.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Program name: class name, window title, menu and icon resource name.
extern const char* const progname;
// The main window, null until it has been created.
extern plat::Window Main;

// The menu bar, in order, with its command numbers; and the same entries as
// they read while a Poser file is loaded. MenuCount entries each.
extern const plat::MenuEntry Menu[];
extern const plat::MenuEntry MenuPoser[];
extern const int MenuCount;
enum : int { cmdRead = 256, cmdOutputB = 257, cmdOutputN = 258, cmdExit = 262, cmdHelp = 263 };

// Registers the class with the program's picture icon (XPM lines, or null
// where the system takes the icon from the program's resources), clears the
// keys, creates the maximised main window, opens the first of the nfiles
// names in files (the command line after the program's name; the rest are
// ignored, said so on standard error) and runs the event loop. Returns the
// loop's exit code, or 0 at once when the class or the window cannot be
// made.
int AppMain(int nfiles = 0, char* const* files = nullptr, const char* const* icon = nullptr);

// Attaches the menu for the kind of file loaded (MenuPoser with a Poser
// file, else Menu) to wn and composes the help screen again to match.
void ShowFileKind(plat::Window wn);

// The main window's procedure: creation, destruction, paints, keys, focus
// loss, menu commands; everything else goes to the platform's default.
intptr_t MainWinProc(plat::Window wn, unsigned msg, uintptr_t S, intptr_t L);
