// The output commands: write the mesh with its head in the order asked for,
// then put the mesh back exactly as it was; for a Poser file, the whole file
// with every head morph in that order.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/commands.h"
#include "app/farmalloc.h"
#include "app/filename.h"
#include "app/paint.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/head.h"
#include "head/reference.h"
#include "head/workflow.h"
#include "mesh/wholefile.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/package.h"
#include "morphs/write.h"
#include "platform/files/files.h"

using namespace plat;

// The box for a write that failed: the file's name and, on a line of its own,
// why (WriteError).
static void CantWrite(Window wn, const char* name = shell.file) {
    std::string text = name, why = writereason(WriteError);
    if (!why.empty()) text += "\n" + why;
    Warn(wn, text.c_str(), "I can't write this file");
}

// The file read that name is, by any name (a link to it, say): the file
// read, the files a package reads, their binary morph files, or a reference
// head's file; "" when it is none.
static std::string ReadFileNamed(const char* name) {
    std::vector<std::string> read = {shell.chosen};
    if (shell.PZ)
        for (const PackageFile& pf : shell.PZ->pkg.files) {
            read.push_back(pf.path);
            if (!pf.f.pmdfile.empty()) read.push_back(pf.f.pmdfile);
        }
    for (const std::string& r : referencefiles(shell.ref)) read.push_back(r);
    for (const std::string& r : read)
        if (SameFile(name, r.c_str())) return r;
    return "";
}

// Asks for the name to write to, offering the name read with the order
// asked for written in it: the name read itself is not offered, or two
// Returns would replace that file with what the writer keeps of it. On a
// confirmed name it becomes the current file; a name that leads to a file
// read is refused with a box, as -1. GetFileName's result.
static int AskOutputName(Window wn, const char* title, const char* filter) {
    char name[sizeof shell.chosen], shown[sizeof shell.file];
    OrderedName(shell.chosen, shell.wanted, name, sizeof name);
    int got = GetFileName(wn, name, shown, title, filter, 1);
    // note: the writer keeps only what it reads, so comments and unknown
    // statements would be gone, and a reference head with them
    if (std::string r = got > 0 ? ReadFileNamed(name) : ""; !r.empty()) {
        std::string t = "I won't write over an input file: " + r;
        Warn(nullptr, t.c_str(), shell.file);
        RequestRepaint(wn);
        return -1;
    }
    if (got > 0) {
        std::strcpy(shell.chosen, name);
        std::strcpy(shell.file, shown);
    }
    return got;
}

