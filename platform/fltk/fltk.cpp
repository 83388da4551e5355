// The FLTK back end of the platform layer: the desktop window on X11.
//
// One main window holds a menu bar and a canvas; the canvas turns FLTK's
// keyboard, focus and drawing events into the messages of platform.h and
// hands them to the registered procedure.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Pixmap.H>
#include <FL/fl_draw.H>
#include <FL/filename.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/icon/zembrako.xpm"
#include "platform/platform.h"

namespace plat {

struct Win;

namespace {

// The registered class: its name and procedure.
std::string className;
WinProc classProc = nullptr;

bool quitPosted = false;
int quitCode = 0;

class Canvas : public Fl_Widget {
public:
    Canvas(int x, int y, int w, int h, Win* win) : Fl_Widget(x, y, w, h), win_(win) {}
    int handle(int e) override;
    void draw() override;

private:
    Win* win_;
};

class MenuBar : public Fl_Menu_Bar {
public:
    MenuBar(int x, int y, int w, int h, Win* win) : Fl_Menu_Bar(x, y, w, h), win_(win) {}
    int handle(int e) override;
    Win* win() const { return win_; }

private:
    Win* win_;
};

// Drawing state of one paint, the ctx of its Surface.
struct Pen {
    int ox = 0, oy = 0;         // canvas origin in window coordinates
    int w = 0, h = 0;           // canvas size
    int x = 0, y = 0;           // pen position, canvas coordinates
};

}  // namespace

struct Win {
    WinProc proc = nullptr;
    Fl_Double_Window* window = nullptr;
    MenuBar* menubar = nullptr;
    Canvas* canvas = nullptr;
    std::vector<Fl_Menu_Item> items;   // the menu, FLTK's way
    std::vector<std::string> texts;    // the menu texts the items point at
    std::string title;
    bool destroyed = false;
    bool passOn = false;       // the default handling let FLTK have this key
    bool painting = false;     // inside the canvas's draw()
    Pen pen;
    Surface surface{};
    unsigned char down[256] = {};  // keys seen pressed, to mark repeats
};

namespace {

std::vector<Win*> windows;  // every window made, freed when the loop ends

intptr_t Send(Win* w, unsigned msg, uintptr_t S, intptr_t L) {
    if (!w || w->destroyed || !w->proc) return 0;
    return w->proc(w, msg, S, L);
}

// The X display, opened once, with key repeats reported as presses only:
// without it every automatic repeat would arrive as a release and a press.
void OpenDisplay() {
    static bool done = false;
    if (done) return;
    done = true;
    fl_open_display();
    Bool supported = False;
    XkbSetDetectableAutoRepeat(fl_display, True, &supported);
}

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

int Canvas::handle(int e) {
    Win* w = win_;
    switch (e) {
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

void Canvas::draw() {
    Win* w = win_;
    w->painting = true;
    w->pen = Pen{x(), y(), this->w(), this->h(), 0, 0};
    Send(w, msgPaint, 0, 0);
    // A procedure that did not paint still leaves an erased background.
    if (w->painting) {
        fl_rectf(x(), y(), this->w(), this->h(), FL_WHITE);
        w->painting = false;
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

const Fl_RGB_Image* Icon() {
    static Fl_Pixmap pixmap(zembrako_xpm);
    static Fl_RGB_Image image(&pixmap, FL_WHITE);
    return &image;
}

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

void Layout(Win* w) {
    int mh = w->menubar ? w->menubar->h() : 0;
    if (w->menubar) w->menubar->resize(0, 0, w->window->w(), mh);
    w->canvas->resize(0, mh, w->window->w(), w->window->h() - mh);
    w->window->init_sizes();
}

// ---- Surface operations ----------------------------------------------------

// Clips the segment to the rectangle [lo, hi] in both axes (Liang-Barsky);
// X coordinates are 16 bits, so far-off points must not reach the server.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double lo, double hi) {
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return false;
            if (t < t1) t1 = t;
        }
    }
    double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}

void SurfMoveTo(void* ctx, int x, int y) {
    Pen* p = static_cast<Pen*>(ctx);
    p->x = x;
    p->y = y;
}

void SurfLineTo(void* ctx, int x, int y) {
    Pen* p = static_cast<Pen*>(ctx);
    double x0 = p->x, y0 = p->y, x1 = x, y1 = y;
    p->x = x;
    p->y = y;
    const double margin = 16;
    double lo = -margin, hi = double(p->w > p->h ? p->w : p->h) + margin;
    if (!ClipSegment(x0, y0, x1, y1, lo, hi)) return;
    fl_color(FL_BLACK);
    fl_line(p->ox + int(std::lround(x0)), p->oy + int(std::lround(y0)), p->ox + int(std::lround(x1)),
            p->oy + int(std::lround(y1)));
}

// Text from (x, y) in rows of at most width pixels: a new row at each line
// feed and, between words, where the next word would pass the right edge.
// Drawn a piece at a time so that '@' and '&' stay plain characters. Stops
// at bottom; draws nothing when draw is false. Returns the height used.
int WrapText(const char* s, int x, int y, int width, int bottom, bool draw) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int lh = fl_height(), base = lh - fl_descent(), top = y;
    const char* line = s;
    while (*line && y < bottom) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        const char* row = line;
        do {
            const char* cut = end;
            if (fl_width(row, int(end - row)) > width) {
                const char* fit = nullptr;  // the last break that fits
                for (const char* c = row + 1; c < end; c++)
                    if (*c == ' ' && c[-1] != ' ' && fl_width(row, int(c - row)) <= width) fit = c;
                if (fit) {
                    cut = fit;
                } else {  // a word wider than the row stands alone
                    cut = row;
                    while (cut < end && *cut == ' ') cut++;
                    while (cut < end && *cut != ' ') cut++;
                }
            }
            if (draw) fl_draw(row, int(cut - row), x, y + base);
            y += lh;
            row = cut;
            if (cut != end)  // the blanks at a break belong to neither row
                while (row < end && *row == ' ') row++;
        } while (row < end && y < bottom);
        line = *end ? end + 1 : end;
    }
    return y - top;
}

void SurfText(void* ctx, const char* s, const Rect& r) {
    Pen* p = static_cast<Pen*>(ctx);
    if (!s || r.right <= r.left || r.bottom <= r.top) return;
    fl_push_clip(p->ox + r.left, p->oy + r.top, r.right - r.left, r.bottom - r.top);
    fl_color(FL_BLACK);
    WrapText(s, p->ox + r.left, p->oy + r.top, r.right - r.left, p->oy + r.bottom, true);
    fl_pop_clip();
}

// ---- Message boxes -----------------------------------------------------------

class Exclamation : public Fl_Widget {
public:
    Exclamation(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {
        int cx = x() + w() / 2;
        fl_color(FL_YELLOW);
        fl_polygon(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
        fl_color(FL_BLACK);
        fl_loop(cx, y() + 1, x() + w() - 1, y() + h() - 2, x() + 1, y() + h() - 2);
        fl_rectf(cx - 2, y() + h() / 3, 4, h() / 3);
        fl_rectf(cx - 2, y() + h() - 10, 4, 4);
    }
};

class BoxText : public Fl_Widget {
public:
    BoxText(int x, int y, int w, int h, const char* text) : Fl_Widget(x, y, w, h), text_(text) {}
    void draw() override {
        fl_color(FL_FOREGROUND_COLOR);
        WrapText(text_.c_str(), x(), y(), w(), y() + h(), true);
    }

private:
    std::string text_;
};

struct BoxState {
    int result = 0;
    int escape = 0;  // the answer for Escape and closing
};

void BoxButton(Fl_Widget* b, void* data) {
    static_cast<BoxState*>(b->window()->user_data())->result = int(reinterpret_cast<intptr_t>(data));
}

void BoxClose(Fl_Widget* w, void*) {
    BoxState* st = static_cast<BoxState*>(w->user_data());
    st->result = st->escape;
}

class BoxWindow : public Fl_Double_Window {
public:
    BoxWindow(int w, int h, Fl_Button* def) : Fl_Double_Window(w, h), def_(def) {}
    void default_button(Fl_Button* b) { def_ = b; }
    int handle(int e) override {
        // Return answers with the default button wherever the focus is.
        if ((e == FL_KEYBOARD || e == FL_SHORTCUT) &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) && def_) {
            def_->do_callback();
            return 1;
        }
        return Fl_Double_Window::handle(e);
    }

private:
    Fl_Button* def_;
};

}  // namespace

int MsgBox(Window owner, const char* text, const char* caption, unsigned style) {
    OpenDisplay();
    if (!text) text = "";
    unsigned buttons = style & boxButtons;
    bool icon = (style & boxExclamation) == boxExclamation;

    struct Btn {
        const char* label;
        int id;
    };
    std::vector<Btn> btns;
    BoxState st;
    if (buttons == boxYesNoCancel) {
        btns = {{"&Yes", idYes}, {"&No", idNo}, {"Cancel", idCancel}};
        st.escape = idCancel;
    } else if (buttons == boxYesNo) {
        btns = {{"&Yes", idYes}, {"&No", idNo}};
        st.escape = idNo;
    } else {
        btns = {{"OK", idOK}};
        st.escape = idOK;
    }

    // Size the text: its widest line, wrapped at a width that keeps the
    // box readable.
    const int maxw = 420;
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int tw = 0;
    for (const char* line = text; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end) end = line + std::strlen(line);
        int lw = int(fl_width(line, int(end - line)));
        if (lw > tw) tw = lw;
        line = *end ? end + 1 : end;
    }
    if (tw > maxw) tw = maxw;
    if (tw < 1) tw = 1;
    int th = WrapText(text, 0, 0, tw, INT_MAX / 2, false);
    int iconw = icon ? 40 : 0;
    int bw = 80, bh = 26, gap = 10, pad = 16;
    int rowW = int(btns.size()) * bw + (int(btns.size()) - 1) * gap;
    int textX = pad + (icon ? iconw + pad : 0);
    int width = textX + tw + pad;
    if (width < rowW + 2 * pad) width = rowW + 2 * pad;
    if (width < 200) width = 200;
    int textH = th < 32 && icon ? 32 : th;
    int height = pad + textH + pad + bh + pad;

