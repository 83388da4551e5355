// What the files of the FLTK back end share: the window record, its two
// widgets and the helpers more than one file calls. Private to platform/fltk/.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

namespace fltk {

// The drawing area below the menu bar: keys, focus and paints.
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

// Set by PostQuit: the loops of the boxes end too.
extern bool quitPosted;
// Set when a box or dialog has gone: what it covered waits to be drawn again.
extern bool uncovered;

// Hands a message to the window's procedure; 0 for a destroyed window.
intptr_t Send(Win* w, unsigned msg, uintptr_t S, intptr_t L);
// Opens the X display once.
void OpenDisplay();
// The program's icon, for every window; null when none was given.
const Fl_RGB_Image* Icon();
// The canvas's drag-and-drop events (FL_DND_* and the drop's FL_PASTE):
// a drop of files reaches the procedure once FLTK is done with it.
int DropEvent(Win* w, int e);
// Forgets a drop not yet handed on.
void ForgetDrop(Win* w);
// Text from (x, y) in rows of at most width pixels, stopping at bottom;
// draws nothing when draw is false. Returns the height used.
int WrapText(const char* s, int x, int y, int width, int bottom, bool draw);

}  // namespace fltk

struct Win {
    WinProc proc = nullptr;
    Fl_Double_Window* window = nullptr;
    fltk::MenuBar* menubar = nullptr;
    fltk::Canvas* canvas = nullptr;
    Fl_Box* status = nullptr;          // the status line under the canvas
    std::string statustext;
    std::vector<Fl_Menu_Item> items;   // the menu, FLTK's way
    std::vector<std::string> texts;    // the menu texts the items point at
    std::string title;
    bool destroyed = false;
    bool passOn = false;       // the default handling let FLTK have this key
    bool painting = false;     // inside the canvas's draw()
    bool titleHeld = false;    // the title of a piece of work stays: others are ignored
    fltk::Pen pen;
    Surface surface{};
    unsigned char down[256] = {};  // keys seen pressed, to mark repeats
    std::string dropped;       // the first file of a drop, until it is handed on
    int droppedCount = 0;
};

}  // namespace plat
