// Window titles, as the mesh module and the application set them.
#include "mesh/mesh.h"

plat::Window Wn = nullptr;

void SetTitle(plat::Window wn, const char* S) {
    if (wn) plat::SetWindowTitle(wn, S);
}

void GetTitle(plat::Window wn, char* S, int n) {
    if (wn) plat::GetWindowTitle(wn, S, n);
}

TempTitle::TempTitle(plat::Window w_, const char* s) : w(w_) {
    T[0] = 0;
    GetTitle(w, T, sizeof T);
    T[sizeof T - 1] = 0;
    SetTitle(w, s);
}

TempTitle::~TempTitle() { SetTitle(w, T); }
