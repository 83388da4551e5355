// The shell's state.
#include "app/state.h"

#include <cstring>

#include "app/commands.h"

char mode = 0;
char camera = 'x';
char headtype = 0;
char wanted = 0;
char file[256];
char chosen[256];
char lastfolder[256];
unsigned char KEYS[256];

mesh* OB = nullptr;
int HP[HEADSIZE];
int* PH = nullptr;
int head = 0;
char model = 0;
PoserFile* PZ = nullptr;

int busy = 0;

void ResetState() {
    ReleaseMesh();
    mode = 0;
    camera = 'x';
    headtype = wanted = 0;
    file[0] = chosen[0] = lastfolder[0] = 0;
    std::memset(KEYS, 0, sizeof KEYS);
    head = 0;
    model = 0;
    busy = 0;
}
