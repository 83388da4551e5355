// The read command: read an OBJ file, find the head, map it, classify it;
// and opening a file named from outside the same way.
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/filename.h"
#include "app/paint.h"
#include "app/showfailures.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/faces.h"
#include "head/reference.h"
#include "head/workflow.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/package.h"
#include "platform/files/files.h"

using namespace plat;

// Drops the current mesh once the new one is read whole, just before it
// becomes current.
static void StartOver() {
    ReleaseMesh();
    shell.headtype = shell.verdict = Order::none;
    shell.byfaces = false;
    shell.mode = ViewMode::own;
    shell.reading = false;
}

// The title once a file is loaded: "zembrako: " and its name.
static void FileTitle(Window wn) {
    char T[10 + sizeof shell.file];
    std::strcpy(T, "zembrako: ");
    std::strcat(T, shell.file);
    SetTitle(wn, T);
}

static const char* const verdict[3] = {
    "This model seems to have a Poser Business Man's head",
    "This model seems to have a Poser Nude Man's head",
    "This model's head seems to me neither Poser Business Man's nor Poser Nude Man's, although it "
    "may have been derived from either",
};

// The verdicts told by the faces: for a morph target, and for a model whose
// positions are neither order's.
static const char* const byfaces[2][2] = {
    {"This morph target seems to have been made on a Poser Business Man's head",
     "This morph target seems to have been made on a Poser Nude Man's head"},
    {"This model's head is changed, so its positions are neither Poser Business Man's nor Poser Nude Man's, "
     "but its faces fit the Business Man's vertex order",
     "This model's head is changed, so its positions are neither Poser Business Man's nor Poser Nude Man's, "
     "but its faces fit the Nude Man's vertex order"},
};

// After reading a Poser file with morphs whose order can't be told: why, and
// what to do. The stand-in is blamed only when it is the likely cause.
static void UnsureNotice(const PoserFile& P) {
    std::vector<std::string> unsure, mixed;
    for (size_t k = 0; k < P.morphs.size(); k++) {
        if (P.morphs[k].order == Order::unsure) unsure.push_back(P.name(k));
        if (P.morphs[k].order == Order::mixed) mixed.push_back(P.name(k));
    }
    if (!mixed.empty()) {
        std::string names;
        for (size_t i = 0; i < mixed.size() && i < 5; i++) names += (i ? ", " : "") + mixed[i];
        if (mixed.size() > 5) names += ", ...";
        std::string t = std::string(mixed.size() == 1 ? "The head morph " : "The head morphs ") + names +
                        (mixed.size() == 1 ? " was" : " were") +
                        " made from morphs of both heads: renumbering either way spoils part of " +
                        (mixed.size() == 1 ? "it" : "each") +
                        ". Show it with key M and, to renumber it all the same, tell me its order with key C before "
                        "you write the file.";
        MsgBox(nullptr, t.c_str(), shell.file, boxOK);
    }
    if (unsure.empty()) return;
    if (standinblamed(shell.ref, P.morphs)) {
        MsgBox(nullptr,
               "My reference head is a stand-in, not the Poser head, so I can't tell the order of a real Poser "
               "morph. Read your own Poser 4 Business Man's or Nude Man's head once (exported from Poser as an "
               "OBJ file), answer Yes, and I will know the real morphs from then on.",
               shell.file, boxOK);
        return;
    }
    std::string t;
    if (unsure.size() == 1) {
        t = "I can't tell which order the head morph " + unsure[0] +
            " was made in: its deltas are too rough, too small or too sparse to tell. Show it with key M and tell me "
            "its order with key C before you write the file.";
    } else {
        std::string names;
        for (size_t i = 0; i < unsure.size() && i < 5; i++) names += (i ? ", " : "") + unsure[i];
        if (unsure.size() > 5) names += ", ...";
        t = "I can't tell which order " + std::to_string(unsure.size()) + " of these head morphs were made in (" +
            names +
            "): their deltas are too rough, too small or too sparse to tell. Key L lists them, to show each and tell "
            "me its order with key C, or to tell me the order of all of them at once, before you write the file.";
    }
    MsgBox(nullptr, t.c_str(), shell.file, boxOK);
}

// The paths of a package that led to no file: its morphs are shown all the
// same, but it is not written until they are found.
static void UnfoundNotice(const Package& p) {
    if (p.unfound.empty()) return;
    std::string t;
    for (const Unfound& u : p.unfound) t += (t.empty() ? "" : "\n") + unfoundtext(p, u);
    Warn(nullptr, t.c_str(), shell.file);
}

// What was open before a read, so that a file that can't be read leaves it
// as it was: the names and the title (the mesh and its verdicts are dropped
// only once the new file is whole).
struct Before {
    char chosen[sizeof shell.chosen], file[sizeof shell.file], title[titlecap];
};

