// Lists what the user would see of the program's windows in the wine
// session, for the whole-program test: one line per visible top-level
// window, then one per text of its controls (a box's message, its buttons).
//
//   W <title>|<zoomed 0/1>|<left>,<top>|<owned 0/1>
//   T <control class>|<text>
//
// With a title as argument, only the windows of that exact title.
#include <windows.h>

#include <cstdio>
#include <cstring>

static const char* only;

static BOOL CALLBACK child(HWND h, LPARAM) {
    char cls[64] = "", text[1024] = "";
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, text, sizeof text);
    if (text[0] && IsWindowVisible(h)) std::printf("T %s|%s\n", cls, text);
    return TRUE;
}

static BOOL CALLBACK top(HWND h, LPARAM) {
    if (!IsWindowVisible(h)) return TRUE;
    char title[1024] = "";
    GetWindowTextA(h, title, sizeof title);
    if (only && std::strcmp(title, only) != 0) return TRUE;
    if (!title[0] && !only) return TRUE;
    RECT r = {};
    GetWindowRect(h, &r);
    std::printf("W %s|%d|%ld,%ld|%d\n", title, IsZoomed(h) ? 1 : 0, long(r.left), long(r.top),
                GetWindow(h, GW_OWNER) ? 1 : 0);
    EnumChildWindows(h, child, 0);
    return TRUE;
}

int main(int argc, char** argv) {
    only = argc > 1 ? argv[1] : nullptr;
    EnumWindows(top, 0);
    return 0;
}
