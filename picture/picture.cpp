// The picture: the title, then the help screen or the head's wireframe seen
// along one axis at the positions chosen by the mode.
#include "picture/picture.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "head/reference.h"
#include "head/workflow.h"

namespace {

// A bounding box on the viewing plane.
struct Box {
    double umin = 1e99, umax = -1e99, vmin = 1e99, vmax = -1e99;
};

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

// The picture's projection: head vertex i's position as the mode shows it,
// seen along the axis. note: worked out again wherever it is needed, so
// that a paint keeps no arrays
struct View {
    const PaintView& P;
    Box box;
    double scale = 1;
    int height = 0;

    XYZ position(int i) const {
        if (!P.morph.empty()) {
            const XYZ& b = P.ref->bv[size_t(i)];
            return XYZ{b.x + P.morph[size_t(i)].x * morphscale, b.y + P.morph[size_t(i)].y * morphscale,
                       b.z + P.morph[size_t(i)].z * morphscale};
        }
        if (P.mode == ViewMode::business) return P.ref->bv[size_t(i)];
        if (P.mode == ViewMode::nude) return P.ref->nv[size_t(i)];
        return xyzzy(P.loaded->m.point[P.loaded->HP[size_t(i)]].a);
    }
    // The plane's coordinates of head vertex i.
    void plane(int i, double& u, double& v) const {
        XYZ p = position(i);
        switch (P.axis) {
        case ViewAxis::y: u = p.x, v = p.z; break;
        case ViewAxis::z: u = p.x, v = p.y; break;
        default: u = p.z, v = p.y; break;
        }
    }
    // Screen position of head vertex h; false when it is not finite.
    bool screen(int h, int& x, int& y) const {
        double u, v;
        plane(h, u, v);
        return topixel((u - box.umin) * scale + 5, x) && topixel(height - ((v - box.vmin) * scale + 5), y);
    }
    // Screen position of the corner's head vertex; false when the corner has
    // no head vertex or its position is not finite.
    bool at(const fcinfo& c, int& x, int& y) const {
        if (!c.p) return false;
        ptrdiff_t k = c.p - 1;
        if ( k >= P.loaded->m.np || P.loaded->PH[size_t(k)] < 0 || P.loaded->PH[size_t(k)] >= HEADSIZE) return false;
        return screen(P.loaded->PH[size_t(k)], x, y);
    }
};

void wireframe(const PaintView& P, const plat::Rect& R, plat::Surface* s) {
    View V{P, Box{}};
    // note: framed, the view fits the vertexes the morph moves, with a
    // margin of a fifth; a morph that moves nothing shows the whole head
    bool fit = !P.morph.empty() && P.frame, framed = false;
    for (int pass = fit ? 0 : 1; pass < 2 && !framed; pass++)
        for (int i = 0; i < HEADSIZE; i++) {
            if (pass == 0 && !moved(P.morph[size_t(i)])) continue;
            framed = true;
            double u, v;
            V.plane(i, u, v);
            Box& b = V.box;
            if (u < b.umin) b.umin = u;
            if (u > b.umax) b.umax = u;
            if (v < b.vmin) b.vmin = v;
            if (v > b.vmax) b.vmax = v;
        }
    Box& b = V.box;
    if (fit) {
        double mu = (b.umax - b.umin) / 5, mv = (b.vmax - b.vmin) / 5;
        b.umin -= mu, b.umax += mu, b.vmin -= mv, b.vmax += mv;
    }
    double uu = b.umax - b.umin, vv = b.vmax - b.vmin;
    if (uu == 0) uu = 1;
    if (vv == 0) vv = 1;
    int width = R.right;
    V.height = R.bottom;
    double hs = (width - 10) / uu, vs = (V.height - 10) / vv;
    V.scale = vs <= hs ? vs : hs;

    for (int f = 0; f < P.loaded->m.nf; f++) {
        const Face& F = P.loaded->m.fac[f];
        if ((P.loaded->head != -1 && F.g != P.loaded->head) || !F.q || F.n <= 0) continue;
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
    if (P.morph.empty() || !s->mark) return;
    for (int i = 0; i < HEADSIZE; i++) {
        int x, y;
        if (b2n[i] != i + 1 && moved(P.morph[size_t(i)]) && V.screen(i, x, y)) s->mark(s->ctx, x, y);
    }
}

// A morph's verdict in the title.
std::string made(Order o) {
    if (isorder(o)) return std::string("made in ") + ordername(o) + " order";
    if (o == Order::mixed) return "made from morphs of both heads";
    return o == Order::either ? "the same in either order" : "order unsure";
}

// s into title, cut to titlecap bytes with the NUL.
void settitle(char* title, const std::string& s) {
    size_t n = s.size() < size_t(titlecap) ? s.size() : size_t(titlecap) - 1;
    std::memcpy(title, s.data(), n);
    title[n] = 0;
}

}  // namespace

Order reading(ViewMode mode, Order order) {
    return mode == ViewMode::nude || (mode == ViewMode::own && order == Order::nude) ? Order::nude : Order::business;
}

std::string verdictwords(const PaintView& P) {
    if (!P.loaded) return "";
    if (P.morph.empty()) {
        std::string told = isorder(P.headtype) ? std::string(" is ") + ordername(P.headtype) + " type" : " type unknown";
        if (isorder(P.headtype) && !P.told.empty()) told += " (" + P.told + ")";
        return "head " + told;
    }
    return "head morph " + P.morphname + ": " + made(P.morphorder) +
           (P.morphgiven ? " (as you told me)" : P.morphjust && isorder(P.morphorder) ? " (just clear)" : "");
}

std::string viewwords(const PaintView& P) {
    if (!P.loaded) return "";
    if (P.morph.empty()) return "shown with " + shownwith(P.mode) + " head vertexes";
    if (P.mode == ViewMode::help) return "help";
    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", morphscale);
    return std::string("deltas read as ") + ordername(reading(P.mode, P.morphorder)) + " numbers, drawn " + scale +
           " times their size";
}

std::string picturetitle(const PaintView& P) {
    if (!P.loaded) return "ZEMBRAKO";
    return std::string("ZEMBRAKO: ") + P.file + ": " + verdictwords(P) + ": " + viewwords(P);
}

int PaintPicture(const PaintView& P, const plat::Rect& R, int rectok, plat::Surface* s, char* title) {
    if (!P.loaded && P.mode != ViewMode::help) return 0;
    std::string t = picturetitle(P);
    settitle(title, t);

    if (P.mode == ViewMode::help) {
        if (s && rectok && R.right - R.left > 0 && R.bottom - R.top > 0 && P.help) s->text(s->ctx, P.help, R);
        return 1;
    }
    // note: a client area narrower than 10 pixels still draws, wherever the scale puts it
    if (s && rectok) wireframe(P, R, s);
    return 1;
}
