// The native Windows back end of the platform layer: each function is the
// Windows user interface call it stands for. Messages, styles and button
// numbers already have the Windows values and pass through unchanged. Text
// is UTF-8 in the program and goes through the wide-character calls, so
// that any name Windows allows shows and can be chosen.
#include <windows.h>
#include <cderr.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/platform.h"

namespace plat {

// The layer's numbers and records are the Windows ones, passed through as they are.
static_assert(msgCreate == WM_CREATE && msgDestroy == WM_DESTROY && msgKillFocus == WM_KILLFOCUS &&
              msgPaint == WM_PAINT && msgClose == WM_CLOSE && msgGetMinMaxInfo == WM_GETMINMAXINFO &&
              msgKeyDown == WM_KEYDOWN && msgKeyUp == WM_KEYUP && msgSysKeyDown == WM_SYSKEYDOWN &&
              msgSysKeyUp == WM_SYSKEYUP && msgCommand == WM_COMMAND && msgEnterIdle == WM_ENTERIDLE &&
              msgDropFiles == WM_DROPFILES);
static_assert(boxOK == MB_OK && boxYesNoCancel == MB_YESNOCANCEL && boxYesNo == MB_YESNO &&
              boxButtons == MB_TYPEMASK && boxExclamation == MB_ICONEXCLAMATION && boxSecondDefault == MB_DEFBUTTON2);
static_assert(idOK == IDOK && idCancel == IDCANCEL && idYes == IDYES && idNo == IDNO);
static_assert(keyBack == VK_BACK && keyTab == VK_TAB && keyReturn == VK_RETURN &&
              keyShift == VK_SHIFT && keyControl == VK_CONTROL && keyAlt == VK_MENU &&
              keyEscape == VK_ESCAPE && keySpace == VK_SPACE && keyF10 == VK_F10 && keyPrior == VK_PRIOR &&
              keyNext == VK_NEXT && keyHome == VK_HOME && keyUp == VK_UP && keyDown == VK_DOWN);
static_assert(sizeof(MinMaxInfo) == sizeof(MINMAXINFO) &&
              offsetof(MinMaxInfo, maxPosition) == offsetof(MINMAXINFO, ptMaxPosition) &&
              offsetof(MinMaxInfo, maxTrackSize) == offsetof(MINMAXINFO, ptMaxTrackSize));
static_assert(sizeof(uintptr_t) == sizeof(WPARAM) && sizeof(intptr_t) == sizeof(LPARAM) &&
              sizeof(intptr_t) == sizeof(LRESULT));

static HWND hwnd(Window w) { return reinterpret_cast<HWND>(w); }
static HINSTANCE instance() { return GetModuleHandleA(nullptr); }

// ---- Message boxes -------------------------------------------------------

static HWND mainwin;  // the last window NewWindow made

// The box being shown, for the hook that sees it come up.
struct Boxing {
    HHOOK hook = nullptr;
    const std::wstring* caption = nullptr;
    bool enable = false;  // give the main window its input back
    bool seen = false;
};
static Boxing boxing;

// Widens the box, when its caption does not fit, to the caption in the
// title bar's font beside room for an icon and three buttons (other window
// managers draw more than Windows' one), within the work area; the buttons
// move along to stay in the middle.
static void FitCaption(HWND box, const std::wstring& caption) {
    NONCLIENTMETRICSW m = {};
    m.cbSize = sizeof m;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) return;
    HFONT font = CreateFontIndirectW(&m.lfCaptionFont);
    HDC dc = GetDC(box);
    SIZE s = {};
    if (font && dc) {
        HGDIOBJ old = SelectObject(dc, font);
        GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &s);
        SelectObject(dc, old);
    }
    if (dc) ReleaseDC(box, dc);
    if (font) DeleteObject(font);
    RECT r, work;
    if (!s.cx || !GetWindowRect(box, &r) || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return;
    int need = s.cx + 3 * GetSystemMetrics(SM_CXSIZE) + GetSystemMetrics(SM_CXSMICON) +
               4 * GetSystemMetrics(SM_CXFIXEDFRAME) + 16;
    if (need > work.right - work.left) need = work.right - work.left;
    int grow = need - (r.right - r.left);
    if (grow <= 0) return;
    int x = r.left - grow / 2;
    if (x < work.left) x = work.left;
    if (x + need > work.right) x = work.right - need;
    SetWindowPos(box, nullptr, x, r.top, need, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[16] = L"";
        GetClassNameW(c, cls, 16);
        if (lstrcmpiW(cls, L"Button") != 0) continue;
        RECT b;
        GetWindowRect(c, &b);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&b), 2);
        SetWindowPos(c, nullptr, b.left + grow / 2, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Sees the box activated once it is laid out.
static LRESULT CALLBACK BoxHook(int code, WPARAM w, LPARAM l) {
    HWND box = reinterpret_cast<HWND>(w);
    wchar_t cls[8] = L"";
    if (code == HCBT_ACTIVATE && !boxing.seen && GetClassNameW(box, cls, 8) && lstrcmpW(cls, L"#32770") == 0) {
        boxing.seen = true;
        if (boxing.enable) EnableWindow(mainwin, TRUE);
        FitCaption(box, *boxing.caption);
    }
    return CallNextHookEx(boxing.hook, code, w, l);
}

int MsgBox(Window owner, const char* text, const char* caption, unsigned style) {
    // note: a box without an owner would go behind the maximised window at
    // the first click on it. Owned by that window it stays above it; the
    // window, which the box disables, gets its input back at once, as an
    // ownerless box leaves it.
    HWND o = hwnd(owner);
    bool free = !o && mainwin && IsWindow(mainwin) && IsWindowEnabled(mainwin);
    if (free) o = mainwin;
    std::wstring c = Wide(caption);
    Boxing outer = boxing;
    boxing = Boxing{SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId()), &c, free, false};
    int r = MessageBoxW(o, Wide(text).c_str(), c.c_str(), style);
    if (boxing.hook) UnhookWindowsHookEx(boxing.hook);
    boxing = outer;
    return r;
}

