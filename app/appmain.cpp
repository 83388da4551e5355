// Start-up: the class, the key table, the maximised main window, the loop.
#include "app/state.h"
#include "app/zembrako.h"

int AppMain() {
    if (!plat::RegisterMainClass(progname, MainWinProc)) return 0;
    ResetState();
    Main = plat::NewWindow(progname, progname, 1);
    if (!Main) return 0;
    return plat::RunLoop();
}
