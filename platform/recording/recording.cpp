#include "platform/recording/recording.h"

#include <cstring>

struct plat::Win {
    int id;
};

namespace rec {

Recording state;

static plat::Win mainWin = {1};

static void moveto(void*, int x, int y) { draws.push_back({'m', x, y, "", {0, 0, 0, 0}}); }
static void lineto(void*, int x, int y) { draws.push_back({'l', x, y, "", {0, 0, 0, 0}}); }
static void text(void*, const char* s, const plat::Rect& r) { draws.push_back({'t', 0, 0, s, r}); }
static void mark(void*, int x, int y) { draws.push_back({'k', x, y, "", {0, 0, 0, 0}}); }
static plat::Surface surface = {nullptr, moveto, lineto, text, mark};

plat::Window window() { return state.made; }

void reset() { state = Recording{}; }

// A box opened from within whileOpen does not call it again.
static void open() {
    static int inside = 0;
    if (!whileOpen || inside) return;
    inside = 1;
    whileOpen();
    inside = 0;
}

}  // namespace rec

namespace plat {

int MsgBox(Window owner, const char* text, const char* caption, unsigned style) {
    rec::boxes.push_back({owner, text ? text : "", caption ? caption : "", style});
    rec::open();
    if ((style & boxButtons) == boxOK) return idOK;
    if (rec::answers.empty()) {
        rec::unscripted.push_back(std::string("box: ") + (caption ? caption : "") + ": " +
                                  (text ? text : ""));
        return idCancel;
    }
    int a = rec::answers.front();
    rec::answers.erase(rec::answers.begin());
    return a;
}

int FileDialog(Window owner, const char* caption, const char* filter, const char* folder, char* name,
               int cap, char* title, int titlecap, int save) {
    rec::Dialog d = {owner, caption ? caption : "", {}, folder ? folder : "", name ? name : "", cap, titlecap,
                     save};
    for (const char* f = filter; f && *f; f += std::strlen(f) + 1) d.filter.push_back(f);
    rec::dialogs.push_back(d);
    rec::open();
    if (rec::picks.empty()) {
        rec::unscripted.push_back(std::string("dialog: ") + d.caption);
        return 0;
    }
    rec::Pick p = rec::picks.front();
    rec::picks.erase(rec::picks.begin());
    if (!p.ok) return 0;
    size_t slash = p.name.find_last_of("/\\");
    std::string bare = slash == std::string::npos ? p.name : p.name.substr(slash + 1);
    if (title && titlecap > 0) {
        size_t k = bare.size() < size_t(titlecap - 1) ? bare.size() : size_t(titlecap - 1);
        bare.copy(title, k);
        title[k] = 0;
    }
    // A name that does not fit is said so, the buffer left as it was.
    if (int(p.name.size()) + 1 > cap) return -1;
    std::memcpy(name, p.name.c_str(), p.name.size() + 1);
    return 1;
}

int ListDialog(Window owner, const char* caption, const char* const* lines, int n, int* chosen,
               const char* const* buttons, int nb, ListFollow follow, void* ctx) {
    rec::List l = {owner, caption ? caption : "", {}, chosen ? *chosen : -1, {}};
    for (int i = 0; i < n; i++) l.lines.push_back(lines[i]);
    for (int i = 0; i < nb; i++) l.buttons.push_back(buttons[i]);
    rec::lists.push_back(l);
    rec::open();
    if (rec::listpicks.empty()) {
        rec::unscripted.push_back("list: " + l.caption);
        return -1;
    }
    rec::ListPick p = rec::listpicks.front();
    rec::listpicks.erase(rec::listpicks.begin());
    for (int m : p.moves) {
        if (m < 0 || m >= n) continue;  // no such line: the choice stays
        if (chosen) *chosen = m;
        if (follow) follow(ctx, m);
    }
    return p.button < nb ? p.button : -1;
}

void SetWindowTitle(Window w, const char* text) {
    if (!w) return;
    rec::titles.push_back({w, text});
    rec::state.current[w] = text;
}

void SetStatus(Window w, const char* text) {
    if (w) rec::statuses.push_back(text ? text : "");
}

void GetWindowTitle(Window w, char* buf, int n) {
    if (!w || n <= 0) return;
    const std::string& s = rec::state.current[w];
    size_t k = s.size() < size_t(n - 1) ? s.size() : size_t(n - 1);
    s.copy(buf, k);
    buf[k] = 0;
}

void RequestRepaint(Window w) { rec::repaints.push_back(w); }

void WaitCursor(Window w, int on) { rec::cursors.push_back({w, on, w ? rec::state.current[w] : ""}); }

int ClientRect(Window, Rect* r) {
    if (!rec::clientOK) return 0;
    *r = rec::client;
    return 1;
}

Surface* BeginDraw(Window) {
    rec::begins++;
    return rec::noSurface ? nullptr : &rec::surface;
}

void EndDraw(Window, Surface*) { rec::ends++; }

intptr_t DefaultProc(Window w, unsigned msg, uintptr_t S, intptr_t L) {
    rec::defaults.push_back({msg, S, L});
    if (msg == msgClose && w && !rec::destroyed) {
        rec::destroyed = 1;
        if (rec::proc) rec::proc(w, msgDestroy, 0, 0);
        if (rec::state.made == w) rec::state.made = nullptr;
    }
    return 0;
}

int RegisterMainClass(const char* name, WinProc proc, const char* const* icon) {
    if (!rec::registerOK) return 0;
    rec::className = name;
    rec::icon = icon;
    rec::proc = proc;
    return 1;
}

Window NewWindow(const char* clas, const char* title, int maximize) {
    if (!rec::createOK || !rec::proc || rec::className != clas) return nullptr;
    rec::createdClass = clas;
    rec::createdTitle = title;
    rec::createdMaximized = maximize;
    rec::destroyed = 0;
    Window w = &rec::mainWin;
    rec::state.current[w] = title;
    if (rec::proc(w, msgCreate, 0, 0) == -1) return nullptr;
    rec::state.made = w;
    rec::proc(w, msgPaint, 0, 0);
    return w;
}

void AttachMenu(Window, const char* name, const MenuEntry* entries, int n) {
    rec::menuName = name;
    rec::menu.assign(entries, entries + n);
}

void ShowMaximized(Window) { rec::maximizedShows++; }

int RunLoop() {
    rec::state.quitting = 0;
    while (!rec::state.quitting) {
        if (rec::events.empty()) {
            rec::unscripted.push_back("loop: ran out of events before the quit");
            return -1;
        }
        rec::Msg m = rec::events.front();
        rec::events.erase(rec::events.begin());
        if (rec::state.made && rec::proc) rec::proc(rec::state.made, m.msg, m.S, m.L);
    }
    return rec::quitCode;
}

void PostQuit(int code) {
    rec::quitCode = code;
    rec::quits++;
    rec::state.quitting = 1;
}

intptr_t SendClose(Window w) { return rec::proc ? rec::proc(w, msgClose, 0, 0) : 0; }

}  // namespace plat
