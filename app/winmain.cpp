// The Windows program's entry point: the whole start-up is the program's own.
// A file dropped on zembrako.exe, or opened with it from Explorer, comes as
// its first argument, taken from the wide command line so that any name
// works. The icon is the program's resource, made from the same picture.
#include <windows.h>

#include <cstdlib>

#include "app/zembrako.h"
#include "platform/files/files.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char** argv = plat::Arguments(__argc, __argv);
    return AppMain(__argc - 1, argv + 1);
}
