// The main window's picture and title, drawn from the shell state, and its
// help screen.
#pragma once

#include <string>

#include "picture/picture.h"
#include "platform/platform.h"

// The shell's state as a view: the mesh, or the Poser file's shown morph.
PaintView ShellView();

// The status line for view V (the shell's): the verdict, the view and the
// file's bare name, in the title's words, verdict first; "reading FILE"
// while a read is under way; and on the help screen how to scroll it.
std::string StatusLine(const PaintView& V);

// The paint message: the client rectangle, the shell's picture, the title,
// the status line.
void Paint(plat::Window wn);

// Replaces the window's title; nothing for a null window.
void SetTitle(plat::Window wn, const char* title);

// What the help screen shows: what the program does, the menu's entries as
// the menu shows them (a Poser file's when one is loaded), the keys, a
// block on Poser files and one on the reference head in use; composed again
// whenever the file's kind or the reference changes.
extern char HelpScreen[8192];
void ComposeHelp();
