// The shell's state.
#include "app/state.h"

char mode = 0;
char camera = 'x';
char headtype = 0;
char wanted = 0;
char file[256];
char chosen[256];
unsigned char KEYS[256];

mesh* OB = nullptr;
int HP[HEADSIZE];
int* PH = nullptr;
int head = 0;
char model = 0;

int busy = 0;
