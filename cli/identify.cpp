// The identify command: a line per file with the head's order by position.
#include "cli/cli.h"

int identify(const Options& o) {
    int status = exitOK;
    for (const char* file : o.files) {
        Loaded L;
        HeadResult f = loadhead(L, file, o.morph);
        if (f != headFound) {
            printf("%s: error: %s\n", file, headmessage(f));
            printfailure(stdout, L, f);
            status = exitFile;
        } else {
            printf("%s: %s\n", file, orderword(L.type));
            if (o.verbose) printevidence(stdout, L);
            if (!L.type) printneither(stdout, L);
        }
        fflush(stdout);
    }
    if (ferror(stdout)) {
        fprintf(stderr, "I can't write the results\n");
        return exitFile;
    }
    return status;
}
