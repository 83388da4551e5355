// The output commands: write the mesh with its head in the order asked for,
// then put the mesh back exactly as it was; for a Poser file, the whole file
// with every head morph in that order.
#include <cstring>
#include <new>
#include <string>

#include "app/commands.h"
#include "app/shell.h"
#include "app/state.h"
#include "head/head.h"
#include "head/workflow.h"
#include "mesh/wholefile.h"
#include "morphs/morphs.h"
#include "morphs/order.h"

using namespace plat;

// The box for a write that failed: the file's name and, on a line of its own,
// why (WriteError).
static void CantWrite(Window wn) {
    std::string text = file, why = writereason(WriteError);
    if (!why.empty()) text += "\n" + why;
    Warn(wn, text.c_str(), "I can't write this file");
}

// The Poser file with each head morph renumbered from its own order to
// wanted, as zembrako-cli convert-morphs writes it. A morph whose order is
// not known is not guessed.
static int OutputPoser(Window wn) {
    for (const MorphOrder& m : PZ->morphs)
        if (m.order == 'u') {
            std::string t = "I can't tell which order the head morph " + morphname(PZ->f, m.channel) +
                            " was made in, so I can't write this file: show it with key M and tell me its "
                            "order with key C";
            Warn(nullptr, t.c_str(), file);
            return 1;
        }
    char name[sizeof chosen], shown[sizeof file];
    OrderedName(chosen, wanted, name, sizeof name);
    int got = GetFileName(wn, name, shown, "file to write Poser file to?", filterPoser, 1);
    if (got <= 0) return got < 0 ? 1 : 0;
    std::strcpy(chosen, name);
    std::strcpy(file, shown);
    std::string text;
    MorphCounts counts;
    bool ok;
    SetTitle(wn, "writing Poser file");
    WaitCursor(wn, 1);
    try {
        ok = renumbermorphs(PZ->f, tablesto(PZ->f, PZ->morphs, wanted), text, counts) &&
             packmorphsfor(PZ->f, counts, chosen, text);
    } catch (const std::bad_alloc&) {
        Warn(nullptr, "I can't get enough memory", "morphs");
        ok = false;
    }
    bool written = ok && writewhole(chosen, text.data(), text.size());
    WaitCursor(wn, 0);
    if (ok && !written) CantWrite(wn);
    RequestRepaint(wn);
    return 1;
}

int OutputCmd(Window wn, int cmd) {
    wanted = cmd == 257 ? 'b' : 'n';
    if (!OB) return 1;
    if (PZ) return OutputPoser(wn);
    if (!headtype) {
        Warn(nullptr, "you haven't told me what sort of head it is: press C to tell me", file);
        return 1;
    }
    // note: the name read is not offered, or two Returns would replace that
    // file with what the writer keeps of it
    char name[sizeof chosen], shown[sizeof file];
    OrderedName(chosen, wanted, name, sizeof name);
    int got = GetFileName(wn, name, shown, "file to write mesh to?", filterOBJ, 1);
    if (got <= 0) return got < 0 ? 1 : 0;
    std::strcpy(chosen, name);
    std::strcpy(file, shown);
    CheckOBJName(wn, file);

    SetTitle(wn, "writing .OBJ file");
    WaitCursor(wn, 1);
    WriteResult written = writeinorder(*OB, HP, PH, headtype, wanted, chosen);
    WaitCursor(wn, 0);
    // note: shown after the restore, so a paint under the box sees the mesh as loaded
    if (written == writeFailed) CantWrite(wn);
    RequestRepaint(wn);
    return 1;
}