// After a Poser file is written it is the file shown: read again, its morphs
// told again, and those whose order the user gave now in the order written.
// Should it not read, the morphs shown stay those of the file read.
static void Written() {
    std::unique_ptr<PoserFile> P(new (std::nothrow) PoserFile);
    if (!P) return;
    bool ok = false;
    Failures said;
    try {
        ok = readpackage(P->pkg, shell.chosen, said) && (P->tell(shell.ref), P->morphs.size() == shell.PZ->morphs.size());
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    ShowFailures(said);
    if (!ok) return;
    P->shown = shell.PZ->shown;
    P->given = shell.PZ->given;
    for (size_t k = 0; k < P->morphs.size(); k++)
        if (P->given[k]) P->morphs[k].order = shell.wanted;
    shell.PZ = std::move(P);
    shell.headtype = shell.PZ->shownorder();
}

// What writing a Poser file did: "2 head morphs renumbered to Business
// order, 1 left as it was", or "already in Business order: written as read".
static void SayWritten(Window wn, const MorphCounts& c, const std::string& more) {
    const char* order = ordername(shell.wanted);
    int left = int(shell.PZ->morphs.size()) - c.renumbered;
    std::string t;
    if (c.renumbered == 0) {
        t = std::string("already in ") + order + " order: written as read";
    } else {
        t = std::to_string(c.renumbered) + (c.renumbered == 1 ? " head morph" : " head morphs") + " renumbered to " +
            order + " order";
        if (left > 0) t += ", " + std::to_string(left) + (left == 1 ? " left as it was" : " left as they were");
    }
    t += more;
    MsgBox(wn, t.c_str(), shell.file, boxOK);
}

// A package written as zembrako-cli convert-morphs writes it: the file read
// to the name chosen, every file it reads that carries head morphs beside
// it, all or none.
static int OutputPackage(Window wn, const std::vector<std::vector<const int16_t*>>& tables) {
    Package& p = shell.PZ->pkg;
    PackagePlan plan;
    std::string why = planpackage(p, shell.wanted, shell.chosen, plan);
    for (size_t i = 0; why.empty() && i < plan.out.size(); i++)
        for (const std::string* w : {&plan.out[i], &plan.pmdout[i]})
            for (const std::string& r : referencefiles(shell.ref))
                if (why.empty() && !w->empty() && SameFile(w->c_str(), r.c_str()))
                    why = *w + " would be written over " + r + ", which I read";
    if (!why.empty()) {
        why += ", so I won't write this file";
        Warn(nullptr, why.c_str(), shell.file);
        RequestRepaint(wn);
        return 1;
    }
    MorphCounts counts;
    Failures said;
    std::string failed;
    SetTitle(wn, "writing Poser file");
    WaitCursor(wn, 1);
    MorphsWritten written = writepackage(p, tables, plan, counts, said, failed);
    WaitCursor(wn, 0);
    ShowFailures(said);
    if (written == morphsFailed) CantWrite(wn, failed.c_str());
    if (written == morphsWritten) {
        std::vector<std::string> also;
        for (size_t i = 1; i < plan.out.size(); i++)
            if (!plan.out[i].empty()) also.push_back(plan.out[i]);
        std::string more = listnames(also);
        if (!more.empty())
            more = ". I wrote the files it reads that carry head morphs beside it, as " + more +
                   ", and named each where Poser finds it";
        Written();
        SayWritten(wn, counts, more);
    }
    RequestRepaint(wn);
    return 1;
}

// The Poser file with each head morph renumbered from its own order to
// wanted, as zembrako-cli convert-morphs writes it. A morph whose order is
// not known is not guessed.
static int OutputPoser(Window wn) {
    const PoserFile& P = *shell.PZ;
    for (size_t k = 0; k < P.morphs.size(); k++)
        if (P.morphs[k].order == Order::unsure) {
            std::string t = "I can't tell which order the head morph " + P.name(k) +
                            " was made in, so I can't write this file: show it with key M and tell me its "
                            "order with key C";
            Warn(nullptr, t.c_str(), shell.file);
            return 1;
        } else if (P.morphs[k].order == Order::mixed) {
            std::string t = "The head morph " + P.name(k) +
                            " was made from morphs of both heads: renumbering either way spoils part of it, so I "
                            "can't write this file: show it with key M and, to renumber it all the same, tell me its "
                            "order with key C";
            Warn(nullptr, t.c_str(), shell.file);
            return 1;
        }
    if (!P.pkg.unfound.empty()) {
        std::string t = unfoundtext(P.pkg, P.pkg.unfound[0]) + ", so I can't write this file";
        Warn(nullptr, t.c_str(), shell.file);
        return 1;
    }
    std::vector<std::vector<const int16_t*>> tables(P.pkg.files.size());
    try {
        for (size_t i = 0; i < tables.size(); i++) {
            std::vector<MorphOrder> mine;
            for (size_t k = 0; k < P.morphs.size(); k++)
                if (P.file[k] == int(i)) mine.push_back(P.morphs[k]);
            tables[i] = tablesto(P.pkg.files[i].f, mine, shell.wanted);
        }
    } catch (const std::bad_alloc&) {
        Warn(nullptr, NOMEMORY, "morphs");
        return 1;
    }
    for (size_t i = 0; i < tables.size(); i++)
        if (int32_t k = subdividedmorph(P.pkg.files[i].f, tables[i]); k >= 0) {
            std::string t = "The head morph " + morphname(P.pkg.files[i].f, k) +
                            " has subdivision deltas, which I can't renumber, so I can't write this file";
            Warn(nullptr, t.c_str(), shell.file);
            return 1;
        }
    if (int got = AskOutputName(wn, "file to write Poser file to?", filterPoser); got <= 0) return got < 0 ? 1 : 0;
    if (P.pkg.many()) return OutputPackage(wn, tables);
    const Morphs& f = P.pkg.files[0].f;
    // The binary morph file goes beside the output, under its name; never
    // over the file read or its own binary morph file.
    std::string pmdout, ref;
    bool pair = !f.pmdfile.empty() && !f.pmdonly;
    std::string over;
    PmdNamed how = pmdRuntime;
    if (pair) {
        how = pmdfor(f, shell.chosen, pmdout, ref);
        if (how == pmdUnfound) {
            std::string t = "Poser would not find its binary morph file " + pmdout + " by the name " + ref +
                            ", so I won't write this file";
            Warn(nullptr, t.c_str(), shell.file);
            RequestRepaint(wn);
            return 1;
        }
        if (pmdout == shell.chosen || !ReadFileNamed(pmdout.c_str()).empty()) over = pmdout;
    }
    if (!over.empty()) {
        std::string t = "its binary morph file would be written over " + over + ", so I won't write this file";
        Warn(nullptr, t.c_str(), shell.file);
        RequestRepaint(wn);
        return 1;
    }
    MorphCounts counts;
    Failures said;
    SetTitle(wn, "writing Poser file");
    WaitCursor(wn, 1);
    MorphsWritten written = writemorphs(shell.PZ->pkg.files[0].f, tables[0], shell.chosen, pmdout, ref, counts, said);
    WaitCursor(wn, 0);
    ShowFailures(said);
    // note: the file that failed is named; the other was not left either
    if (written == morphsPmdFailed) CantWrite(wn, pmdout.c_str());
    if (written == morphsFailed) CantWrite(wn, shell.file);
    if (written == morphsWritten) {
        Written();
        SayWritten(wn, counts,
                   !pair ? std::string()
                   : how == pmdFullPath
                       ? ". I wrote its binary morph file beside it, as " + pmdout +
                             ", and named it in the file by its full path, " + ref + ", as the file lies in no Runtime folder"
                       : ". I wrote its binary morph file beside it, as " + pmdout + ", and named it in the file as " + ref);
    }
    RequestRepaint(wn);
    return 1;
}

int OutputCmd(Window wn, int cmd) {
    shell.wanted = cmd == cmdOutputB ? Order::business : Order::nude;
    if (!shell.loaded) return 1;
    if (shell.PZ) return OutputPoser(wn);
    if (shell.headtype == Order::none) {
        Warn(nullptr, "you haven't told me what sort of head it is: press C to tell me", shell.file);
        return 1;
    }
    if (int got = AskOutputName(wn, "file to write mesh to?", filterOBJ); got <= 0) return got < 0 ? 1 : 0;
    CheckOBJName(wn, shell.file);

    SetTitle(wn, "writing .OBJ file");
    Failures said;
    WaitCursor(wn, 1);
    WriteResult written;
    {
        Shortfalls growth(said);
        written = writeinorder(*shell.loaded, shell.headtype, shell.wanted, shell.chosen,
                               shell.putback ? &shell.placed : nullptr);
    }
    WaitCursor(wn, 0);
    ShowFailures(said);
    // note: shown after the restore, so a paint under the box sees the mesh as loaded
    if (written == writeFailed) CantWrite(wn);
    RequestRepaint(wn);
    return 1;
}
