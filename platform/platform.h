// The platform layer: the few window-system services the program uses.
//
// The programs (app/, and cli/ through the console back end) and the
// picture (picture/, which draws on a Surface) call only what is declared
// here; the rest of the core (vector/, mesh/, head/, morphs/) calls none of
// it, and reaches files through platform/files. Each back end (the FLTK desktop window, the native Windows one, and the
// recording one that the tests use) defines every function of this header.
// Messages, styles and button results keep the numbers of the Windows user
// interface, so that the native back end can pass them straight through.
#pragma once

#include <cstdint>

namespace plat {

// A window handle; null means no window (a box without an owner, a title
// operation that addresses nothing).
struct Win;
typedef Win* Window;

// ---- Message boxes -------------------------------------------------------

// Style bits: one button set, optionally the exclamation icon.
enum : unsigned {
    boxOK = 0x00,
    boxYesNoCancel = 0x03,
    boxYesNo = 0x04,
    boxButtons = 0x0F,       // mask of the button set
    boxExclamation = 0x30,   // the warning icon
    boxSecondDefault = 0x100,  // Enter answers with the second button (No), not the first
};

// Buttons a box returns.
enum : int { idOK = 1, idCancel = 2, idYes = 6, idNo = 7 };

// Shows a modal box until the user dismisses it and returns the button
// pressed. owner may be null. Closing the box counts as Cancel where there is
// a Cancel button, No in a Yes/No box, OK in an OK box.
int MsgBox(Window owner, const char* text, const char* caption, unsigned style);
// The warning box every failure is told in: OK and the exclamation icon.
inline void Warn(Window owner, const char* text, const char* caption) {
    MsgBox(owner, text, caption, boxOK | boxExclamation);
}

// ---- File dialogs --------------------------------------------------------

// Runs the open (save == 0) or save (save != 0) dialog. filter is a list of
// NUL-terminated pairs (description, pattern) ended by an empty string.
// The dialog starts in folder (null or empty: the working folder). name holds
// the name offered first (its own folder part, if any, is not looked at) and,
// when the user confirms, receives the full path (at most cap bytes with the
// NUL); title (at most titlecap bytes) receives the bare file name. The open
// dialog accepts only existing files; the save dialog asks before replacing
// one. Returns 1 when a name was confirmed, 0 when the dialog was cancelled
// or failed, and -1 when the path chosen does not fit in cap bytes: name is
// then as it was, and title holds the bare name (cut to fit).
int FileDialog(Window owner, const char* caption, const char* filter, const char* folder, char* name,
               int cap, char* title, int titlecap, int save);

// ---- The list dialog -----------------------------------------------------

// Called with the line the user moved the choice to, and the ctx given.
typedef void (*ListFollow)(void* ctx, int line);

// Shows a modal dialog titled caption: the n lines in a list that scrolls,
// *chosen (if it is one of them) the line chosen at first, and under it the nb
// buttons (nb at least 1; an ampersand marks a mnemonic) and Close. The
// first button answers Enter and a double click on a line; Escape and
// closing the dialog answer Close. Each time the choice moves to another
// line, follow (when not null) gets it, while the dialog is up, and the
// owner's paints go on meanwhile. Returns the button's index, or -1 for
// Close; *chosen then holds the line chosen last (-1 for none).
int ListDialog(Window owner, const char* caption, const char* const* lines, int n, int* chosen,
               const char* const* buttons, int nb, ListFollow follow, void* ctx);

// ---- Titles and repaints -------------------------------------------------

// Replaces the window's title.
void SetWindowTitle(Window w, const char* text);
// Copies the window's title into buf: at most n bytes including the NUL.
void GetWindowTitle(Window w, char* buf, int n);
// Shows text in the window's status line, a row along its bottom edge under
// the client area (which ClientRect then leaves out).
void SetStatus(Window w, const char* text);
// Asks for a paint of the whole client area, background erased first.
void RequestRepaint(Window w);
// Shows the busy cursor over the window (on nonzero), or the arrow again.
// The title set before it shows from then on too, so that both tell of a
// long piece of work that runs no event loop.
void WaitCursor(Window w, int on);

// ---- Painting ------------------------------------------------------------

struct Rect {
    int left, top, right, bottom;
};

// A drawing surface: plain data with the back end's drawing operations, so
// that a picture can go to a window, to a recording, or to a file.
// Coordinates are whole pixels, y growing downwards.
struct Surface {
    void* ctx;
    void (*moveto)(void* ctx, int x, int y);
    void (*lineto)(void* ctx, int x, int y);  // one-pixel black line from the pen
    // Text drawn from the top left of r, a new line at each line feed, longer
    // lines broken between words at the right edge.
    void (*text)(void* ctx, const char* s, const Rect& r);
    // A red square markside pixels wide centred on (x, y): a vertex to look at.
    void (*mark)(void* ctx, int x, int y);
};
const int markside = 7;

// The client area: left and top 0, right and bottom the size in pixels.
// Returns nonzero on success.
int ClientRect(Window w, Rect* r);
// Starts a paint and returns its surface, or null when there is none; the
// background has already been erased white.
Surface* BeginDraw(Window w);
void EndDraw(Window w, Surface* s);

// ---- The main window, its messages and the event loop -------------------

// Message numbers, as the native user interface numbers them.
enum : unsigned {
    msgCreate = 0x0001,
    msgDestroy = 0x0002,
    msgKillFocus = 0x0008,  // the window lost the keyboard focus
    msgPaint = 0x000F,
    msgClose = 0x0010,
    msgGetMinMaxInfo = 0x0024,
    msgKeyDown = 0x0100,
    msgKeyUp = 0x0101,
    msgSysKeyDown = 0x0104,  // a key with Alt held (or F10)
    msgSysKeyUp = 0x0105,
    msgCommand = 0x0111,     // S: command number in the low 16 bits
    msgEnterIdle = 0x0121,
    msgDropFiles = 0x0233,   // files dropped on the window: S points at the first
                             // one's name (NUL-terminated), L counts them
};
// Key messages: S holds the key code (letters as 65..90 with or without
// Shift) and bit 31 of L is set when the key is being released.

// Key codes outside the letters and digits that the back ends deliver.
enum : int { keyBack = 0x08, keyTab = 0x09, keyReturn = 0x0D, keyShift = 0x10, keyControl = 0x11,
             keyAlt = 0x12, keyEscape = 0x1B, keySpace = 0x20, keyPrior = 0x21, keyNext = 0x22, keyEnd = 0x23,
             keyHome = 0x24, keyLeft = 0x25, keyUp = 0x26, keyRight = 0x27, keyDown = 0x28, keyF10 = 0x79 };

// For msgGetMinMaxInfo, L points at this record; coordinates in pixels.
struct PointL {
    int32_t x, y;
};
struct MinMaxInfo {
    PointL reserved, maxSize, maxPosition, minTrackSize, maxTrackSize;
};

typedef intptr_t (*WinProc)(Window w, unsigned msg, uintptr_t S, intptr_t L);

// The platform's default handling of a message: closing destroys the window
// (the procedure then gets msgDestroy); a system key press opens the menu
// entry of its mnemonic; everything else is ignored. Returns its result.
intptr_t DefaultProc(Window w, unsigned msg, uintptr_t S, intptr_t L);

// One entry of the main window's menu bar. depth 0 is an entry of the bar,
// depth 1 an entry of the drop-down opened by the depth-0 entry before it.
// command 0 marks a drop-down. An ampersand marks the mnemonic letter.
struct MenuEntry {
    const char* text;
    int command;
    int depth;
};

// Registers the main window's class: its procedure gets every message of
// windows made with NewWindow. icon is the program's picture as the lines of
// an XPM image, for its windows and boxes, or null for none; the Windows back
// end takes the icon resource of the class's name instead. Returns nonzero on
// success.
int RegisterMainClass(const char* name, WinProc proc, const char* const* icon = nullptr);
// Creates the main window with the registered class, title and (when
// maximize is nonzero) maximised; the procedure gets msgCreate before this
// returns. Then shows the window and paints it once. Returns null on failure.
Window NewWindow(const char* clas, const char* title, int maximize);
// Attaches the menu (the native back end loads its resource of this name).
void AttachMenu(Window w, const char* name, const MenuEntry* entries, int n);
// Shows the window maximised.
void ShowMaximized(Window w);
// Runs the event loop until PostQuit; returns the code given to it.
int RunLoop();
void PostQuit(int code);
// Sends msgClose to the window's procedure and returns its result.
intptr_t SendClose(Window w);

}  // namespace plat
