// The recording back end of the platform layer, for tests: it shows nothing,
// answers boxes and dialogs from a script and records every call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace rec {

struct Box {
    plat::Window owner;
    std::string text, caption;
    unsigned style;
};

// A file dialog run: its owner, caption, filter list (as description,
// pattern, ...), the folder it started in, the name it offered, its
// capacities and mode.
struct Dialog {
    plat::Window owner;
    std::string caption;
    std::vector<std::string> filter;
    std::string folder;
    std::string offered;
    int cap, titlecap, save;
};
// An answer for a dialog: a confirmed name, or a cancel.
struct Pick {
    int ok;
    std::string name;
};
inline Pick choose(const std::string& name) { return {1, name}; }
inline Pick cancel() { return {0, ""}; }

// A list dialog shown: its owner, caption, lines, the line chosen at first
// and its buttons (Close not among them).
struct List {
    plat::Window owner;
    std::string caption;
    std::vector<std::string> lines;
    int chosen;
    std::vector<std::string> buttons;
};
// An answer for a list dialog: the lines the choice moves to, one after
// another (each handed to the dialog's follow), then the button pressed
// (-1: Close).
struct ListPick {
    std::vector<int> moves;
    int button;
};

// A title set on a window.
struct Title {
    plat::Window w;
    std::string text;
};
// A WaitCursor call, with the window's title at the time.
struct Cursor {
    plat::Window w;
    int on;
    std::string title;
};
// A drawing call: 'm' move-to and 'l' line-to at x, y; 'k' a mark at x, y; 't' text s in r.
struct Draw {
    char op;
    int x, y;
    std::string s;
    plat::Rect r;
};
// A message as a window procedure gets it.
struct Msg {
    unsigned msg;
    uintptr_t S;
    intptr_t L;
};

// Everything recorded and scripted, each piece at its start value: reset()
// puts the whole record back at once, so that nothing one test leaves
// reaches the next.
struct Recording {
    // ---- Boxes and dialogs
    std::vector<Box> boxes;  // every box shown, in order
    // Answers for the boxes to come, in order. A box with only an OK button
    // is answered OK without taking an answer; any other box takes the next.
    std::vector<int> answers;
    std::vector<Dialog> dialogs;  // every file dialog run, in order
    std::vector<Pick> picks;      // answers for the dialogs to come
    std::vector<List> lists;          // every list dialog shown, in order
    std::vector<ListPick> listpicks;  // answers for the list dialogs to come
    // Called while each box or dialog is open, after it has been recorded and
    // before it is answered: what the window gets meanwhile (paints, keys,
    // ...). Boxes opened from within it do not call it again.
    std::function<void()> whileOpen;
    // What the program asked that the script did not answer; a test that ends
    // with this non-empty has failed.
    std::vector<std::string> unscripted;

    // ---- Titles, repaints, drawing
    std::vector<Title> titles;           // every title set, in order (null windows are not recorded)
    std::vector<std::string> statuses;   // every status line set, in order
    std::vector<plat::Window> repaints;  // repaint requests, in order
    std::vector<Cursor> cursors;         // WaitCursor calls, in order
    plat::Rect client = {0, 0, 0, 0};    // the client area ClientRect reports,
    int clientOK = 1;                    // and whether it succeeds
    int noSurface = 0;                   // when nonzero, BeginDraw has no surface to give
    std::vector<Draw> draws;             // every drawing call
    int begins = 0, ends = 0;            // BeginDraw and EndDraw calls

    // ---- The main window
    std::string className;  // what RegisterMainClass got;
    plat::WinProc proc = nullptr;
    const char* const* icon = nullptr;
    int registerOK = 1;  // registration fails when 0
    int createOK = 1;    // NewWindow fails when 0; what it was asked for:
    std::string createdClass, createdTitle;
    int createdMaximized = 0;
    std::string menuName;               // the menu attached,
    std::vector<plat::MenuEntry> menu;
    int maximizedShows = 0;             // and the calls to ShowMaximized
    std::vector<Msg> defaults;          // messages passed to DefaultProc, in order
    // Messages RunLoop delivers to the main window, in order, until PostQuit;
    // a loop that runs out of them without a quit is unscripted.
    std::vector<Msg> events;
    int quitCode = 0, quits = 0;  // PostQuit calls: the last code, and how many
    int destroyed = 0;            // whether the main window has been destroyed

    // ---- The back end's own
    std::map<plat::Window, std::string> current;  // each window's title
    plat::Window made = nullptr;                  // the main window, once created
    int quitting = 0;                             // PostQuit ended the loop
};
extern Recording state;

// The record's pieces by their own names, for the tests.
inline std::vector<Box>& boxes = state.boxes;
inline std::vector<int>& answers = state.answers;
inline std::vector<Dialog>& dialogs = state.dialogs;
inline std::vector<Pick>& picks = state.picks;
inline std::vector<List>& lists = state.lists;
inline std::vector<ListPick>& listpicks = state.listpicks;
inline std::function<void()>& whileOpen = state.whileOpen;
inline std::vector<std::string>& unscripted = state.unscripted;
inline std::vector<Title>& titles = state.titles;
inline std::vector<std::string>& statuses = state.statuses;
inline std::vector<plat::Window>& repaints = state.repaints;
inline std::vector<Cursor>& cursors = state.cursors;
inline plat::Rect& client = state.client;
inline int& clientOK = state.clientOK;
inline int& noSurface = state.noSurface;
inline std::vector<Draw>& draws = state.draws;
inline int& begins = state.begins;
inline int& ends = state.ends;
inline std::string& className = state.className;
inline plat::WinProc& proc = state.proc;
inline const char* const*& icon = state.icon;
inline int& registerOK = state.registerOK;
inline int& createOK = state.createOK;
inline std::string& createdClass = state.createdClass;
inline std::string& createdTitle = state.createdTitle;
inline int& createdMaximized = state.createdMaximized;
inline std::string& menuName = state.menuName;
inline std::vector<plat::MenuEntry>& menu = state.menu;
inline int& maximizedShows = state.maximizedShows;
inline std::vector<Msg>& defaults = state.defaults;
inline std::vector<Msg>& events = state.events;
inline int& quitCode = state.quitCode;
inline int& quits = state.quits;
inline int& destroyed = state.destroyed;

// The main window made by NewWindow (one at a time), or null.
plat::Window window();

// Forgets everything recorded and scripted: the whole record back to its
// start, a working client area of 0 x 0, a surface, and registration and
// creation that succeed.
void reset();

}  // namespace rec