// ---- The list dialog -----------------------------------------------------

namespace {

// One list dialog being shown: what its window procedure answers into.
struct Listing {
    HWND list = nullptr;
    int result = -2;  // -2 while it is up
    int nb = 0;
    int* chosen = nullptr;
    ListFollow follow = nullptr;
    void* ctx = nullptr;
};

const int listId = 100, closeId = IDCANCEL, buttonId = 200;

LRESULT CALLBACK ListProc(HWND w, UINT msg, WPARAM S, LPARAM L) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(L)->lpCreateParams));
    Listing* g = reinterpret_cast<Listing*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (g && msg == WM_COMMAND) {
        int id = LOWORD(S), code = HIWORD(S);
        if (id == listId && code == LBN_SELCHANGE) {
            int k = int(SendMessageW(g->list, LB_GETCURSEL, 0, 0));
            if (g->chosen) *g->chosen = k;
            if (g->follow && k >= 0) g->follow(g->ctx, k);
            return 0;
        }
        if ((id == listId && code == LBN_DBLCLK) || id == IDOK) g->result = 0;
        else if (id == closeId) g->result = -1;
        else if (id >= buttonId && id < buttonId + g->nb) g->result = id - buttonId;
        return 0;
    }
    if (g && msg == WM_CLOSE) {
        g->result = -1;
        return 0;
    }
    return DefWindowProcW(w, msg, S, L);
}

}  // namespace