// A read that failed: the file that was open stays open, with its names
// and its title.
static void KeepOpen(Window wn, const Before& before) {
    std::strcpy(shell.chosen, before.chosen);
    std::strcpy(shell.file, before.file);
    SetTitle(wn, before.title);
    RequestRepaint(wn);
}

// The read command for a Poser file: its head morphs told by their deltas,
// the first drawn on the reference head. A file without a head morph is a
// failed read, and leaves the file that was open.
static void ReadPoser(Window wn, const Before& before) {
    SetTitle(wn, "reading Poser file");
    std::unique_ptr<PoserFile> P(new (std::nothrow) PoserFile);
    LoadedPtr L = LoadHead();
    bool ok = P && L;
    // note: LoadHead has said so for L
    if (!P) Warn(nullptr, NOMEMORY, "morphs");
    Failures said;
    WaitCursor(wn, 1);
    ok = ok && readpackage(P->pkg, shell.chosen, said);
    WaitCursor(wn, 0);
    ShowFailures(said, shell.file);
    said.clear();
    ok = ok && P->tell(shell.ref, said);
    ShowFailures(said);
    said.clear();
    if (ok && P->morphs.empty()) {
        Warn(wn, noheadmorph(P->pkg).c_str(), shell.file);
        ok = false;
    }
    ok = ok && loadreference(shell.ref, *L, said);
    ShowFailures(said);
    if (!ok) return KeepOpen(wn, before);
    StartOver();
    HoldLoaded(std::move(L));
    shell.model = 0;
    shell.PZ = std::move(P);
    shell.headtype = shell.PZ->shownorder();

    FileTitle(wn);
    UnfoundNotice(shell.PZ->pkg);
    AdoptFigureHead(wn);
    UnsureNotice(*shell.PZ);
    RequestRepaint(wn);
}

// Whether name is there but is not a regular file: a pipe or a device would
// block the window for good, or hand the reader bytes that never end.
static bool notafile(const char* name) {
    std::error_code ec;
    std::filesystem::file_status st = std::filesystem::status(plat::PathOf(name), ec);
    return std::filesystem::exists(st) && !std::filesystem::is_regular_file(st);
}

// The questions of a read, and what a box's Escape gives.
static const char* const morphQ =
    "This object hasn't got a group named `head', but it has 3502 vertexes. Is it a Poser Man head morph target?";
static const char* const modelQ = "This object is only a head :: is it a model (Y) or a head morph target (N)?";

// What the user said of a file whose head is the whole object.
enum Said { saidNothing, saidMorph, saidCancel };

// Step 1, open and read: the file read whole with its head found and
// mapped, asking whether a 3502-point object without a head group is a head
// morph target. Null, with the boxes shown, when it gives no head or the
// user cancels (then said is saidCancel and no box is shown).
static LoadedPtr OpenAndRead(Window wn, Said& said) {
    said = saidNothing;
    LoadedPtr L = LoadHead();
    if (!L) return L;
    WaitCursor(wn, 1);
    // note: what the reader found wrong is shown before the question
    HeadResult r = loadhead(shell.ref, *L, shell.chosen, [wn, &said](LoadedHead& H) {
        WaitCursor(wn, 0);
        ShowFailures(H.said);
        H.said.clear();
        int a = MsgBox(nullptr, morphQ, shell.file, boxYesNoCancel);
        said = a == idYes ? saidMorph : a == idCancel ? saidCancel : saidNothing;
        return a == idYes;
    });
    WaitCursor(wn, 0);
    ShowFailures(L->said);
    if (said == saidCancel) return nullptr;
    if (r == badMesh) Warn(wn, shell.file, headmessage(r));
    else if (r != headFound && r != noMapMemory) Warn(nullptr, headmessage(r), shell.file);
    return r == headFound ? std::move(L) : nullptr;
}

// Step 2, ask: whether the head is a model (1) or a head morph target (0),
// -1 when the user cancels. A morph target the user has named is not asked
// about again.
static int AskModel(Window wn, const LoadedHead& L, Said said) {
    if (said == saidMorph) return 0;
    if (L.m.np > HEADSIZE) {
        MsgBox(wn, "This object has other parts as well as a head :: I assume that it is a model", shell.file, boxOK);
        return 1;
    }
    int a = MsgBox(wn, modelQ, shell.file, boxYesNoCancel);
    return a == idCancel ? -1 : a == idYes ? 1 : 0;
}

// Step 3, adopt: the file read is the file open, its head in the state.
static void Adopt(Window wn, LoadedPtr L, int model) {
    StartOver();
    shell.model = char(model);
    HoldLoaded(std::move(L));
    FileTitle(wn);
    // note: asked now, the new head is drawn whole while its verdict's boxes
    // are up, not only where a box uncovers it
    RequestRepaint(wn);
}

