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
    // note: before the window, whose creation builds the help screen
    std::string trouble;
    shell.ref = startreference(trouble);
    Main = plat::NewWindow(progname, progname, 1);
    if (!Main) return 0;
    if (!trouble.empty()) plat::Warn(Main, trouble.c_str(), "my reference head");
    if (nfiles > 0 && files) {
        Busy held;
        if (nfiles > 1) {
            std::string t = "I open one file at a time, so I open " + std::string(files[0]) + " and leave out " +
                            std::to_string(nfiles - 1) + (nfiles == 2 ? " other: " : " others: ");
            for (int i = 1; i < nfiles; i++) {
                std::fprintf(stderr, "zembrako: one file at a time: %s ignored\n", files[i]);
                t += (i > 1 ? ", " : "") + std::string(files[i]);
            }
            plat::MsgBox(Main, t.c_str(), "one file at a time", plat::boxOK);
        }
        OpenCmd(Main, files[0]);
    }
    return plat::RunLoop();
}
