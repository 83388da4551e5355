// The paint: the window title, then the help screen or the head's wireframe
// seen along one axis at the positions chosen by the mode.
#include <climits>
#include <cmath>
#include <cstdio>

#include <string>

#include "app/paint.h"
#include "app/state.h"
#include "morphs/order.h"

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
// The shown Poser morph's deltas and name, for ShellView.
XYZ MD[HEADSIZE];
char MN[256];

// A pixel coordinate: false when d is not finite, else d clamped into the
// range of int and truncated towards zero.
bool topixel(double d, int& out) {
    if (!std::isfinite(d)) return false;
    if (d < INT_MIN) d = INT_MIN;
    if (d > INT_MAX) d = INT_MAX;
    out = static_cast<int>(d);
    return true;
}

bool moved(const XYZ& d) { return d.x != 0 || d.y != 0 || d.z != 0; }

struct View {
    const PaintView& P;
    const size* SP;
    double scale;
    int height;
    // Screen position of the corner's head vertex; false when the corner has
    // no head vertex or its position is not finite.
    bool at(const fcinfo& c, int& x, int& y) const {
        if (!c.p) return false;
        ptrdiff_t k = c.p - P.OB->point;
        if (k < 0 || k >= P.OB->np || P.PH[k] < 0 || P.PH[k] >= HEADSIZE) return false;
        int h = P.PH[k];
        return topixel((u[h] - SP->umin) * scale + 5, x) &&
               topixel(height - ((v[h] - SP->vmin) * scale + 5), y);
    }
};

void wireframe(const PaintView& P, const plat::Rect& R, plat::Surface* s) {
    for (int i = 0; i < HEADSIZE; i++) {
        if (P.morph) PP[i] = XYZ{bv[i].x + P.morph[i].x * morphscale, bv[i].y + P.morph[i].y * morphscale,
                                 bv[i].z + P.morph[i].z * morphscale};
        else if (P.mode == 'b') PP[i] = bv[i];
        else if (P.mode == 'n') PP[i] = nv[i];
        else PP[i] = xyzzy(P.OB->point[P.HP[i]].a);
    }
    for (int i = 0; i < HEADSIZE; i++) {
        switch (P.camera) {
        case 'y': u[i] = PP[i].x, v[i] = PP[i].z; break;
        case 'z': u[i] = PP[i].x, v[i] = PP[i].y; break;
        default: u[i] = PP[i].z, v[i] = PP[i].y; break;
        }
    }
    size* SP = P.camera == 'y' ? &Y : P.camera == 'z' ? &Z : &X;
    *SP = SR;
    // note: framed, the view fits the vertexes the morph moves, with a
    // margin of a fifth; a morph that moves nothing shows the whole head
    bool framed = false;
    for (int pass = P.morph && P.frame ? 0 : 1; pass < 2 && !framed; pass++)
        for (int i = 0; i < HEADSIZE; i++) {
            if (pass == 0 && !moved(P.morph[i])) continue;
            framed = true;
            if (u[i] < SP->umin) SP->umin = u[i];
            if (u[i] > SP->umax) SP->umax = u[i];
            if (v[i] < SP->vmin) SP->vmin = v[i];
            if (v[i] > SP->vmax) SP->vmax = v[i];
        }
    if (P.morph && P.frame) {
        double mu = (SP->umax - SP->umin) / 5, mv = (SP->vmax - SP->vmin) / 5;
        SP->umin -= mu, SP->umax += mu, SP->vmin -= mv, SP->vmax += mv;
    }
    double uu = SP->umax - SP->umin, vv = SP->vmax - SP->vmin;
    if (uu == 0) uu = 1;
    if (vv == 0) vv = 1;
    int width = R.right, height = R.bottom;
    double hs = (width - 10) / uu, vs = (height - 10) / vv;
    View V = {P, SP, vs <= hs ? vs : hs, height};

    for (int f = 0; f < P.OB->nf; f++) {
        const Face& F = P.OB->fac[f];
        if ((P.head != -1 && F.g != P.head) || !F.q || F.n <= 0) continue;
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
    // note: where the two orders differ and the morph moves, a wrong reading
    // shows: marked, so that flicking B and N shows where to look
    if (!P.morph || !s->mark) return;
    for (int i = 0; i < HEADSIZE; i++) {
        int x, y;
        if (b2n[i] != i + 1 && moved(P.morph[i]) && topixel((u[i] - SP->umin) * V.scale + 5, x) &&
            topixel(height - ((v[i] - SP->vmin) * V.scale + 5), y))
            s->mark(s->ctx, x, y);
    }
}

// The numbering a morph's deltas are read in ('b' or 'n') in a mode: "v"
// reads them in the morph's own order, Business when renumbering changes
// nothing or the order is not known.
char reading(char mode, char order) { return mode == 'n' || (mode == 'v' && order == 'n') ? 'n' : 'b'; }

}  // namespace

