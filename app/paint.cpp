// The paint: the window title, then the help screen or the head's wireframe
// seen along one axis at the positions chosen by the mode.
#include <climits>
#include <cmath>
#include <cstdio>

#include "app/paint.h"
#include "app/state.h"

namespace {

// A bounding box on the viewing plane.
struct size {
    double umin, umax, vmin, vmax;
};

const size SR = {1e99, -1e99, 1e99, -1e99};
size X, Y, Z;

// Working data of one paint; fixed storage, so painting never allocates.
XYZ PP[HEADSIZE];
double u[HEADSIZE], v[HEADSIZE];

// A pixel coordinate: false when d is not finite, else d clamped into the
// range of int and truncated towards zero.
bool topixel(double d, int& out) {
    if (!std::isfinite(d)) return false;
    if (d < INT_MIN) d = INT_MIN;
    if (d > INT_MAX) d = INT_MAX;
    out = static_cast<int>(d);
    return true;
}

struct View {
    const size* SP;
    double scale;
    int height;
    // Screen position of the corner's head vertex; false when the corner has
    // no head vertex or its position is not finite.
    bool at(const fcinfo& c, int& x, int& y) const {
        if (!c.p) return false;
        ptrdiff_t k = c.p - OB->point;
        if (k < 0 || k >= OB->np || PH[k] < 0 || PH[k] >= HEADSIZE) return false;
        int h = PH[k];
        return topixel((u[h] - SP->umin) * scale + 5, x) &&
               topixel(height - ((v[h] - SP->vmin) * scale + 5), y);
    }
};

void wireframe(const plat::Rect& R, plat::Surface* s) {
    for (int i = 0; i < HEADSIZE; i++) {
        if (mode == 'b') PP[i] = bv[i];
        else if (mode == 'n') PP[i] = nv[i];
        else PP[i] = xyzzy(OB->point[HP[i]].a);
    }
    for (int i = 0; i < HEADSIZE; i++) {
        switch (camera) {
        case 'y': u[i] = PP[i].x, v[i] = PP[i].z; break;
        case 'z': u[i] = PP[i].x, v[i] = PP[i].y; break;
        default: u[i] = PP[i].z, v[i] = PP[i].y; break;
        }
    }
    size* SP = camera == 'y' ? &Y : camera == 'z' ? &Z : &X;
    *SP = SR;
    for (int i = 0; i < HEADSIZE; i++) {
        if (u[i] < SP->umin) SP->umin = u[i];
        if (u[i] > SP->umax) SP->umax = u[i];
        if (v[i] < SP->vmin) SP->vmin = v[i];
        if (v[i] > SP->vmax) SP->vmax = v[i];
    }
    double uu = SP->umax - SP->umin, vv = SP->vmax - SP->vmin;
    if (uu == 0) uu = 1;
    if (vv == 0) vv = 1;
    int width = R.right, height = R.bottom;
    double hs = (width - 10) / uu, vs = (height - 10) / vv;
    View V = {SP, vs <= hs ? vs : hs, height};

    for (int f = 0; f < OB->nf; f++) {
        const Face& F = OB->fac[f];
        if ((head != -1 && F.g != head) || !F.q || F.n <= 0) continue;
        int x, y;
        bool whole = true;
        for (int c = 0; c < F.n && whole; c++) whole = V.at(F.q[c], x, y);
        if (!whole) continue;
        V.at(F.q[F.n - 1], x, y);
        s->moveto(s->ctx, x, y);
        for (int c = 0; c < F.n; c++) {
            V.at(F.q[c], x, y);
            s->lineto(s->ctx, x, y);
        }
    }
}

}  // namespace

int PaintPicture(const plat::Rect& R, int rectok, plat::Surface* s, char* LL) {
    if (!OB && mode != 'h') return 0;
    const char* told = headtype == 'b' ? " is Business type" : headtype == 'n' ? " is Nude type" : " type unknown";
    const char* shown = mode == 'b' ? "Business Man's" : mode == 'n' ? "Nude Man's" : "its own";
    std::snprintf(LL, 512, "ZEMBRAKO: %s: head %s: shown with %s head vertexes", file, told, shown);
    if (!OB) LL[8] = 0;  // the help screen with nothing loaded: the program name alone

    if (mode == 'h') {
        if (s && rectok && R.right - R.left > 0 && R.bottom - R.top > 0) s->text(s->ctx, HelpText, R);
        return 1;
    }
    // note: a client area narrower than 10 pixels still draws, wherever the scale puts it
    if (s && rectok) wireframe(R, s);
    return 1;
}

void Paint(plat::Window wn) {
    plat::Rect R = {0, 0, 0, 0};
    int ok = plat::ClientRect(wn, &R);
    if (!ok) R = {0, 0, 0, 0};
    plat::Surface* s = plat::BeginDraw(wn);
    char LL[512];
    if (PaintPicture(R, ok, s, LL)) SetTitle(wn, LL);
    plat::EndDraw(wn, s);
}
