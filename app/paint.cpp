// The paint: the shell's state drawn as a picture, and the title it gives.
#include <string>

#include "app/paint.h"
#include "app/state.h"
#include "morphs/order.h"

// The most bytes of the shown morph's line (its name and place) in the title.
static const size_t morphlinecap = 255;

PaintView ShellView() {
    PaintView V = {shell.loaded.get(), &shell.ref, shell.mode, shell.axis, shell.headtype, shell.file, HelpScreen};
    if (!shell.PZ) return V;
    const MorphOrder& m = shell.PZ->morphs[size_t(shell.PZ->shown)];
    V.morph.resize(HEADSIZE);
    morphdeltas(shell.PZ->of(size_t(shell.PZ->shown)), m.channel, reading(shell.mode, m.order), V.morph.data());
    V.morphname = shell.PZ->name(size_t(shell.PZ->shown)) + ", " + std::to_string(shell.PZ->shown + 1) + " of " +
                  std::to_string(shell.PZ->morphs.size());
    if (V.morphname.size() > morphlinecap) V.morphname.resize(morphlinecap);
    V.morphorder = m.order;
    V.frame = shell.frame;
    V.morphgiven = size_t(shell.PZ->shown) < shell.PZ->given.size() && shell.PZ->given[size_t(shell.PZ->shown)];
    return V;
}

void SetTitle(plat::Window wn, const char* title) {
    if (wn) plat::SetWindowTitle(wn, title);
}

void Paint(plat::Window wn) {
    plat::Rect R = {0, 0, 0, 0};
    int ok = plat::ClientRect(wn, &R);
    if (!ok) R = {0, 0, 0, 0};
    plat::Surface* s = plat::BeginDraw(wn);
    char title[titlecap];
    if (PaintPicture(ShellView(), R, ok, s, title)) SetTitle(wn, title);
    plat::EndDraw(wn, s);
}
