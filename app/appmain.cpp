// Start-up: the class, the key table, the reference head, the maximised main
// window, the loop.
#include <string>

#include "app/state.h"
#include "app/zembrako.h"
#include "head/reference.h"

int AppMain() {
    if (!plat::RegisterMainClass(progname, MainWinProc)) return 0;
    ResetState();
    // note: before the window, whose creation builds nv and the help screen
    std::string trouble = setupreference();
    Main = plat::NewWindow(progname, progname, 1);
    if (!Main) return 0;
    if (!trouble.empty()) plat::MsgBox(Main, trouble.c_str(), "", plat::boxOK | plat::boxExclamation);
    return plat::RunLoop();
}
