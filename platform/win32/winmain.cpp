// The Windows program's entry point: the whole start-up is the program's own.
#include <windows.h>

#include "app/zembrako.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AppMain(); }
