// The FLTK back end's list dialog: a list that scrolls, with its buttons
// under it.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "platform/fltk/fltk.h"

namespace plat {

using namespace fltk;

namespace {

// Runs one modal list on its own event loop. ListDialog keeps this record on its stack and hangs
// it on the window's user_data, where the button, close, list and key handlers find it. They end
// the dialog by writing result, which the loop tests after each wait. A choice goes out at once
// through chosen and follow, before any button is pressed.
struct ListState {
    int result = -2;  // -2 while the dialog is up
    int* chosen = nullptr;
    ListFollow follow = nullptr;
    void* ctx = nullptr;
};

void ListButton(Fl_Widget* b, void* data) {
    static_cast<ListState*>(b->window()->user_data())->result = int(reinterpret_cast<intptr_t>(data));
}

void ListClose(Fl_Widget* w, void*) { static_cast<ListState*>(w->user_data())->result = -1; }

// The list's callback: a new choice is followed, a double click is the
// first button.
void ListChoice(Fl_Widget* wid, void*) {
    Fl_Hold_Browser* b = static_cast<Fl_Hold_Browser*>(wid);
    ListState* st = static_cast<ListState*>(b->window()->user_data());
    // Browser lines count from 1 and value() is 0 with no selection, so k is -1 then.
    int k = b->value() - 1;
    // The list also calls back when the same line is picked again; comparing with *chosen keeps
    // follow from running twice for it. With chosen null there is nothing to compare, and each
    // call is followed.
    if (k >= 0 && (!st->chosen || *st->chosen != k)) {
        if (st->chosen) *st->chosen = k;
        if (st->follow) st->follow(st->ctx, k);
    }
    if (Fl::event() == FL_PUSH && Fl::event_clicks() && k >= 0) st->result = 0;
}

class ListWindow : public Fl_Double_Window {
public:
    ListWindow(int w, int h) : Fl_Double_Window(w, h) {}
    int handle(int e) override {
        // Enter is the first button wherever the focus is; Escape is Close.
        if (e == FL_KEYBOARD || e == FL_SHORTCUT) {
            ListState* st = static_cast<ListState*>(user_data());
            // Taken before the base class passes the key to the children, so a focused Close
            // button does not get Enter.
            if (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) {
                st->result = 0;
                return 1;
            }
            if (Fl::event_key() == FL_Escape) {
                st->result = -1;
                return 1;
            }
        }
        return Fl_Double_Window::handle(e);
    }
};

}  // namespace

int ListDialog(Window owner, const char* caption, const char* const* lines, int n, int* chosen,
               const char* const* buttons, int nb, ListFollow follow, void* ctx) {
    OpenDisplay();
    ListState st;
    st.chosen = chosen;
    st.follow = follow;
    st.ctx = ctx;

    std::vector<std::string> labels;
    for (int i = 0; i < nb; i++) labels.emplace_back(buttons[i]);
    labels.emplace_back("Close");
    // fl_width measures in the current font, so this comes first.
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    const int pad = 10, bh = 26;
    std::vector<int> widths;
    int row = pad;
    for (const std::string& l : labels) {
        int w = int(fl_width(l.c_str())) + 24;
        widths.push_back(w < 80 ? 80 : w);
        row += widths.back() + pad;
    }
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    // Two short buttons and Close give row = 10 + 3 * 90 = 280, so the width is 560. A work area
    // 480 high gives a height of 400.
    int width = row < 560 ? 560 : row, height = sh - 80 < 420 ? sh - 80 : 420;
    if (width > sw - 20) width = sw - 20;
    if (height < 160) height = 160;

    // Widgets made from here to end() become children, deleted with the window. st is declared
    // earlier and so outlives it.
    ListWindow win(width, height);
    win.copy_label(caption ? caption : "");
    win.user_data(&st);
    win.callback(ListClose, &st);
    Fl_Hold_Browser* list = new Fl_Hold_Browser(pad, pad, width - 2 * pad, height - 3 * pad - bh);
    // note: names are shown as they are, with no FLTK formatting
    list->format_char(0);
    list->column_char(0);
    for (int i = 0; i < n; i++) list->add(lines[i]);
    // An index out of range leaves nothing selected.
    if (chosen && *chosen >= 0 && *chosen < n) {
        list->value(*chosen + 1);
        list->middleline(*chosen + 1);
    }
    list->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
    list->callback(ListChoice);
    int x = pad;
    for (size_t i = 0; i < labels.size(); i++) {
        Fl_Button* b = new Fl_Button(x, height - pad - bh, widths[i], bh);
        b->copy_label(labels[i].c_str());
        // With two buttons the ids are 0, 1 and, for Close, -1.
        int id = i + 1 == labels.size() ? -1 : int(i);
        b->callback(ListButton, reinterpret_cast<void*>(intptr_t(id)));
        x += widths[i] + pad;
    }
    win.end();
    win.resizable(list);
    win.set_modal();
    (void)owner;  // note: FLTK keeps a modal window above every other of the program
    if (Icon()) win.icon(Icon());
    win.show();
    list->take_focus();
    while (st.result == -2 && !quitPosted) {
        if (Fl::wait() < 0) break;
        if (!win.shown()) break;
    }
    win.hide();
    uncovered = true;
    // A loop left without an answer still has -2 here, returned as -1 like Close.
    return st.result >= 0 ? st.result : -1;
}

}  // namespace plat
