// The FLTK back end's main window: the window itself, its menu bar, keys,
// focus, title and the event loop. The canvas turns FLTK's keyboard, focus
// and drawing events into the messages of platform.h and hands them to the
// registered procedure.
#include <FL/Fl.H>
#include <FL/Fl_Pixmap.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <cctype>
#include <cstring>

#include "platform/fltk/fltk.h"

namespace plat {

namespace fltk {

bool quitPosted = false;
bool uncovered = false;

namespace {

// The registered class: its name and procedure.
std::string className;
WinProc classProc = nullptr;

int quitCode = 0;

std::vector<Win*> windows;  // every window made, freed when the loop ends

}  // namespace

intptr_t Send(Win* w, unsigned msg, uintptr_t S, intptr_t L) {
    if (!w || w->destroyed || !w->proc) return 0;
    return w->proc(w, msg, S, L);
}

namespace {

// FLTK reads its options from its preference files on first use, and writes
// them back as it goes (run as root, /etc/fltk's own): the program sets them
// itself and marks them read, so that FLTK opens no preference file. FLTK
// keeps them private; an explicit instantiation may name them.
template <unsigned char* R, unsigned char (*O)[Fl::OPTION_LAST]>
struct FltkOptions {
    friend unsigned char* OptionsRead() { return R; }
    friend unsigned char* OptionValues() { return *O; }
};
template struct FltkOptions<&Fl::options_read_, &Fl::options_>;
unsigned char* OptionsRead();
unsigned char* OptionValues();

void SetOptions() {
    unsigned char* o = OptionValues();
    o[Fl::OPTION_ARROW_FOCUS] = 0;
    o[Fl::OPTION_VISIBLE_FOCUS] = 1;
    o[Fl::OPTION_DND_TEXT] = 1;
    o[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    // note: FLTK's own chooser: GTK's keeps every file chosen in its list of
    // recently used files
    o[Fl::OPTION_FNFC_USES_GTK] = 0;
    *OptionsRead() = 1;
}

}  // namespace

// The X display, opened once, with key repeats reported as presses only:
// without it every automatic repeat would arrive as a release and a press.
void OpenDisplay() {
    static bool done = false;
    if (done) return;
    done = true;
    SetOptions();
    fl_open_display();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(fl_display, True, &supported);
}

namespace {

// FLTK's key to the key code of platform.h; -1 when the key has none.
int KeyCode(int k) {
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if (k >= '0' && k <= '9') return k;
    if (k >= FL_F + 1 && k <= FL_F + 12) return 0x70 + (k - FL_F - 1);
    switch (k) {
    case FL_BackSpace: return keyBack;
    case FL_Tab: return keyTab;
    case FL_Enter: case FL_KP_Enter: return keyReturn;
    case FL_Shift_L: case FL_Shift_R: return keyShift;
    case FL_Control_L: case FL_Control_R: return keyControl;
    case FL_Alt_L: case FL_Alt_R: return keyAlt;
    case FL_Escape: return keyEscape;
    case ' ': return keySpace;
    case FL_Page_Up: return 0x21;
    case FL_Page_Down: return 0x22;
    case FL_End: return 0x23;
    case FL_Home: return 0x24;
    case FL_Left: return 0x25;
    case FL_Up: return 0x26;
    case FL_Right: return 0x27;
    case FL_Down: return 0x28;
    case FL_Insert: return 0x2D;
    case FL_Delete: return 0x2E;
    default: return -1;
    }
}

}  // namespace

int Canvas::handle(int e) {
    Win* w = win_;
    switch (e) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
    case FL_PASTE:
        return DropEvent(w, e);
    case FL_FOCUS:
        return 1;
    case FL_UNFOCUS:
        Send(w, msgKillFocus, 0, 0);
        return 1;
    case FL_PUSH:
        take_focus();
        return 1;
    case FL_KEYDOWN:
    case FL_KEYUP: {
        int code = KeyCode(Fl::event_key());
        if (code < 0) return 0;
        bool up = e == FL_KEYUP;
        bool sys = code == keyAlt || code == keyF10 || Fl::event_state(FL_ALT);
        // Windows' layout of L: repeat count 1, bit 30 the previous state,
        // bit 31 set on release.
        intptr_t L = 1;
        if (up || w->down[code]) L |= intptr_t(1) << 30;
        if (up) L |= intptr_t(1) << 31;
        w->down[code] = up ? 0 : 1;
        unsigned msg = sys ? (up ? msgSysKeyUp : msgSysKeyDown) : (up ? msgKeyUp : msgKeyDown);
        w->passOn = false;
        Send(w, msg, uintptr_t(code), L);
        bool pass = w->passOn;
        w->passOn = false;
        return pass ? 0 : 1;
    }
    default:
        return Fl_Widget::handle(e);
    }
}

int MenuBar::handle(int e) {
    // The menu takes the keyboard while it is open: the window's keys are
    // forgotten as when it loses the focus.
    bool opens = e == FL_PUSH;
    if (e == FL_SHORTCUT && menu() && (menu()->find_shortcut(nullptr, true) || menu()->test_shortcut()))
        opens = true;
    if (opens) Send(win_, msgKillFocus, 0, 0);
    return Fl_Menu_Bar::handle(e);
}

namespace {

// The window's callback: closing goes to the procedure as msgClose; Escape,
// which FLTK would close the window with, is ignored.
void WindowCallback(Fl_Widget*, void* data) {
    if (Fl::event() != FL_CLOSE) return;
    SendClose(static_cast<Win*>(data));
}

void MenuCallback(Fl_Widget* wid, void* data) {
    Win* w = static_cast<MenuBar*>(wid)->win();
    Send(w, msgCommand, uintptr_t(reinterpret_cast<intptr_t>(data)) & 0xFFFF, 0);
}

}  // namespace

// The picture given with the class.
static const char* const* iconxpm = nullptr;

const Fl_RGB_Image* Icon() {
    if (!iconxpm) return nullptr;
    static Fl_Pixmap pixmap(iconxpm);
    static Fl_RGB_Image image(&pixmap, FL_WHITE);
    return &image;
}

namespace {

// Asks the window manager to maximise a mapped window (_NET_WM_STATE).
void AskMaximized(Fl_Window* win) {
    ::Window xid = fl_xid(win);
    if (!xid) return;
    Atom state = XInternAtom(fl_display, "_NET_WM_STATE", False);
    Atom vert = XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    Atom horz = XInternAtom(fl_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = xid;
    ev.xclient.message_type = state;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = long(vert);
    ev.xclient.data.l[2] = long(horz);
    ev.xclient.data.l[3] = 1;  // from an application
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(fl_display);
}

// The status line's height in pixels, and the least height of the window.
const int statusHeight = 22, minHeight = 200;

void Layout(Win* w) {
    int mh = w->menubar ? w->menubar->h() : 0;
    int sh = w->status ? statusHeight : 0;
    if (w->menubar) w->menubar->resize(0, 0, w->window->w(), mh);
    w->canvas->resize(0, mh, w->window->w(), w->window->h() - mh - sh);
    if (w->status) w->status->resize(0, w->window->h() - sh, w->window->w(), sh);
    w->window->init_sizes();
}

}  // namespace

}  // namespace fltk

using namespace fltk;

// ---- Titles and repaints ----------------------------------------------------

void SetWindowTitle(Window w, const char* text) {
    if (!w || w->destroyed || !text || w->titleHeld) return;
    if (w->title == text) return;
    w->title = text;
    w->window->copy_label(text);
}

static void RedrawStatus(void* data) {
    Win* w = static_cast<Win*>(data);
    if (!w->destroyed && w->status) w->status->redraw();
}

void SetStatus(Window w, const char* text) {
    if (!w || w->destroyed || !text || w->statustext == text) return;
    w->statustext = text;
    // note: '@' would start one of FLTK's symbols in a label
    std::string label = " ";
    for (char c : w->statustext) label += c == '@' ? std::string("@@") : std::string(1, c);
    w->status->copy_label(label.c_str());
    // note: a new label alone is not drawn, and a redraw asked for while the
    // window draws (the paint sets the status) is forgotten when it is done:
    // asked for once it is
    Fl::remove_timeout(RedrawStatus, w);
    Fl::add_timeout(0.0, RedrawStatus, w);
}

void GetWindowTitle(Window w, char* buf, int n) {
    if (!buf || n <= 0) return;
    buf[0] = 0;
    if (!w) return;
    size_t k = w->title.size() < size_t(n - 1) ? w->title.size() : size_t(n - 1);
    std::memcpy(buf, w->title.data(), k);
    buf[k] = 0;
}

void RequestRepaint(Window w) {
    if (w && !w->destroyed) w->canvas->redraw();
}

void WaitCursor(Window w, int on) {
    if (!w || w->destroyed) return;
    w->window->cursor(on ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    // note: the work that follows runs no event loop, so the title and the
    // cursor go to the display now, and what a box or dialog just closed
    // uncovered is drawn first: the window manager takes its frame away a
    // moment after the box, so the exposures are waited for, a little
    if (on && uncovered) {
        uncovered = false;
        // note: a paint meanwhile would title the window by the state, but the
        // title set before is the one to show while the work runs
        w->titleHeld = true;
        const double step = 0.01;
        for (int i = 0; i < 10 && !w->destroyed; i++) {
            XSync(fl_display, False);
            Fl::wait(step);
        }
        w->titleHeld = false;
    }
    Fl::flush();
}

int ClientRect(Window w, Rect* r) {
    if (!w || w->destroyed || !r) return 0;
    *r = Rect{0, 0, w->canvas->w(), w->canvas->h()};
    return 1;
}

// ---- The main window -----------------------------------------------------------

intptr_t DefaultProc(Window w, unsigned msg, uintptr_t, intptr_t) {
    if (!w || w->destroyed) return 0;
    switch (msg) {
    case msgSysKeyDown:
        w->passOn = true;  // FLTK then offers the key to the menu bar
        return 0;
    case msgClose:
        Send(w, msgDestroy, 0, 0);
        w->destroyed = true;
        w->window->hide();
        return 0;
    default:
        return 0;
    }
}

int RegisterMainClass(const char* name, WinProc proc, const char* const* icon) {
    if (!name || !proc) return 0;
    className = name;
    classProc = proc;
    iconxpm = icon;
    return 1;
}

Window NewWindow(const char* clas, const char* title, int maximize) {
    if (!clas || !classProc || className != clas) return nullptr;
    OpenDisplay();
    Fl::get_system_colors();
    Win* w = new Win;
    w->proc = classProc;
    w->title = title ? title : "";
    w->window = new Fl_Double_Window(800, 600);
    w->window->copy_label(w->title.c_str());
    w->window->xclass(clas);
    w->window->color(FL_WHITE);
    w->window->callback(WindowCallback, w);
    if (Icon()) w->window->icon(Icon());
    w->canvas = new Canvas(0, 0, 800, 600 - statusHeight, w);
    // note: made with the window, as a widget added while the window draws
    // would be drawn from a moved list of children
    w->status = new Fl_Box(0, 600 - statusHeight, 800, statusHeight);
    w->status->box(FL_THIN_DOWN_BOX);
    w->status->color(FL_BACKGROUND_COLOR);
    w->status->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    w->window->end();
    w->window->resizable(w->canvas);
    windows.push_back(w);

    if (w->proc(w, msgCreate, 0, 0) == -1) {  // the procedure refused
        w->destroyed = true;
        return nullptr;
    }
    if (w->destroyed) return nullptr;
    if (!w->window->shown()) {
        if (maximize)
            ShowMaximized(w);
        else
            w->window->show();
    }
    w->canvas->take_focus();
    w->window->wait_for_expose();
    w->window->redraw();
    Fl::flush();
    return w;
}

void AttachMenu(Window w, const char* name, const MenuEntry* entries, int n) {
    (void)name;  // FLTK has no menu resources: the entries are the menu
    if (!w || w->destroyed || !entries || n <= 0) return;
    w->texts.clear();
    w->texts.reserve(size_t(n));
    for (int i = 0; i < n; i++) w->texts.emplace_back(entries[i].text ? entries[i].text : "");

    std::vector<Fl_Menu_Item>& items = w->items;
    items.clear();
    bool inSub = false;
    for (int i = 0; i < n; i++) {
        const MenuEntry& e = entries[i];
        if (e.depth == 0 && inSub) {
            items.push_back(Fl_Menu_Item{});  // ends the drop-down
            inSub = false;
        }
        Fl_Menu_Item it{};
        it.text = w->texts[size_t(i)].c_str();
        it.user_data_ = reinterpret_cast<void*>(intptr_t(e.command));
        if (e.depth == 0) {
            // Alt and the mnemonic letter reach an entry of the bar itself.
            const char* amp = std::strchr(it.text, '&');
            if (amp && amp[1] && amp[1] != '&')
                it.shortcut_ = FL_ALT | std::tolower(static_cast<unsigned char>(amp[1]));
        }
        if (e.command == 0) {
            it.flags = FL_SUBMENU;
            inSub = true;
        } else {
            it.callback_ = MenuCallback;
        }
        items.push_back(it);
    }
    if (inSub) items.push_back(Fl_Menu_Item{});
    items.push_back(Fl_Menu_Item{});

    if (!w->menubar) {
        w->window->begin();
        w->menubar = new MenuBar(0, 0, w->window->w(), 25, w);
        w->window->end();
        w->menubar->box(FL_FLAT_BOX);
        w->menubar->color(FL_BACKGROUND_COLOR);
    }
    w->menubar->menu(items.data());
    w->menubar->redraw();  // note: a menu attached again shows only once drawn again
    // The window is never made narrower than its menu bar's entries, which
    // FLTK would cut off at the right edge.
    int need = 8, h = 0;
    for (const Fl_Menu_Item* m = w->menubar->menu(); m && m->text; m = m->next()) need += m->measure(&h, w->menubar) + 16;
    w->window->size_range(need, minHeight);
    Layout(w);
}

void ShowMaximized(Window w) {
    if (!w || w->destroyed) return;
    int x, y, ww, hh;
    Fl::screen_work_area(x, y, ww, hh);
    w->window->resize(x, y, ww, hh);
    Layout(w);
    w->window->show();
    AskMaximized(w->window);
}

int RunLoop() {
    while (!quitPosted) {
        if (!Fl::first_window()) break;
        if (Fl::wait() < 0) break;
    }
    for (Win* w : windows) {
        ForgetDrop(w);
        Fl::remove_timeout(RedrawStatus, w);
        if (w->window) {
            w->window->hide();
            delete w->window;
        }
        delete w;
    }
    windows.clear();
    return quitPosted ? quitCode : 0;
}

void PostQuit(int code) {
    quitPosted = true;
    quitCode = code;
}

intptr_t SendClose(Window w) { return Send(w, msgClose, 0, 0); }

}  // namespace plat
