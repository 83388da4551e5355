// The FLTK back end's drawing: the canvas's paint and the surface the
// procedure draws the wireframe and the help text on.
#include <FL/fl_draw.H>

#include <cmath>
#include <cstring>

#include "platform/fltk/fltk.h"

namespace plat {

namespace fltk {

namespace {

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

void SurfMark(void* ctx, int x, int y) {
    Pen* p = static_cast<Pen*>(ctx);
    // note: far outside the canvas the sum would overflow; the clip hides it anyway
    if (x < -markside || y < -markside || x > p->w + markside || y > p->h + markside) return;
    fl_color(FL_RED);
    fl_rectf(p->ox + x - markside / 2, p->oy + y - markside / 2, markside, markside);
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

}  // namespace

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

namespace {

void SurfText(void* ctx, const char* s, const Rect& r) {
    Pen* p = static_cast<Pen*>(ctx);
    if (!s || r.right <= r.left || r.bottom <= r.top) return;
    fl_push_clip(p->ox + r.left, p->oy + r.top, r.right - r.left, r.bottom - r.top);
    fl_color(FL_BLACK);
    WrapText(s, p->ox + r.left, p->oy + r.top, r.right - r.left, p->oy + r.bottom, true);
    fl_pop_clip();
}

}  // namespace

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

}  // namespace fltk

using namespace fltk;

Surface* BeginDraw(Window w) {
    if (!w || w->destroyed || !w->painting) return nullptr;
    fl_rectf(w->canvas->x(), w->canvas->y(), w->canvas->w(), w->canvas->h(), FL_WHITE);
    fl_push_clip(w->canvas->x(), w->canvas->y(), w->canvas->w(), w->canvas->h());
    fl_line_style(FL_SOLID, 0);
    w->surface = Surface{&w->pen, SurfMoveTo, SurfLineTo, SurfText, SurfMark};
    return &w->surface;
}

void EndDraw(Window w, Surface* s) {
    if (!w || !s || !w->painting) return;
    fl_pop_clip();
    w->painting = false;
}

}  // namespace plat
