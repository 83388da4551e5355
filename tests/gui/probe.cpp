// A small program on the FLTK back end that logs every message its window
// procedure gets, one line each on standard output, so that probe.sh can
// drive the real window with xdotool and check what the back end delivers.
#include <cstdio>
#include <cstring>

#include "app/icon/zembrako.xpm"
#include "platform/platform.h"

using namespace plat;

static const MenuEntry menu[] = {
    {"&read", 256, 0},
    {"&output", 0, 0},
    {"in &Business order", 257, 1},
    {"in &Nude order", 258, 1},
    {"&question", 300, 0},
    {"&yes or no", 301, 0},
    {"&warning", 302, 0},
    {"&file", 303, 0},
    {"&save", 304, 0},
    {"&long caption", 305, 0},
    {"e&xit", 262, 0},
};

static void Log(const char* fmt, unsigned long a = 0, unsigned long b = 0) {
    std::printf(fmt, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

static intptr_t Proc(Window w, unsigned msg, uintptr_t S, intptr_t L) {
    switch (msg) {
    case msgCreate:
        AttachMenu(w, "PROBE", menu, int(sizeof menu / sizeof menu[0]));
        ShowMaximized(w);
        Log("create");
        return 0;
    case msgDestroy:
        Log("destroy");
        PostQuit(0);
        return 0;
    case msgKillFocus:
        Log("killfocus");
        return 0;
    case msgPaint: {
        Rect r;
        ClientRect(w, &r);
        Surface* s = BeginDraw(w);
        if (s) {
            s->text(s->ctx, "@probe & text@\nsecond line", r);
            // A far-off line must still come out as the right slanted line.
            s->moveto(s->ctx, 0, r.bottom - 1);
            s->lineto(s->ctx, 2000000000, r.bottom - 1 - 2000000000);
            EndDraw(w, s);
        }
        Log("paint %lu %lu", (unsigned long)r.right, (unsigned long)r.bottom);
        return 0;
    }
    case msgKeyDown:
    case msgKeyUp:
    case msgSysKeyDown:
    case msgSysKeyUp: {
        const char* name = msg == msgKeyDown ? "keydown" : msg == msgKeyUp ? "keyup"
                         : msg == msgSysKeyDown ? "syskeydown" : "syskeyup";
        std::printf("%s %lu %lu\n", name, (unsigned long)S, (unsigned long)((uint64_t(L) >> 31) & 1));
        std::fflush(stdout);
        return DefaultProc(w, msg, S, L);
    }
    case msgCommand: {
        unsigned c = unsigned(S & 0xFFFF);
        Log("command %lu", c);
        int r = 0;
        if (c == 300) r = MsgBox(nullptr, "question text @x && y", "probe question", boxYesNoCancel);
        if (c == 301) r = MsgBox(w, "yes or no", "probe yes no", boxYesNo);
        if (c == 302) r = MsgBox(w, "a warning", "probe warning", boxOK | boxExclamation);
        // the reader's way: the reason in the caption, only the name as the text
        if (c == 305) r = MsgBox(nullptr, "a.obj", "bad mesh, or this file ain't a mesh file", boxOK | boxExclamation);
        if (c == 303 || c == 304) {
            static const char filter[] = "OBJ files\0*.OBJ\0";
            char name[128] = "", title[16] = "";
            r = FileDialog(w, c == 303 ? "probe open" : "probe save", filter, nullptr, name, int(sizeof name),
                           title, int(sizeof title), c == 304);
            std::printf("file %d %s %s\n", r, name, title);
            std::fflush(stdout);
            return 0;
        }
        if (c == 262) return SendClose(w);
        if (c >= 300) Log("answer %lu", unsigned(r));
        return 0;
    }
    default:
        return DefaultProc(w, msg, S, L);
    }
}

int main() {
    if (!RegisterMainClass("PROBE", Proc, zembrako_xpm)) return 1;
    Window w = NewWindow("PROBE", "PROBE", 1);
    if (!w) return 1;
    char title[16];
    GetWindowTitle(w, title, int(sizeof title));
    Log(std::strcmp(title, "PROBE") == 0 ? "title ok" : "title wrong");
    return RunLoop();
}
