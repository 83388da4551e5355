// The command-line back end of the platform layer: no window. A message box
// becomes its caption line and then its text line on standard error. The
// command line says everything up front, so the program asks no questions
// there; one asked all the same is shown and gets the button that closing
// the box gives (Cancel, or No in a Yes/No box), which is said too.
#include <cstdio>

#include "platform/platform.h"

namespace plat {

// An empty caption or text prints no line of its own.
static void show(const char* text, const char* caption) {
    if (caption && *caption) fprintf(stderr, "%s\n", caption);
    if (text && *text) fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

int MsgBox(Window, const char* text, const char* caption, unsigned style) {
    show(text, caption);
    unsigned buttons = style & boxButtons;
    if (buttons == boxOK) return idOK;
    int id = buttons == boxYesNo ? idNo : idCancel;
    fprintf(stderr, "(answered %s)\n", id == idNo ? "no" : "cancel");
    return id;
}

int FileDialog(Window, const char*, const char*, const char*, char*, int, char*, int, int) { return 0; }
// note: answered as Close, the choice left where it was
int ListDialog(Window, const char*, const char* const*, int, int*, const char* const*, int, ListFollow, void*) {
    return -1;
}

void SetWindowTitle(Window, const char*) {}
void SetStatus(Window, const char*) {}

void GetWindowTitle(Window, char* buf, int n) {
    if (buf && n > 0) buf[0] = 0;
}

void RequestRepaint(Window) {}
void WaitCursor(Window, int) {}

int ClientRect(Window, Rect*) { return 0; }
Surface* BeginDraw(Window) { return nullptr; }
void EndDraw(Window, Surface*) {}

intptr_t DefaultProc(Window, unsigned, uintptr_t, intptr_t) { return 0; }
int RegisterMainClass(const char*, WinProc, const char* const*) { return 0; }
Window NewWindow(const char*, const char*, int) { return nullptr; }
void AttachMenu(Window, const char*, const MenuEntry*, int) {}
void ShowMaximized(Window) {}
int RunLoop() { return 0; }
void PostQuit(int) {}
intptr_t SendClose(Window) { return 0; }

}  // namespace plat