    BoxWindow win(width, height, nullptr);
    win.copy_label(caption ? caption : "");
    win.user_data(&st);
    win.callback(BoxClose, &st);
    if (icon) new Exclamation(pad, pad, 32, 32);
    new BoxText(textX, pad + (textH - th) / 2, tw, th, text);
    int bx = (width - rowW) / 2, by = height - pad - bh;
    Fl_Button* first = nullptr;
    for (const Btn& b : btns) {
        Fl_Button* button = new Fl_Button(bx, by, bw, bh, b.label);
        button->callback(BoxButton, reinterpret_cast<void*>(intptr_t(b.id)));
        if (!first) first = button;
        bx += bw + gap;
    }
    win.default_button(first);
    win.end();
    // A box with an owner keeps the owner from input; one without leaves
    // the main window working, as the native boxes do.
    if (owner) win.set_modal();
    win.icon(Icon());
    win.show();
    first->take_focus();
    while (!st.result && !quitPosted) {
        if (Fl::wait() < 0) break;
        if (!win.shown()) break;
    }
    win.hide();
    return st.result ? st.result : st.escape;
}

// ---- File dialogs ------------------------------------------------------------

namespace {

// A Windows pattern list ("*.OBJ;*.3DS") as an FLTK pattern that matches
// the names whatever their letter case.
std::string CasefreePattern(const char* pat) {
    std::vector<std::string> parts(1);
    for (const char* c = pat; *c; c++) {
        if (*c == ';') {
            parts.emplace_back();
            continue;
        }
        unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalpha(u)) {
            parts.back() += '[';
            parts.back() += char(std::tolower(u));
            parts.back() += char(std::toupper(u));
            parts.back() += ']';
        } else {
            parts.back() += *c;
        }
    }
    if (parts.size() == 1) return parts[0];
    std::string all = "{";
    for (size_t i = 0; i < parts.size(); i++) all += (i ? "," : "") + parts[i];
    return all + "}";
}

