// The Windows program's entry point: the whole start-up is the program's own.
// A file dropped on zembrako.exe comes as its first argument.
#include <windows.h>

#include <cstdlib>

#include "app/zembrako.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return AppMain(__argc - 1, __argv + 1); }
