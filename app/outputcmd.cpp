// The output commands: write the mesh with its head in the order asked for,
// checked as it reads back, or for a Poser file the whole file with every
// head morph in that order; the file written is then the one shown.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/commands.h"
#include "app/filename.h"
#include "app/paint.h"
#include "app/showfailures.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/head.h"
#include "head/output.h"
#include "head/reference.h"
#include "head/workflow.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/output.h"
#include "morphs/package.h"
#include "morphs/write.h"
#include "platform/files/files.h"

using namespace plat;

// The box for a write that failed: the file's name as shown and, on a line
// of its own, why.
static void CantWrite(Window wn, const std::string& name, const std::string& why) {
    std::string text = why.empty() ? name : name + "\n" + why;
    Warn(wn, text.c_str(), CANTWRITE);
}

// The boxes for what stopped a write: each failure in said, the last, when
// it is the file's, as CantWrite's box for shown.
static void ShowNotWritten(Window wn, Failures said, const std::string& shown) {
    if (said.empty() || said.back().why != CANTWRITE) return ShowFailures(said);
    Failure last = said.back();
    said.pop_back();
    ShowFailures(said);
    CantWrite(wn, shown, last.sys);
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

// The name to write to, as chosen (name) and as shown (shown); it becomes
// the current file only once it is written.
struct OutputName {
    char name[sizeof shell.chosen], shown[sizeof shell.file];
    char folder[sizeof shell.lastfolder];  // the dialogs' folder before it was asked for
};

// A write that failed: the title and the dialogs' folder are as they were.
static void NotWritten(Window wn, const OutputName& to) {
    std::strcpy(shell.lastfolder, to.folder);
    RequestRepaint(wn);
}

// The file written is the current file.
static void NowCurrent(const OutputName& to) {
    std::strcpy(shell.chosen, to.name);
    std::strcpy(shell.file, to.shown);
}

// Asks for the name to write to, offering the name read with the order
// asked for written in it: the name read itself is not offered, or two
// Returns would replace that file with what the writer keeps of it. A name
// that leads to a file read is refused with a box, as -1. GetFileName's
// result.
static int AskOutputName(Window wn, const char* title, const char* filter, OutputName& to) {
    char* name = to.name;
    std::strcpy(to.folder, shell.lastfolder);
    OrderedName(shell.chosen, shell.wanted, name, sizeof to.name);
    int got = GetFileName(wn, name, to.shown, title, filter, 1);
    // note: the writer keeps only what it reads, so comments and unknown
    // statements would be gone, and a reference head with them
    if (std::string r = got > 0 ? ReadFileNamed(name) : ""; !r.empty()) {
        std::string t = "I won't write over an input file: " + r;
        Warn(nullptr, t.c_str(), shell.file);
        NotWritten(wn, to);
        return -1;
    }
    return got;
}

// After a Poser file is written it is the file shown: read again, its morphs
// told again, and those whose order the user gave now in the order written.
// Should it not read, the morphs shown stay those of the file read.
static void Written(const char* name) {
    std::unique_ptr<PoserFile> P(new (std::nothrow) PoserFile);
    if (!P) return;
    Failures said;
    bool ok = readpackage(P->pkg, name, said) && P->tell(shell.ref, said) && P->morphs.size() == shell.PZ->morphs.size();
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
static void SayWritten(Window wn, const MorphCounts& c, int morphs, const std::string& more) {
    const char* order = ordername(shell.wanted);
    int left = morphs - c.renumbered;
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

// Why the Poser file can't be written, in a box; nothing for poserGoes.
// Returns whether it goes.
static bool PoserGoes(const PoserPlan& plan, const PoserWritten* W, const OutputName* to) {
    const PoserFile& P = *shell.PZ;
    std::string t;
    switch (W ? W->stop : plan.stop) {
    case poserGoes: return true;
    case poserUnfound: t = unfoundtext(P.pkg, P.pkg.unfound[0]) + ", so I can't write this file"; break;
    case poserMixed:
        t = "The head morph " + P.name(plan.which[0]) +
            " was made from morphs of both heads: renumbering either way spoils part of it, so I can't write this "
            "file: show it with key M and, to renumber it all the same, tell me its order with key C";
        break;
    case poserUnsure:
        t = "I can't tell which order the head morph " + P.name(plan.which[0]) +
            " was made in, so I can't write this file: show it with key M and tell me its order with key C";
        break;
    case poserSubdivided:
        t = "The head morph " + morphname(P.pkg.files[size_t(plan.file)].f, plan.morph) +
            " has subdivision deltas, which I can't renumber, so I can't write this file";
        break;
    case poserNoMemory:
    case poserNotMade: return false;  // note: said says so
    case poserRefused: t = W->refusal + ", so I won't write this file"; break;
    case poserPmdUnfound:
        t = "Poser would not find its binary morph file " + W->pmdout + " by the name " + W->ref +
            ", so I won't write this file";
        break;
    case poserOverRead:
        if (W->pmdover) t = "its binary morph file would be written over " + W->over + ", so I won't write this file";
        else if (W->over == to->name) t = "I won't write over an input file: " + W->read;
        else t = W->over + " would be written over " + W->read + ", which I read, so I won't write this file";
        break;
    case poserFailed: return false;
    }
    Warn(nullptr, t.c_str(), shell.file);
    return false;
}

// What else a Poser file's write put beside it, for SayWritten.
static std::string WrittenBeside(const Package& p, const PoserWritten& W) {
    if (p.many()) {
        std::vector<std::string> also;
        for (size_t i = 1; i < W.plan.out.size(); i++)
            if (!W.plan.out[i].empty()) also.push_back(W.plan.out[i]);
        std::string more = listnames(also);
        return more.empty() ? more
                            : ". I wrote the files it reads that carry head morphs beside it, as " + more +
                                  ", and named each where Poser finds it";
    }
    if (W.pmdout.empty()) return "";
    if (W.how == pmdFullPath)
        return ". I wrote its binary morph file beside it, as " + W.pmdout +
               ", and named it in the file by its full path, " + W.ref + ", as the file lies in no Runtime folder";
    return ". I wrote its binary morph file beside it, as " + W.pmdout + ", and named it in the file as " + W.ref;
}

// The Poser file with each head morph renumbered from its own order to
// wanted, as zembrako-cli convert-morphs writes it. A morph whose order is
// not known is not guessed.
static int OutputPoser(Window wn) {
    PoserFile& P = *shell.PZ;
    std::vector<PackageMorph> morphs;
    for (size_t k = 0; k < P.morphs.size(); k++) morphs.push_back({P.file[k], P.morphs[k]});
    Failures said;
    PoserPlan plan = planposer(P.pkg, morphs, shell.wanted, said);
    ShowFailures(said);
    if (!PoserGoes(plan, nullptr, nullptr)) return 1;
    OutputName to;
    if (int got = AskOutputName(wn, "file to write Poser file to?", filterPoser, to); got <= 0) return got < 0 ? 1 : 0;
    said.clear();
    SetTitle(wn, "writing Poser file");
    WaitCursor(wn, 1);
    PoserWritten W = writeposer(shell.ref, P.pkg, plan, shell.wanted, to.name, {shell.chosen}, said);
    WaitCursor(wn, 0);
    // note: the file that failed is named; the others were not left either
    if (W.stop == poserFailed) ShowNotWritten(wn, said, W.failed == to.name ? std::string(to.shown) : W.failed);
    else ShowFailures(said);
    if (!PoserGoes(plan, &W, &to)) {
        NotWritten(wn, to);
        return 1;
    }
    NowCurrent(to);
    int told = int(P.morphs.size());
    std::string beside = WrittenBeside(P.pkg, W);
    Written(to.name);  // note: P is gone now
    // note: asked first, so that the file written is shown under its box
    RequestRepaint(wn);
    SayWritten(wn, W.counts, told, beside);
    return 1;
}

// The box for an output whose check failed, and so was not kept.
static void NotKept(Window wn, const OutputResult& r, const std::string& shown) {
    std::string why;
    if (r.stop == outputNotReadBack)
        why = std::string("the converted mesh does not read back (") + headmessage(r.readback) + ")";
    else if (r.stop == outputOtherOrder)
        why = std::string("the converted head reads back as ") + orderword(r.told) + ", not " + orderword(shell.wanted);
    else
        why = "the head put back still lies out of place";
    CantWrite(wn, shown, why);
}

// The mesh with its head in the order asked for, read back and checked
// before it is kept, as zembrako-cli convert writes it; then the file
// written is the one shown.
static int OutputOBJ(Window wn) {
    if (shell.headtype == Order::none) {
        Warn(nullptr, "you haven't told me what sort of head it is: press C to tell me", shell.file);
        return 1;
    }
    OutputName to;
    if (int got = AskOutputName(wn, "file to write mesh to?", filterOBJ, to); got <= 0) return got < 0 ? 1 : 0;
    if (!IsOBJName(to.shown) &&
        MsgBox(wn, "this name doesn't end in .obj or .obz: write an OBJ file under it all the same?", to.shown,
               boxYesNo) != idYes) {
        NotWritten(wn, to);
        return 1;
    }
    LoadedPtr R = LoadHead();
    if (!R) {
        NotWritten(wn, to);
        return 1;
    }
    LoadedHead& L = *shell.loaded;
    const Placement* back = shell.putback ? &shell.placed : nullptr;
    HeadOutput plan{.have = shell.headtype,
                    .want = shell.wanted,
                    .back = back,
                    .check = checksorder(L, shell.headtype),
                    .wholeobject = L.head == -1,
                    .input = shell.chosen};
    SetTitle(wn, "writing .OBJ file");
    Failures said;
    WaitCursor(wn, 1);
    OutputResult r = writehead(shell.ref, L, plan, to.name, *R, said);
    WaitCursor(wn, 0);
    // note: shown after the restore, so a paint under the box sees the mesh as loaded
    if (r.stop != outputWritten) {
        if (r.stop == outputNotWritten) ShowNotWritten(wn, said, to.shown);
        else ShowFailures(R->said), NotKept(wn, r, to.shown);
        NotWritten(wn, to);
        return 1;
    }
    // note: an order the user gave stays theirs in the file written, unless
    // the read back tells it as well
    bool given = shell.verdict != shell.headtype;
    HoldLoaded(std::move(R));
    shell.headtype = shell.wanted;
    shell.verdict = given ? r.told : shell.wanted;
    if (back) shell.placed = Placement(), shell.putback = 0;
    NowCurrent(to);
    // note: asked first, so that the file written is shown under a box
    RequestRepaint(wn);
    if (r.materialcopied) {
        std::string t = "I copied its material library beside it, as " + r.material;
        MsgBox(wn, t.c_str(), shell.file, boxOK);
    } else if (!r.material.empty()) {
        const Failure& f = said.back();
        std::string t = "I can't copy its material library to " + r.material + ": " +
                        (f.memory() ? std::string(NOMEMORY) : f.sys.empty() ? f.why : f.sys) +
                        "; the file is written without it";
        Warn(wn, t.c_str(), shell.file);
    }
    return 1;
}

int OutputCmd(Window wn, int cmd) {
    shell.wanted = cmd == cmdOutputB ? Order::business : Order::nude;
    if (!shell.loaded) {
        Warn(wn, "there is nothing to write: read a file first", "nothing to write");
        return 1;
    }
    if (shell.PZ) return OutputPoser(wn);
    return OutputOBJ(wn);
}