// Step 4, classify: the head's order from what the loaded head tells, each
// verdict said in its box.
static void Classify(Window wn, const LoadedHead& L) {
    // note: the faces tell the order wherever the positions can't: a morph
    // target, or a model's head that has been changed
    Order faces = L.byfaces, type = L.type;
    // note: the file's own verdict, which key C asks again before going
    // against, is set with the order so that no box's paint titles it as
    // the user's
    auto told = [](Order o, bool fromfaces) {
        shell.headtype = shell.verdict = o;
        shell.byfaces = fromfaces;
    };
    std::string seams = L.welded ? " " + std::to_string(L.welded) +
                                       " of its vertexes were split at seams, and I have welded them." : "";
    if (L.match.matched) {
        // note: in Business order in memory now, whatever its positions say
        told(Order::business, false);
        std::string t = std::string(shell.model ? "This model's head" : "This morph target") +
                        " is numbered some other way: " + std::to_string(L.match.bypos) + " of its " +
                        std::to_string(HEADSIZE) +
                        " vertexes lie where the reference head's do, and the rest follow from its faces. I have put "
                        "it in Business order and will write it in the order you ask for." + seams;
        MsgBox(nullptr, t.c_str(), shell.file, boxOK);
    } else if (L.welded) {
        MsgBox(nullptr, seams.substr(1).c_str(), shell.file, boxOK);
    }
    if (L.match.matched) {
    } else if (L.disagree) {
        std::string t = std::string("This head's faces are in ") + ordername(L.facessay) +
                        " numbering, but its positions are the " + ordername(L.positionssay) +
                        " order's: Poser takes a head by its positions, so I can't tell which order it has. If you "
                        "know, tell me with key C.";
        MsgBox(nullptr, t.c_str(), shell.file, boxOK | boxExclamation);
    } else if (shell.model) {
        told(type, false);
        if (shell.headtype == Order::none) told(AdoptReference(wn), false);
        if (shell.headtype == Order::none && isorder(faces)) {
            told(faces, true);
            MsgBox(nullptr, byfaces[1][faces == Order::nude], shell.file, boxOK);
        } else {
            int v = shell.headtype == Order::business ? 0 : shell.headtype == Order::nude ? 1 : 2;
            MsgBox(nullptr, verdict[v], shell.file, v == 2 ? boxOK | boxExclamation : boxOK);
            if (v == 2) StandinNotice();
        }
    } else if (isorder(faces)) {
        told(faces, true);
        MsgBox(nullptr, byfaces[0][faces == Order::nude], shell.file, boxOK);
    }
}

// The read command once a name is in chosen (and, as shown, in file):
// open and read it, ask what it is, adopt it and classify its head. A
// read that fails or is cancelled leaves what was open (before).
static void ReadFile(Window wn, const Before& before) {
    if (notafile(shell.chosen)) {
        Warn(wn, shell.file, "this is not a file I can read");
        return KeepOpen(wn, before);
    }
    if (isposerfile(shell.chosen)) return ReadPoser(wn, before);
    CheckOBJName(wn, shell.file);
    SetTitle(wn, "reading .OBJ file");

    // note: the file open stays open until the new one is read whole, so
    // that a read that fails (a file cut short meanwhile, say) loses nothing
    Said said;
    LoadedPtr L = OpenAndRead(wn, said);
    if (!L) return KeepOpen(wn, before);
    int model = AskModel(wn, *L, said);
    if (model < 0) return KeepOpen(wn, before);
    Adopt(wn, std::move(L), model);
    Classify(wn, *shell.loaded);
    TellPlacement();
}

// note: the menu and the help speak of the kind of file loaded, or of OBJ
// files when none is
static void ReadChosen(Window wn, const Before& before) {
    shell.reading = true;
    ReadFile(wn, before);
    shell.reading = false;
    ShowFileKind(wn);
}

// What is open, for a read that fails.
static void KeepBefore(Window wn, Before& before) {
    std::strcpy(before.chosen, shell.chosen);
    std::strcpy(before.file, shell.file);
    GetWindowTitle(wn, before.title, sizeof before.title);
}

void ReadCmd(Window wn) {
    Before before;
    KeepBefore(wn, before);
    if (GetFileName(wn, shell.chosen, shell.file, "file to read mesh from?", filterRead, 0) <= 0) return;
    ReadChosen(wn, before);
}

void OpenCmd(Window wn, const char* name) {
    if (!name) return;
    if (std::strlen(name) >= sizeof shell.chosen) {
        // note: the current mesh stays, as after a cancelled dialog
        Warn(wn, name, "this file name is too long for me");
        return;
    }
    Before before;
    KeepBefore(wn, before);
    std::strcpy(shell.chosen, name);
    std::strcpy(shell.file, name);
    ShownName(shell.file);
    UseFolder(shell.chosen);
    ReadChosen(wn, before);
}

void NextMorph(Window wn) {
    if (!shell.PZ) return;
    shell.PZ->shown = (shell.PZ->shown + 1) % int(shell.PZ->morphs.size());
    shell.headtype = shell.PZ->shownorder();
    RequestRepaint(wn);
}
