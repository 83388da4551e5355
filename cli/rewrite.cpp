// The rewrite command: read a file and write it back as ZEMBRAKO writes OBJ files.
#include "cli/cli.h"

int rewrite(const Options& o) {
    if (int s = notinput(o)) return s;
    Loaded L;
    if (!L.m.readOBJ(o.files[0])) return exitFile;
    if (!L.m.writeOBJ(o.files[1], objpacking(o.files[1]))) {
        cantwrite(o.files[1]);
        return exitFile;
    }
    return exitOK;
}
