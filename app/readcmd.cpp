// The read command: read an OBJ file, find the head, map it, classify it;
// and opening a file named from outside the same way.
#include <cstring>

#include "app/commands.h"
#include "app/shell.h"
#include "app/state.h"
#include "head/workflow.h"

using namespace plat;

void ReleaseMesh() {
    if (OB) {
        OB->delarrays();
        Farfree(OB);
        OB = nullptr;
    }
    Farfree(PH);
    PH = nullptr;
}

// The failure path: nothing of the new mesh stays, the name is forgotten.
static void fail(Window wn, mesh* M, int* ph) {
    if (M) {
        M->delarrays();
        Farfree(M);
    }
    Farfree(ph);
    file[0] = 0;
    chosen[0] = 0;
    RequestRepaint(wn);
}

static const char* const verdict[3] = {
    "This model seems to have a Poser Business Man's head",
    "This model seems to have a Poser Nude Man's head",
    "This model's head seems to me neither Poser Business Man's nor Poser Nude Man's, although it "
    "may have been derived from either",
};

// The read command once a name is in chosen (and, lower-cased, in file).
static void ReadChosen(Window wn) {
    CheckOBJName(wn, file);
    SetTitle(wn, "reading .OBJ file");
    ReleaseMesh();
    // note: set before reading, and the new mesh becomes current only once
    // its maps are built, so a paint while a box is up shows the background
    headtype = 0;
    mode = 'v';

    mesh* M = static_cast<mesh*>(Farmalloc(sizeof(mesh)));
    if (!M) return fail(wn, nullptr, nullptr);
    M->initialize(0);
    int read = M->readOBJ(chosen, 0);

    int* ph = nullptr;
    if (M->np > 0) {
        ph = static_cast<int*>(Farmalloc(size_t(M->np) * sizeof(int)));
        if (!ph) return fail(wn, M, nullptr);
        for (int k = 0; k < M->np; k++) ph[k] = -1;
    }
    int g;
    HeadResult r = findheadgroup(*M, read, g);
    if (r == badMesh) {
        MsgBox(wn, file, headmessage(r), boxOK | boxExclamation);
        return fail(wn, M, ph);
    }
    if (r == noHeadGroup && M->np == HEADSIZE &&
        MsgBox(nullptr,
               "This object hasn't got a group named `head', but it has 3502 vertexes. Is it a Poser "
               "Man head morph target?",
               file, boxYesNo) == idYes)
        r = headFound;
    if (r == headFound) {
        int marked;
        r = maphead(*M, g, HP, ph, marked);
    }
    if (r != headFound) {
        MsgBox(nullptr, headmessage(r), "", boxOK | boxExclamation);
        return fail(wn, M, ph);
    }

    if (M->np > HEADSIZE) {
        model = 1;
        MsgBox(wn, "This object has other parts as well as a head :: I assume that it is a model", file, boxOK);
    } else {
        model = MsgBox(wn, "This object is only a head :: is it a model (Y) or a head morph target (N)?", file,
                       boxYesNo) == idYes;
    }

    OB = M;
    PH = ph;
    head = g;

    char T[10 + sizeof file];
    std::strcpy(T, "zembrako: ");
    std::strcat(T, file);
    SetTitle(wn, T);

    if (model) {
        headtype = classify(*OB, HP);
        if (!headtype) headtype = AdoptReference(wn);
        int v = headtype == 'b' ? 0 : headtype == 'n' ? 1 : 2;
        MsgBox(nullptr, verdict[v], file, v == 2 ? boxOK | boxExclamation : boxOK);
        if (v == 2) StandinNotice();
    }
    RequestRepaint(wn);
}

void ReadCmd(Window wn) {
    if (!GetFileName(wn, chosen, file, "file to read mesh from?", filterOBJ, 0)) return;
    ReadChosen(wn);
}

void OpenCmd(Window wn, const char* name) {
    if (!name) return;
    if (std::strlen(name) >= sizeof chosen) {
        // note: the current mesh stays, as after a cancelled dialog
        MsgBox(wn, name, "this file name is too long for me", boxOK | boxExclamation);
        return;
    }
    std::strcpy(chosen, name);
    std::strcpy(file, name);
    LC(file);
    UseFolder(chosen);
    ReadChosen(wn);
}
