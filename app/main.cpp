// zembrako: the desktop program on the FLTK back end. Everything it does is
// the application's; the icon is drawn from the program's picture.
#include "app/icon/zembrako.xpm"
#include "app/zembrako.h"
#include "platform/files/files.h"

int main(int argc, char** argv) {
    plat::RemoveScratchOnSignals();
    return AppMain(argc - 1, argv + 1, zembrako_xpm);
}