bool FileExists(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && S_ISREG(s.st_mode);
}

}  // namespace

int FileDialog(Window owner, const char* caption, const char* filter, char* name, int cap,
               char* title, int titlecap, int save) {
    OpenDisplay();
    std::string filters;
    for (const char* f = filter; f && *f;) {
        const char* desc = f;
        const char* pat = desc + std::strlen(desc) + 1;
        if (!filters.empty()) filters += '\n';
        filters += std::string(desc) + '\t' + CasefreePattern(pat);
        if (!*pat) break;
        f = pat + std::strlen(pat) + 1;
    }
    std::string offered = name && cap > 0 ? std::string(name, strnlen(name, size_t(cap))) : "";

    for (;;) {
        Fl_Native_File_Chooser chooser(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                            : Fl_Native_File_Chooser::BROWSE_FILE);
        chooser.title(caption ? caption : "");
        chooser.filter(filters.c_str());
        if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
        if (!offered.empty()) {
            const char* base = fl_filename_name(offered.c_str());
            if (base != offered.c_str()) chooser.directory(std::string(offered.c_str(), base).c_str());
            chooser.preset_file(base);
        }
        if (chooser.show() != 0) return 0;  // cancelled or failed
        const char* path = chooser.filename();
        if (!path || !*path) return 0;
        if (!save && !FileExists(path)) {
            // The open dialog takes only existing files: say so and ask again.
            std::string msg = std::string(fl_filename_name(path)) +
                              "\nFile not found.\nCheck the file name and try again.";
            MsgBox(owner, msg.c_str(), caption, boxOK | boxExclamation);
            offered = path;
            continue;
        }
        size_t n = std::strlen(path);
        if (!name || n + 1 > size_t(cap)) return 0;  // the buffer cannot hold it
        std::memcpy(name, path, n + 1);
        if (title && titlecap > 0) {
            const char* base = fl_filename_name(path);
            size_t k = std::strlen(base);
            if (k > size_t(titlecap - 1)) k = size_t(titlecap - 1);
            std::memcpy(title, base, k);
            title[k] = 0;
        }
        return 1;
    }
}

