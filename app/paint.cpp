// The paint: the shell's state drawn as a picture, and the title it gives.
#include <cstring>
#include <string>

#include "app/paint.h"
#include "app/state.h"
#include "morphs/order.h"
#include "platform/files/files.h"

// The most bytes of the shown morph's line (its name and place) in the title.
static const size_t morphlinecap = 255;

// The help screen from its line helptop on.
static const char* HelpFrom(int top) {
    const char* h = HelpScreen;
    for (int i = 0; i < top; i++) {
        const char* nl = std::strchr(h, '\n');
        if (!nl || !nl[1]) break;
        h = nl + 1;
    }
    return h;
}

PaintView ShellView() {
    PaintView V = {.loaded = shell.loaded.get(),
                   .ref = &shell.ref,
                   .mode = shell.mode,
                   .axis = shell.axis,
                   .headtype = shell.headtype,
                   .file = shell.file,
                   .help = HelpFrom(shell.helptop)};
    if (isorder(shell.headtype))
        V.told = shell.headtype != shell.verdict ? "as you told me" : shell.byfaces ? "by its faces" : "";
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
    V.morphjust = justclear(m);
    return V;
}

// The words for the axis the head is seen along, in the status line.
static const char* seenfrom(ViewAxis a) {
    return a == ViewAxis::x   ? "seen from the side (x)"
           : a == ViewAxis::y ? "seen from the top (y)"
                              : "seen from the front (z)";
}

std::string StatusLine(const PaintView& V) {
    std::string bare = plat::NameOf(plat::PathOf(shell.file).filename());
    if (bare.empty()) bare = shell.file;
    if (shell.reading) return "reading " + bare;
    // note: the verdict first, so that a narrow window still shows it
    std::string t = V.loaded ? verdictwords(V) : "no file open: read one with the menu's first entry (Alt+R)";
    if (V.mode == ViewMode::help) t += "; help: Page Down and Page Up scroll it";
    else if (V.loaded) t = t + "; " + viewwords(V) + ", " + seenfrom(V.axis);
    if (V.loaded) t += "; " + bare;
    return t;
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
    PaintView V = ShellView();
    // note: while a read is under way the title is the read's own; the file
    // still shown is not the one named
    if (PaintPicture(V, R, ok, s, title) && !shell.reading) SetTitle(wn, title);
    plat::EndDraw(wn, s);
    if (wn) plat::SetStatus(wn, StatusLine(V).c_str());
}
