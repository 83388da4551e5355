// Start-up: the class, the key table, the reference head, the maximised main
// window, the file named on the command line, the loop.
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/state.h"
#include "app/zembrako.h"
#include "head/reference.h"

int AppMain(int nfiles, char* const* files, const char* const* icon) {
    if (!plat::RegisterMainClass(progname, MainWinProc, icon)) return 0;
    ResetState();
    // note: before the window, whose creation builds nv and the help screen
    std::string trouble = setupreference();
    Main = plat::NewWindow(progname, progname, 1);
    if (!Main) return 0;
    if (!trouble.empty()) plat::Warn(Main, trouble.c_str(), "");
    if (nfiles > 0 && files) {
        for (int i = 1; i < nfiles; i++)
            std::fprintf(stderr, "zembrako: one file at a time: %s ignored\n", files[i]);
        shell.busy++;
        OpenCmd(Main, files[0]);
        shell.busy--;
    }
    return plat::RunLoop();
}
