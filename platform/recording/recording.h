// The recording back end of the platform layer, for tests: it shows nothing,
// answers boxes and dialogs from a script and records every call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace rec {

// ---- Boxes and dialogs ----------------------------------------------------

struct Box {
    plat::Window owner;
    std::string text, caption;
    unsigned style;
};

// Every box shown, in order.
extern std::vector<Box> boxes;
// Answers for the boxes to come, in order. A box with only an OK button is
// answered OK without taking an answer; any other box takes the next one.
extern std::vector<int> answers;

// Every file dialog run, in order: its owner, caption, filter list (as
// description, pattern, ...), the folder it started in, the name it offered,
// its capacities and mode.
struct Dialog {
    plat::Window owner;
    std::string caption;
    std::vector<std::string> filter;
    std::string folder;
    std::string offered;
    int cap, titlecap, save;
};
extern std::vector<Dialog> dialogs;
// Answers for the dialogs to come: a confirmed name, or a cancel.
struct Pick {
    int ok;
    std::string name;
};
extern std::vector<Pick> picks;
inline Pick choose(const std::string& name) { return {1, name}; }
inline Pick cancel() { return {0, ""}; }

// Called while each box or dialog is open, after it has been recorded and
// before it is answered: what the window gets meanwhile (paints, keys, ...).
// Boxes opened from within it do not call it again.
extern std::function<void()> whileOpen;

// What the program asked that the script did not answer; a test that ends
// with this non-empty has failed.
extern std::vector<std::string> unscripted;

// ---- Titles, repaints, drawing --------------------------------------------

// Every title set, in order, per window (null windows are not recorded).
struct Title {
    plat::Window w;
    std::string text;
};
extern std::vector<Title> titles;
// Repaint requests, in order.
extern std::vector<plat::Window> repaints;
// WaitCursor calls, in order, with the window's title at the time.
struct Cursor {
    plat::Window w;
    int on;
    std::string title;
};
extern std::vector<Cursor> cursors;

// The client area ClientRect reports, and whether it succeeds.
extern plat::Rect client;
extern int clientOK;
// When nonzero, BeginDraw has no surface to give.
extern int noSurface;
// Every drawing call: 'm' move-to and 'l' line-to at x, y; 't' text s in r.
struct Draw {
    char op;
    int x, y;
    std::string s;
    plat::Rect r;
};
extern std::vector<Draw> draws;
// BeginDraw and EndDraw calls.
extern int begins, ends;

// ---- The main window ------------------------------------------------------

// A message as a window procedure gets it.
struct Msg {
    unsigned msg;
    uintptr_t S;
    intptr_t L;
};
// What RegisterMainClass got; registration fails when registerOK is 0.
extern std::string className;
extern plat::WinProc proc;
extern int registerOK;
// NewWindow fails when createOK is 0. What it was asked for.
extern int createOK;
extern std::string createdClass, createdTitle;
extern int createdMaximized;
// The menu attached, and the calls to ShowMaximized.
extern std::string menuName;
extern std::vector<plat::MenuEntry> menu;
extern int maximizedShows;
// Messages passed to DefaultProc, in order.
extern std::vector<Msg> defaults;
// Messages RunLoop delivers to the main window, in order, until PostQuit;
// a loop that runs out of them without a quit is unscripted.
extern std::vector<Msg> events;
// PostQuit calls: the last code, and how many.
extern int quitCode, quits;
// Whether the main window has been destroyed.
extern int destroyed;

// The main window made by NewWindow (one at a time), or null.
plat::Window window();

// Forgets everything recorded and scripted; back to a working client area of
// 0 x 0, a surface, and registration and creation that succeed.
void reset();

}  // namespace rec
