// The output commands: write the mesh with its head in the order asked for,
// then put the mesh back exactly as it was.
#include "app/commands.h"
#include "app/shell.h"
#include "app/state.h"
#include "head/workflow.h"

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

    int written = writeinorder(*OB, HP, PH, headtype, wanted, chosen);
    if (written < 0) {
        RequestRepaint(wn);
        return 1;
    }

    // note: shown after the restore, so a paint under the box sees the mesh as loaded
    if (!written) MsgBox(wn, file, "I can't write this file", boxOK | boxExclamation);
    RequestRepaint(wn);
    return 1;
}
