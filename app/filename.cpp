// File-name dialogs, the ".obj" check and lower-casing.
#include <cstring>

#include "app/shell.h"

const char filterOBJ[] = "OBJ files\0*.OBJ\0";

// The chosen file's bare name; nothing reads it.
static char tit[256];

int GetFileName(plat::Window wn, char* name, char* shown, const char* t, const char* f, int write) {
    int ok = plat::FileDialog(wn, t, f, name, 128, tit, sizeof tit, write);
    name[255] = 0;
    std::strcpy(shown, name);
    LC(shown);
    LC(tit);
    return ok ? 1 : 0;
}

void CheckOBJName(plat::Window wn, const char* file) {
    size_t n = std::strlen(file);
    bool pass = n >= 4;
    for (size_t i = 0; pass && i < 4; i++) {
        char c = file[n - 4 + i];
        if (c >= 'a' && c <= 'z') c -= 32;
        pass = c == ".OBJ"[i];
    }
    if (!pass) plat::MsgBox(wn, file, "this is not an .OBJ file", plat::boxOK | plat::boxExclamation);
}

void LC(char* s) {
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s += 32;
}
