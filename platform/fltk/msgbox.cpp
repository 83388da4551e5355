// The FLTK back end's message boxes, drawn to look like the native ones:
// the text wrapped, the exclamation mark, a row of buttons.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <climits>
#include <cstring>

#include "platform/fltk/fltk.h"

namespace plat {

using namespace fltk;

namespace {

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
    // The caption is often the reason itself (the text being only the file's
    // name): the box is as wide as the window manager needs to show it whole
    // beside its icon and buttons, within the screen.
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    int captionW = int(fl_width(caption ? caption : "")) + 120;
    if (captionW > sw - 40) captionW = sw - 40;
    if (width < captionW) width = captionW;
    int textH = th < 32 && icon ? 32 : th;
    int height = pad + textH + pad + bh + pad;

    BoxWindow win(width, height, nullptr);
    win.copy_label(caption ? caption : "");
    win.user_data(&st);
    win.callback(BoxClose, &st);
    if (icon) new Exclamation(pad, pad, 32, 32);
    new BoxText(textX, pad + (textH - th) / 2, tw, th, text);
    int bx = (width - rowW) / 2, by = height - pad - bh;
    // The default button answers Enter and has the focus: the first, or the
    // second where a careless Enter must not say Yes.
    size_t def = (style & boxSecondDefault) && btns.size() > 1 ? 1 : 0;
    Fl_Button* first = nullptr;
    for (size_t i = 0; i < btns.size(); i++) {
        Fl_Button* button = new Fl_Button(bx, by, bw, bh, btns[i].label);
        button->callback(BoxButton, reinterpret_cast<void*>(intptr_t(btns[i].id)));
        if (i == def) first = button;
        bx += bw + gap;
    }
    win.default_button(first);
    win.end();
    // A box with an owner keeps the owner from input; one without leaves
    // the main window working, as the native boxes do. Either stays above
    // the window, so that a click on the window does not hide it.
    if (owner) win.set_modal();
    else win.set_non_modal();
    if (Icon()) win.icon(Icon());
    win.show();
    first->take_focus();
    while (!st.result && !quitPosted) {
        if (Fl::wait() < 0) break;
        if (!win.shown()) break;
    }
    win.hide();
    uncovered = true;
    return st.result ? st.result : st.escape;
}

}  // namespace plat
