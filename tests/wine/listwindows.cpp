// Lists what the user would see of the program's windows in the wine
// session, for the whole-program test: one line per visible top-level
// window, then one per text of its controls (a box's message, its buttons).
//
//   W <title>|<zoomed 0/1>|<left>,<top>|<owned 0/1/2>
//
// owned: 0 no owner; 1 owned, the owner kept from input (a box of the
// owner's); 2 owned, the owner still taking input (a box of the program's
// without an owner, which it keeps above its window).
//   T <control class>|<text>
//
// With a title as argument, only the windows of that exact title. Texts are
// UTF-8, whatever the code page.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <string>

static std::string only;
static bool filtered;

static std::string utf8(const wchar_t* w) {
    char s[4096] = "";
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s, sizeof s, nullptr, nullptr);
    return s;
}

static BOOL CALLBACK child(HWND h, LPARAM) {
    wchar_t cls[64] = L"", text[1024] = L"";
    GetClassNameW(h, cls, 64);
    GetWindowTextW(h, text, 1024);
    if (text[0] && IsWindowVisible(h)) std::printf("T %s|%s\n", utf8(cls).c_str(), utf8(text).c_str());
    return TRUE;
}

static BOOL CALLBACK top(HWND h, LPARAM) {
    if (!IsWindowVisible(h)) return TRUE;
    wchar_t wtitle[1024] = L"";
    GetWindowTextW(h, wtitle, 1024);
    std::string t = utf8(wtitle);
    const char* title = t.c_str();
    if (filtered && t != only) return TRUE;
    if (!title[0] && !filtered) return TRUE;
    RECT r = {};
    GetWindowRect(h, &r);
    HWND owner = GetWindow(h, GW_OWNER);
    std::printf("W %s|%d|%ld,%ld|%d\n", title, IsZoomed(h) ? 1 : 0, long(r.left), long(r.top),
                !owner ? 0 : IsWindowEnabled(owner) ? 2 : 1);
    EnumChildWindows(h, child, 0);
    return TRUE;
}

int main() {
    int n = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &n);
    filtered = args && n > 1;
    if (filtered) only = utf8(args[1]);
    EnumWindows(top, 0);
    return 0;
}