PaintView ShellView() {
    PaintView V = {shell.OB, shell.HP, shell.PH, shell.head, shell.mode, shell.camera, shell.headtype, shell.file};
    if (!shell.PZ) return V;
    const MorphOrder& m = shell.PZ->morphs[size_t(shell.PZ->shown)];
    morphdeltas(shell.PZ->f, m.channel, reading(shell.mode, m.order), MD);
    std::snprintf(MN, sizeof MN, "%s, %d of %d", morphname(shell.PZ->f, m.channel).c_str(), shell.PZ->shown + 1,
                  int(shell.PZ->morphs.size()));
    V.morph = MD;
    V.morphname = MN;
    V.morphorder = m.order;
    V.frame = shell.frame;
    V.morphgiven = size_t(shell.PZ->shown) < shell.PZ->given.size() && shell.PZ->given[size_t(shell.PZ->shown)];
    return V;
}

int PaintPicture(const PaintView& P, const plat::Rect& R, int rectok, plat::Surface* s, char* LL) {
    if (!P.OB && P.mode != 'h') return 0;
    const char* told =
        P.headtype == 'b' ? " is Business type" : P.headtype == 'n' ? " is Nude type" : " type unknown";
    const char* shown = P.mode == 'b' ? "Business Man's" : P.mode == 'n' ? "Nude Man's" : "its own";
    std::snprintf(LL, 512, "ZEMBRAKO: %s: head %s: shown with %s head vertexes", P.file, told, shown);
    if (!P.OB) LL[8] = 0;  // the help screen with nothing loaded: the program name alone
    if (P.morph) {
        const char* made = P.morphorder == 'b'   ? "made in Business order"
                           : P.morphorder == 'n' ? "made in Nude order"
                           : P.morphorder == 'e' ? "the same in either order"
                                                 : "order unsure";
        const char* read = reading(P.mode, P.morphorder) == 'n' ? "Nude" : "Business";
        std::snprintf(LL, 512,
                      "ZEMBRAKO: %s: head morph %s: %s%s: deltas read as %s numbers, drawn %g times their size",
                      P.file, P.morphname, made, P.morphgiven ? " (as you told me)" : "", read, morphscale);
        if (P.mode == 'h')
            std::snprintf(LL, 512, "ZEMBRAKO: %s: head morph %s: %s%s: help", P.file, P.morphname, made,
                          P.morphgiven ? " (as you told me)" : "");
    }

    if (P.mode == 'h') {
        if (s && rectok && R.right - R.left > 0 && R.bottom - R.top > 0) s->text(s->ctx, HelpScreen, R);
        return 1;
    }
    // note: a client area narrower than 10 pixels still draws, wherever the scale puts it
    if (s && rectok) wireframe(P, R, s);
    return 1;
}

void Paint(plat::Window wn) {
    plat::Rect R = {0, 0, 0, 0};
    int ok = plat::ClientRect(wn, &R);
    if (!ok) R = {0, 0, 0, 0};
    plat::Surface* s = plat::BeginDraw(wn);
    char LL[512];
    if (PaintPicture(ShellView(), R, ok, s, LL)) SetTitle(wn, LL);
    plat::EndDraw(wn, s);
}
