// The output commands: write the mesh with its head in the order asked for,
// then put the mesh back exactly as it was.
#include "app/commands.h"
#include "app/shell.h"
#include "app/state.h"
#include "head/identify.h"

using namespace plat;

int OutputCmd(Window wn, int cmd) {
    wanted = cmd == 257 ? 'b' : 'n';
    if (!OB) return 1;
    if (!headtype) {
        MsgBox(nullptr, "you haven't told me what sort of head it is", "", boxOK | boxExclamation);
        return 1;
    }
    if (!GetFileName(wn, chosen, file, "file to write mesh to?", filterOBJ, 1)) return 0;
    CheckOBJName(wn, file);

    mesh& m = *OB;
    Point* pp = static_cast<Point*>(Farmalloc(size_t(m.np) * sizeof(Point)));
    Point** qq = pp ? static_cast<Point**>(Farmalloc(size_t(m.nq) * sizeof(Point*))) : nullptr;
    if (!pp || (!qq && m.nq)) {
        Farfree(pp);
        RequestRepaint(wn);
        return 1;
    }
    for (int k = 0; k < m.np; k++) pp[k] = m.point[k];
    for (int c = 0; c < m.nq; c++) qq[c] = m.pts[c].p;

    if (wanted != headtype) {
        if (wanted == 'b') reorder(m, pp, HP, PH, b2n, n2b);
        else reorder(m, pp, HP, PH, n2b, b2n);
    }
    int written = m.writeOBJ(chosen, 0);

    for (int k = 0; k < m.np; k++) m.point[k] = pp[k];
    for (int c = 0; c < m.nq; c++) m.pts[c].p = qq[c];
    Farfree(qq);
    Farfree(pp);

    // note: shown after the restore, so a paint under the box sees the mesh as loaded
    if (!written) MsgBox(wn, file, "I can't write this file", boxOK | boxExclamation);
    RequestRepaint(wn);
    return 1;
}
