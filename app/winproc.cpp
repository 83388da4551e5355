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
const int MenuCount = sizeof Menu / sizeof Menu[0];

static intptr_t Command(Window wn, unsigned msg, uintptr_t S, intptr_t L) {
    switch (S & 0xFFFF) {
    case cmdRead:
        busy++;
        ReadCmd(wn);
        busy--;
        return 0;
    case cmdOutputB:
    case cmdOutputN: {
        busy++;
        int done = OutputCmd(wn, int(S & 0xFFFF));
        busy--;
        return done ? 0 : DefaultProc(wn, msg, S, L);
    }
    case cmdExit: SendClose(wn); return 0;
    case cmdHelp:
        mode = 'h';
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
        mode = 'h';
        makenv();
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
        std::memset(KEYS, 0, sizeof KEYS);
        return DefaultProc(wn, msg, S, L);
    case msgKeyDown:
    case msgKeyUp:
    case msgSysKeyDown:
    case msgSysKeyUp: return busy ? 0 : KeyRule(wn, msg, S, L);
    case msgCommand: return busy ? 0 : Command(wn, msg, S, L);
    case msgClose:
        // note: closing under a command's box would free the mesh it works on
        return busy ? 0 : DefaultProc(wn, msg, S, L);
    case msgDropFiles:
        if (busy || !S) return 0;
        if (L > 1) std::fprintf(stderr, "zembrako: %ld files dropped; opening only the first\n", long(L));
        busy++;
        OpenCmd(wn, reinterpret_cast<const char*>(S));
        busy--;
        return 0;
    case msgEnterIdle: return 0;
    }
    return DefaultProc(wn, msg, S, L);
}