// ---- Titles, repaints, painting ----------------------------------------------

void SetWindowTitle(Window w, const char* text) {
    if (!w || w->destroyed || !text) return;
    if (w->title == text) return;
    w->title = text;
    w->window->copy_label(text);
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

int ClientRect(Window w, Rect* r) {
    if (!w || w->destroyed || !r) return 0;
    *r = Rect{0, 0, w->canvas->w(), w->canvas->h()};
    return 1;
}

Surface* BeginDraw(Window w) {
    if (!w || w->destroyed || !w->painting) return nullptr;
    fl_rectf(w->canvas->x(), w->canvas->y(), w->canvas->w(), w->canvas->h(), FL_WHITE);
    fl_push_clip(w->canvas->x(), w->canvas->y(), w->canvas->w(), w->canvas->h());
    fl_line_style(FL_SOLID, 0);
    w->surface = Surface{&w->pen, SurfMoveTo, SurfLineTo, SurfText};
    return &w->surface;
}

void EndDraw(Window w, Surface* s) {
    if (!w || !s || !w->painting) return;
    fl_pop_clip();
    w->painting = false;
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

int RegisterMainClass(const char* name, WinProc proc) {
    if (!name || !proc) return 0;
    className = name;
    classProc = proc;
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
    w->window->icon(Icon());
    w->canvas = new Canvas(0, 0, 800, 600, w);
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
