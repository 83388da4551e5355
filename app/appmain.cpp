// Start-up: the class, the key table, the maximised main window, the loop.
#include <cstring>

#include "app/state.h"
#include "app/zembrako.h"

int AppMain() {
    if (!plat::RegisterMainClass(progname, MainWinProc)) return 0;
    std::memset(KEYS, 0, sizeof KEYS);
    Main = plat::NewWindow(progname, progname, 1);
    if (!Main) return 0;
    return plat::RunLoop();
}
