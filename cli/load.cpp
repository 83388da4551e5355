// The failed-write message, and the names of --out-dir outputs.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "cli/cli.h"
#include "platform/files/files.h"

void cantwrite(const char* name) {
    plat::MsgBox(nullptr, name, "I can't write this file", plat::boxOK | plat::boxExclamation);
}

int outdirnames(const Options& o, std::vector<std::string>& outs) {
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = plat::NameOf(plat::PathOf(o.outdir) / plat::PathOf(in).filename());
        if (!seen.insert(out).second) return usageerror("two inputs would be written to one file", out.c_str());
        outs.push_back(out);
    }
    return exitOK;
}
