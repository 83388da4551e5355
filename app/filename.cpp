// File-name dialogs, the ".obj" check and lower-casing.
#include <cstring>
#include <string>

#include "app/filename.h"
#include "app/state.h"
#include "mesh/names.h"
#include "platform/files/files.h"

// Poser's kinds that carry head morphs: characters, poses, scenes and faces,
// each plain and compressed; and binary morph files.
#define POSERTEXT "*.CR2;*.CRZ;*.PZ2;*.P2Z;*.PZ3;*.PZZ;*.FC2;*.FCZ"
#define POSERWORDS ".cr2 .crz .pz2 .p2z .pz3 .pzz .fc2 .fcz"

const char filterOBJ[] = "OBJ files (.obj .obz)\0*.OBJ;*.OBZ\0";
const char filterRead[] = "OBJ and Poser files\0*.OBJ;*.OBZ;" POSERTEXT ";*.PMD\0"
                          "OBJ files (.obj .obz)\0*.OBJ;*.OBZ\0"
                          "Poser files (" POSERWORDS " .pmd)\0" POSERTEXT ";*.PMD\0";
const char filterPoser[] = "Poser files (" POSERWORDS ")\0" POSERTEXT "\0";

// The chosen file's bare name; nothing reads it.
static char tit[PATHCAP];

void FolderOf(const char* name, char* folder, int cap) {
    size_t n = plat::BareNameAt(name);
    if (cap <= 0) return;
    if (n + 1 > size_t(cap)) n = 0;
    std::memcpy(folder, name, n);
    folder[n] = 0;
}

void UseFolder(const char* name) { FolderOf(name, shell.lastfolder, sizeof shell.lastfolder); }

int GetFileName(plat::Window wn, char* name, char* shown, const char* t, const char* f, int write) {
    char start[PATHCAP];
    if (name[0])
        FolderOf(name, start, sizeof start);
    else
        std::strcpy(start, shell.lastfolder);
    int ok = plat::FileDialog(wn, t, f, start, name, PATHCAP, tit, sizeof tit, write);
    name[PATHCAP - 1] = 0;
    if (ok > 0) UseFolder(name);
    std::strcpy(shown, name);
    ShownName(shown);
    ShownName(tit);
    if (ok < 0) {
        // note: the name is not kept, and the command goes no further, but
        // the user must not take this for a cancel (or a save)
        plat::Warn(wn, tit, "this file name is too long for me");
        return -1;
    }
    return ok ? 1 : 0;
}

void OrderedName(const char* name, Order order, char* out, int cap) {
    std::string made = orderedname(name, order);
    if (made.size() + 1 > size_t(cap)) made = name;
    if (made.size() + 1 > size_t(cap)) made.clear();
    std::memcpy(out, made.c_str(), made.size() + 1);
}

bool IsOBJName(const char* name) {
    size_t n = std::strlen(name);
    bool pass = false;
    for (const char* e : {".OBJ", ".OBZ"}) {
        bool same = n >= 4;
        for (size_t i = 0; same && i < 4; i++) {
            char c = name[n - 4 + i];
            if (c >= 'a' && c <= 'z') c -= 32;
            same = c == e[i];
        }
        pass = pass || same;
    }
    return pass;
}

void CheckOBJName(plat::Window wn, const char* name) {
    if (!IsOBJName(name)) plat::Warn(wn, name, "this is not an .OBJ file");
}

void LC(char* s) {
    for (; *s; s++) *s = lowerchar(*s);
}

void ShownName(char* s) {
    if (plat::CaseBlindNames) LC(s);
}
