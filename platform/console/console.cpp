#include "platform/console/console.h"

#include <cstdio>
#include <cstring>

namespace con {

struct Answer {
    const char* text;
    int id;
};
static Answer answers[8];
static int nanswers;

void answer(const char* text, int id) {
    for (int i = 0; i < nanswers; i++)
        if (strcmp(answers[i].text, text) == 0) {
            answers[i].id = id;
            return;
        }
    if (nanswers < int(sizeof answers / sizeof answers[0])) answers[nanswers++] = {text, id};
}

}  // namespace con

namespace plat {

// An empty caption or text prints no line of its own.
static void show(const char* text, const char* caption) {
    if (caption && *caption) fprintf(stderr, "%s\n", caption);
    if (text && *text) fprintf(stderr, "%s\n", text);
    fflush(stderr);
}

int MsgBox(Window, const char* text, const char* caption, unsigned style) {
    unsigned buttons = style & boxButtons;
    if (buttons == boxOK) {
        show(text, caption);
        return idOK;
    }
    for (int i = 0; i < con::nanswers; i++)
        if (text && strcmp(con::answers[i].text, text) == 0) return con::answers[i].id;
    show(text, caption);
    int id = buttons == boxYesNo ? idNo : idCancel;
    fprintf(stderr, "(answered %s)\n", id == idNo ? "no" : "cancel");
    return id;
}

int FileDialog(Window, const char*, const char*, char*, int, char*, int, int) { return 0; }

void SetWindowTitle(Window, const char*) {}

void GetWindowTitle(Window, char* buf, int n) {
    if (buf && n > 0) buf[0] = 0;
}

void RequestRepaint(Window) {}

int ClientRect(Window, Rect*) { return 0; }
Surface* BeginDraw(Window) { return nullptr; }
void EndDraw(Window, Surface*) {}

intptr_t DefaultProc(Window, unsigned, uintptr_t, intptr_t) { return 0; }
int RegisterMainClass(const char*, WinProc) { return 0; }
Window NewWindow(const char*, const char*, int) { return nullptr; }
void AttachMenu(Window, const char*, const MenuEntry*, int) {}
void ShowMaximized(Window) {}
int RunLoop() { return 0; }
void PostQuit(int) {}
intptr_t SendClose(Window) { return 0; }

}  // namespace plat
