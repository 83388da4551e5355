// The main window's procedure: the dispatch of every message it gets.
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/paint.h"
#include "app/state.h"
#include "app/zembrako.h"

using namespace plat;

const char* const progname = "ZEMBRAKO";
Window Main = nullptr;

const MenuEntry Menu[] = {
    {"&read an OBJ mesh file", cmdRead, 0},
    {"&output .OBJ file", 0, 0},
    {"output with head vertexes in &Business order", cmdOutputB, 1},
    {"output with head vertexes in &Nude order", cmdOutputN, 1},
    {"e&xit", cmdExit, 0},
    {"&help", cmdHelp, 0},
};
// note: the same entries and commands, so that the Windows menu resource
// serves both
const MenuEntry MenuPoser[] = {
    {"&read an OBJ mesh file", cmdRead, 0},
    {"&output Poser file", 0, 0},
    {"output with head morphs in &Business order", cmdOutputB, 1},
    {"output with head morphs in &Nude order", cmdOutputN, 1},
    {"e&xit", cmdExit, 0},
    {"&help", cmdHelp, 0},
};
const int MenuCount = sizeof Menu / sizeof Menu[0];
static_assert(sizeof MenuPoser == sizeof Menu, "one menu resource for both menus");

void ShowFileKind(Window wn) {
    AttachMenu(wn, progname, shell.PZ ? MenuPoser : Menu, MenuCount);
    ComposeHelp();
}

static intptr_t Command(Window wn, unsigned msg, uintptr_t S, intptr_t L) {
    switch (S & 0xFFFF) {
    case cmdRead: {
        Busy held;
        ReadCmd(wn);
        return 0;
    }
    case cmdOutputB:
    case cmdOutputN: {
        int done;
        {
            Busy held;
            done = OutputCmd(wn, int(S & 0xFFFF));
        }
        return done ? 0 : DefaultProc(wn, msg, S, L);
    }
    case cmdExit: SendClose(wn); return 0;
    case cmdHelp:
        shell.mode = ViewMode::help;
        RequestRepaint(wn);
        return DefaultProc(wn, msg, S, L);
    }
    return 0;
}

intptr_t MainWinProc(Window wn, unsigned msg, uintptr_t S, intptr_t L) {
    switch (msg) {
    case msgCreate:
        AttachMenu(wn, progname, Menu, MenuCount);
        ShowMaximized(wn);
        shell.mode = ViewMode::help;
        ComposeHelp();
        return DefaultProc(wn, msg, S, L);
    case msgDestroy:
        ReleaseMesh();
        PostQuit(0);
        return 0;
    case msgPaint: Paint(wn); return 0;
    case msgGetMinMaxInfo:
        if (L) {
            MinMaxInfo* mm = reinterpret_cast<MinMaxInfo*>(L);
            mm->maxPosition.x = -4;
            mm->maxPosition.y = -4;
        }
        return 0;
    case msgKillFocus:
        // The release of a key held now goes elsewhere: forget them all.
        std::memset(shell.KEYS, 0, sizeof shell.KEYS);
        return DefaultProc(wn, msg, S, L);
    case msgKeyDown:
    case msgKeyUp:
    case msgSysKeyDown:
    case msgSysKeyUp: return shell.busy ? 0 : KeyRule(wn, msg, S, L);
    case msgCommand: return shell.busy ? 0 : Command(wn, msg, S, L);
    case msgClose:
        // note: closing under a command's box would free the mesh it works on
        return shell.busy ? 0 : DefaultProc(wn, msg, S, L);
    case msgDropFiles:
        if (shell.busy || !S) return 0;
        if (L > 1) std::fprintf(stderr, "zembrako: %ld files dropped; opening only the first\n", long(L));
        {
            Busy held;
            OpenCmd(wn, reinterpret_cast<const char*>(S));
        }
        return 0;
    case msgEnterIdle: return 0;
    }
    return DefaultProc(wn, msg, S, L);
}