int ListDialog(Window owner, const char* caption, const char* const* lines, int n, int* chosen,
               const char* const* buttons, int nb, ListFollow follow, void* ctx) {
    static const wchar_t cls[] = L"ZEMBRAKO list";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ListProc;
        wc.hInstance = instance();
        wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = cls;
        registered = RegisterClassW(&wc) != 0;
        if (!registered) return -1;
    }
    HWND o = hwnd(owner) ? hwnd(owner) : mainwin;
    if (o && !IsWindow(o)) o = nullptr;
    Listing g;
    g.nb = nb;
    g.chosen = chosen;
    g.follow = follow;
    g.ctx = ctx;
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    // The buttons, each as wide as its text, in a row under the list.
    std::vector<std::wstring> labels;
    for (int i = 0; i < nb; i++) labels.push_back(Wide(buttons[i]));
    labels.push_back(L"Close");
    std::vector<int> widths;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = dc ? SelectObject(dc, font) : nullptr;
    int row = 0;
    const int pad = 10, bh = 26;
    for (const std::wstring& l : labels) {
        SIZE sz = {80, 0};
        if (dc) GetTextExtentPoint32W(dc, l.c_str(), int(l.size()), &sz);
        widths.push_back(int(sz.cx) + 24 < 80 ? 80 : int(sz.cx) + 24);
        row += widths.back() + pad;
    }
    if (dc) {
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    int cw = row + pad < 560 ? 560 : row + pad, ch = 420;
    RECT r = {0, 0, cw, ch};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_DLGMODALFRAME);
    HWND d = CreateWindowExW(WS_EX_DLGMODALFRAME, cls, Wide(caption).c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                             r.right - r.left, r.bottom - r.top, o, nullptr, instance(), &g);
    if (!d) return -1;
    g.list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, pad,
                             pad, cw - 2 * pad, ch - 3 * pad - bh, d, reinterpret_cast<HMENU>(intptr_t(listId)),
                             instance(), nullptr);
    SendMessageW(g.list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (int i = 0; i < n; i++) SendMessageW(g.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(lines[i]).c_str()));
    if (chosen && *chosen >= 0 && *chosen < n) SendMessageW(g.list, LB_SETCURSEL, WPARAM(*chosen), 0);
    int x = pad;
    for (size_t i = 0; i < labels.size(); i++) {
        int id = i + 1 == labels.size() ? closeId : buttonId + int(i);
        HWND b = CreateWindowExW(0, L"BUTTON", labels[i].c_str(),
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), x,
                                 ch - pad - bh, widths[i], bh, d, reinterpret_cast<HMENU>(intptr_t(id)), instance(),
                                 nullptr);
        SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        x += widths[i] + pad;
    }
    // note: modal as the system's dialogs are: the owner is disabled, and
    // its paints are dispatched by the loop below
    bool enabled = o && IsWindowEnabled(o);
    if (enabled) EnableWindow(o, FALSE);
    ShowWindow(d, SW_SHOW);
    SetFocus(g.list);
    MSG m;
    int got = 1;
    while (g.result == -2 && (got = GetMessageW(&m, nullptr, 0, 0)) > 0) {
        if (IsDialogMessageW(d, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (got == 0) PostQuitMessage(int(m.wParam));  // the loop's own quit, passed on
    if (enabled) EnableWindow(o, TRUE);
    DestroyWindow(d);
    if (o) SetActiveWindow(o);
    return g.result >= 0 ? g.result : -1;
}

// Copies the UTF-8 text s into buf of n bytes, cut before a character that
// does not fit whole.
static void copyout(const std::string& s, char* buf, int n) {
    if (!buf || n <= 0) return;
    size_t k = s.size();
    if (k > size_t(n - 1)) {
        k = size_t(n - 1);
        while (k > 0 && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) k--;
    }
    std::memcpy(buf, s.data(), k);
    buf[k] = 0;
}

// ---- File dialogs --------------------------------------------------------

int FileDialog(Window owner, const char* caption, const char* filter, const char* folder, char* name,
               int cap, char* title, int titlecap, int save) {
    if (!name || cap <= 0) return 0;
    // note: an empty folder is the working folder by name, since Windows
    // would otherwise pick Documents or the folder of an earlier run
    wchar_t start[MAX_PATH] = L"";
    if (folder && *folder) {
        if (!GetFullPathNameW(Wide(folder).c_str(), MAX_PATH, start, nullptr)) start[0] = 0;
    } else {
        if (!GetCurrentDirectoryW(MAX_PATH, start)) start[0] = 0;
    }
    std::wstring filters;  // the pairs again, each string ended by its NUL
    for (const char* f = filter; f && *f; f += std::strlen(f) + 1) {
        filters += Wide(f);
        filters += L'\0';
    }
    filters += L'\0';
    std::wstring wcaption = Wide(caption);
    // note: room for any path the dialog gives, so that one too long for cap
    // is told apart from a cancel
    std::vector<wchar_t> file(size_t(cap) > 32768 ? size_t(cap) : 32768, L'\0');
    std::wstring offered = Wide(std::string(name, strnlen(name, size_t(cap))).c_str());
    offered.copy(file.data(), file.size() - 1);
    std::vector<wchar_t> bare(MAX_PATH + size_t(titlecap > 0 ? titlecap : 1), L'\0');

    // note: the record without the Windows 2000 additions (places bar), the
    // 76-byte record of 32-bit Windows; on 64-bit Windows that same record
    // is longer because its pointers are.
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.hwndOwner = hwnd(owner);
    ofn.lpstrFilter = filters.c_str();
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrFileTitle = title && titlecap > 0 ? bare.data() : nullptr;
    ofn.nMaxFileTitle = title && titlecap > 0 ? DWORD(bare.size()) : 0;
    ofn.lpstrInitialDir = start[0] ? start : nullptr;
    ofn.lpstrTitle = wcaption.c_str();
    ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) {
        if (CommDlgExtendedError() != FNERR_BUFFERTOOSMALL) return 0;
        if (title && titlecap > 0) title[0] = 0;
        return -1;
    }
    std::string chosen = Utf8(file.data());
    if (title && titlecap > 0) copyout(Utf8(bare.data()), title, titlecap);
    if (chosen.size() + 1 > size_t(cap)) return -1;
    std::memcpy(name, chosen.c_str(), chosen.size() + 1);
    return 1;
}

// ---- Titles and repaints -------------------------------------------------

void SetWindowTitle(Window w, const char* text) {
    if (!w) return;
    std::wstring t = Wide(text);
    SendMessageW(hwnd(w), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

// The status line: a child along the main window's bottom edge, made at its
// first text.
static HWND statusline;
static const int statusHeight = 22;

static void PlaceStatus(HWND w) {
    RECT c;
    if (!statusline || !GetClientRect(w, &c)) return;
    MoveWindow(statusline, 0, c.bottom - statusHeight, c.right, statusHeight, TRUE);
}

void SetStatus(Window w, const char* text) {
    if (!w) return;
    std::wstring t = L" " + Wide(text);
    // note: a window made after another was destroyed gets a line of its own
    if (!statusline || !IsWindow(statusline) || GetParent(statusline) != hwnd(w)) {
        statusline = CreateWindowExW(0, L"STATIC", t.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_SUNKEN |
                                     SS_NOPREFIX | SS_CENTERIMAGE, 0, 0, 0, 0, hwnd(w), nullptr, instance(), nullptr);
        if (!statusline) return;
        SendMessageW(statusline, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        PlaceStatus(hwnd(w));
        return;
    }
    wchar_t old[1024] = L"";
    GetWindowTextW(statusline, old, 1024);
    if (t != old) SetWindowTextW(statusline, t.c_str());
}

void GetWindowTitle(Window w, char* buf, int n) {
    if (n <= 0) return;
    buf[0] = 0;
    if (!w) return;
    std::vector<wchar_t> t(size_t(n), L'\0');
    SendMessageW(hwnd(w), WM_GETTEXT, WPARAM(n), reinterpret_cast<LPARAM>(t.data()));
    copyout(Utf8(t.data()), buf, n);
}

void RequestRepaint(Window w) {
    if (w) InvalidateRect(hwnd(w), nullptr, TRUE);
}

// note: no message is handled while the work runs, so nothing puts the
// class's arrow back until it is done, and what a dialog or box just closed
// uncovered is painted first, under the title of the work
void WaitCursor(Window w, int on) {
    if (!w) return;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(on ? 32514 : 32512)));  // IDC_WAIT, IDC_ARROW
    if (!on) return;
    wchar_t title[1024] = L"";
    GetWindowTextW(hwnd(w), title, 1024);
    UpdateWindow(hwnd(w));
    SetWindowTextW(hwnd(w), title);
}

// ---- Painting ------------------------------------------------------------

int ClientRect(Window w, Rect* r) {
    RECT c;
    if (!GetClientRect(hwnd(w), &c)) return 0;
    if (statusline && GetParent(statusline) == hwnd(w)) c.bottom = c.bottom > statusHeight ? c.bottom - statusHeight : 0;
    *r = Rect{int(c.left), int(c.top), int(c.right), int(c.bottom)};
    return 1;
}

static void moveto(void* dc, int x, int y) { MoveToEx(static_cast<HDC>(dc), x, y, nullptr); }
static void lineto(void* dc, int x, int y) { LineTo(static_cast<HDC>(dc), x, y); }
static void mark(void* dc, int x, int y) {
    RECT r = {x - markside / 2, y - markside / 2, x - markside / 2 + markside, y - markside / 2 + markside};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    if (!red) return;
    FillRect(static_cast<HDC>(dc), &r, red);
    DeleteObject(red);
}
static void text(void* dc, const char* s, const Rect& r) {
    RECT c = {r.left, r.top, r.right, r.bottom};
    std::wstring t = Wide(s);
    DrawTextW(static_cast<HDC>(dc), t.c_str(), -1, &c, DT_WORDBREAK);
}

// One paint in progress: its surface and the paint record BeginPaint filled.
// A few slots, so that a paint started while another is open still works.
struct Paint {
    Surface s;
    PAINTSTRUCT ps;
    HWND w;
};
static Paint paints[4];

Surface* BeginDraw(Window w) {
    for (Paint& p : paints) {
        if (p.w) continue;
        HDC dc = BeginPaint(hwnd(w), &p.ps);
        if (!dc) {
            EndPaint(hwnd(w), &p.ps);
            return nullptr;
        }
        p.w = hwnd(w);
        p.s = Surface{dc, moveto, lineto, text, mark};
        return &p.s;
    }
    // note: no free slot; validating the area keeps Windows from asking again
    ValidateRect(hwnd(w), nullptr);
    return nullptr;
}

void EndDraw(Window, Surface* s) {
    for (Paint& p : paints) {
        if (!p.w || &p.s != s) continue;
        EndPaint(p.w, &p.ps);
        p.w = nullptr;
        return;
    }
}

// ---- The main window, its messages and the event loop -------------------

static WinProc mainproc;

// The Windows shell's drop calls (shell32.dll), looked up when the first
// window is made: only the window needs the shell, and so only it loads it.
static struct {
    void(WINAPI* accept)(HWND, BOOL);
    UINT(WINAPI* query)(HDROP, UINT, LPWSTR, UINT);
    void(WINAPI* finish)(HDROP);
} shell32;

// note: through void (*)() as the compiler asks for a cast of a function type
template <class F>
static F lookup(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

static void LoadShell() {
    if (shell32.accept) return;
    HMODULE m = LoadLibraryA("shell32.dll");
    if (!m) return;
    auto accept = lookup<void(WINAPI*)(HWND, BOOL)>(m, "DragAcceptFiles");
    auto query = lookup<UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT)>(m, "DragQueryFileW");
    auto finish = lookup<void(WINAPI*)(HDROP)>(m, "DragFinish");
    if (accept && query && finish) shell32 = {accept, query, finish};
}

// Windows calls the procedure with its own types; the program's procedure
// takes the same values in the platform layer's. A drop comes as a handle to
// the names: the procedure gets the first name and the count.
static LRESULT CALLBACK trampoline(HWND w, UINT msg, WPARAM S, LPARAM L) {
    if (msg == WM_SIZE) PlaceStatus(w);
    if (msg == WM_DROPFILES && shell32.query) {
        HDROP drop = reinterpret_cast<HDROP>(S);
        UINT n = shell32.query(drop, 0xFFFFFFFF, nullptr, 0);
        std::wstring wide(n ? shell32.query(drop, 0, nullptr, 0) : 0, L'\0');
        if (n) shell32.query(drop, 0, &wide[0], UINT(wide.size() + 1));
        shell32.finish(drop);
        std::string first = Utf8(wide.c_str());
        if (n) mainproc(reinterpret_cast<Window>(w), msgDropFiles, reinterpret_cast<uintptr_t>(first.c_str()), n);
        return 0;
    }
    return mainproc(reinterpret_cast<Window>(w), msg, S, L);
}

intptr_t DefaultProc(Window w, unsigned msg, uintptr_t S, intptr_t L) {
    return DefWindowProcW(hwnd(w), msg, S, L);
}

int RegisterMainClass(const char* name, WinProc proc, const char* const*) {
    mainproc = proc;
    static std::wstring cname;  // the class keeps pointing at its name
    cname = Wide(name);
    WNDCLASSW c = {};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = trampoline;
    c.cbClsExtra = 0;
    c.cbWndExtra = 2;
    c.hInstance = instance();
    c.hIcon = LoadIconW(instance(), cname.c_str());  // the resource named as the class
    c.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszMenuName = nullptr;
    c.lpszClassName = cname.c_str();
    return RegisterClassW(&c) != 0;
}

Window NewWindow(const char* clas, const char* title, int maximize) {
    HWND w = CreateWindowExW(0, Wide(clas).c_str(), Wide(title).c_str(),
                             WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (maximize ? WS_MAXIMIZE : 0),
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                             nullptr, instance(), nullptr);
    if (!w) return nullptr;
    mainwin = w;
    LoadShell();
    if (shell32.accept) shell32.accept(w, TRUE);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    return reinterpret_cast<Window>(w);
}

void AttachMenu(Window w, const char* name, const MenuEntry* entries, int n) {
    // The menu comes from the resource of this name, built from the same
    // entries; the texts are the entries', which change with the file loaded.
    HMENU m = LoadMenuW(instance(), Wide(name).c_str());
    if (!m) return;
    HMENU sub = nullptr;
    int top = -1, at = 0;
    for (int i = 0; entries && i < n; i++) {
        const MenuEntry& e = entries[i];
        if (e.depth == 0) {
            sub = GetSubMenu(m, ++top);
            at = 0;
        }
        HMENU in = e.depth == 0 ? m : sub;
        if (!in) continue;
        std::wstring t = Wide(e.text ? e.text : "");
        MENUITEMINFOW mi = {};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_STRING;
        mi.dwTypeData = t.data();
        SetMenuItemInfoW(in, UINT(e.depth == 0 ? top : at++), TRUE, &mi);
    }
    HMENU old = GetMenu(hwnd(w));
    SetMenu(hwnd(w), m);
    if (old) DestroyMenu(old);
}

void ShowMaximized(Window w) { ShowWindow(hwnd(w), SW_SHOWMAXIMIZED); }

int RunLoop() {
    MSG m = {};
    // note: -1 is an error, not a message; it ends the loop like the quit message
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return m.message == WM_QUIT ? int(m.wParam) : 0;
}

void PostQuit(int code) { PostQuitMessage(code); }

intptr_t SendClose(Window w) { return SendMessageW(hwnd(w), WM_CLOSE, 0, 0); }

}  // namespace plat
