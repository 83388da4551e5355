// The rewrite command: read a file and write it back as ZEMBRAKO writes OBJ files.
#include "cli/cli.h"

int rewrite(const Options& o, const Reference& ref) {
    if (int s = notinput(o, ref)) return s;
    Loaded L;
    int read = L.m.readOBJ(o.files[0], L.said);
    printfailures(L.said);
    if (!read) return exitFile;
    Failures said;
    int written;
    {
        Shortfalls growth(said);
        written = L.m.writeOBJ(o.files[1], objpacking(o.files[1]));
    }
    printfailures(said);
    if (!written) {
        cantwrite(o.files[1]);
        return exitFile;
    }
    return exitOK;
}
