// File-name dialogs, the ".obj" check and lower-casing.
#include <cstring>

#include "app/shell.h"
#include "app/state.h"

const char filterOBJ[] = "OBJ files\0*.OBJ\0";
const char filterRead[] = "OBJ files\0*.OBJ\0Poser files\0*.CR2;*.PZ2;*.CRZ;*.PZZ\0";
const char filterPoser[] = "Poser files\0*.CR2;*.PZ2;*.CRZ;*.PZZ\0";

// The chosen file's bare name; nothing reads it.
static char tit[256];

void FolderOf(const char* name, char* folder, int cap) {
    const char* cut = nullptr;
    for (const char* c = name; *c; c++)
#ifdef _WIN32
        if (*c == '/' || *c == '\\' || (*c == ':' && c == name + 1)) cut = c + 1;
#else
        if (*c == '/') cut = c + 1;
#endif
    size_t n = cut ? size_t(cut - name) : 0;
    if (cap <= 0) return;
    if (n + 1 > size_t(cap)) n = 0;
    std::memcpy(folder, name, n);
    folder[n] = 0;
}

void UseFolder(const char* name) { FolderOf(name, lastfolder, sizeof lastfolder); }

int GetFileName(plat::Window wn, char* name, char* shown, const char* t, const char* f, int write) {
    char start[256];
    if (name[0])
        FolderOf(name, start, sizeof start);
    else
        std::strcpy(start, lastfolder);
    int ok = plat::FileDialog(wn, t, f, start, name, 128, tit, sizeof tit, write);
    name[255] = 0;
    if (ok) UseFolder(name);
    std::strcpy(shown, name);
    LC(shown);
    LC(tit);
    return ok ? 1 : 0;
}

void CheckOBJName(plat::Window wn, const char* name) {
    size_t n = std::strlen(name);
    bool pass = n >= 4;
    for (size_t i = 0; pass && i < 4; i++) {
        char c = name[n - 4 + i];
        if (c >= 'a' && c <= 'z') c -= 32;
        pass = c == ".OBJ"[i];
    }
    if (!pass) plat::MsgBox(wn, name, "this is not an .OBJ file", plat::boxOK | plat::boxExclamation);
}

void LC(char* s) {
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s += 32;
}
