// Reading a file for a command: its messages named after it, and the one
// report of a head that could not be found.
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli.h"

void tell(const char* file, const Failures& said, std::vector<std::string>& says) {
    for (const Failure& f : said) says.push_back(failureline(file, f));
}

void saynamed(FILE* out, const char* file, const std::vector<std::string>& says, bool failed) {
    size_t first = 0;
    if (failed && !says.empty()) {
        sayerror(out, file, says[0]);
        first = 1;
    }
    for (size_t i = first; i < says.size(); i++) fprintf(stderr, "%s: %s\n", file, says[i].c_str());
    fflush(stderr);
}

// loadhead, refusing first what is no file to read. The reasons go to says,
// the failure's first: a failed read's own (its "bad mesh" would say nothing
// more), else the head's message, then what else the reader found.
static HeadResult loadsaying(const Reference& ref, Loaded& L, const char* file, bool wholeobject, std::vector<std::string>& says) {
    if (std::string why = unreadable(file); !why.empty()) {
        says.push_back(why);
        return badMesh;
    }
    HeadResult f = loadhead(ref, L, file, wholeobject);
    if (f != headFound && f != badMesh && *headmessage(f)) says.push_back(headmessage(f));
    tell(file, L.said, says);
    if (says.empty() && f != headFound) says.push_back(*headmessage(f) ? headmessage(f) : NOMEMORY);
    return f;
}

// The failure of file on out, the lines that explain it under it, and every
// further message on standard error.
static void sayfailed(FILE* out, const Loaded& L, const char* file, HeadResult f,
                      const std::vector<std::string>& says) {
    sayerror(out, file, says[0]);
    printfailure(out, L, f);
    fflush(out);
    saynamed(out, file, std::vector<std::string>(says.begin() + 1, says.end()), false);
}

HeadResult loadnamed(const Reference& ref, Loaded& L, const char* file, bool wholeobject, FILE* out) {
    std::vector<std::string> says;
    HeadResult f = loadsaying(ref, L, file, wholeobject, says);
    if (f == headFound) saynamed(out, file, says, false);
    else sayfailed(out, L, file, f, says);
    return f;
}

bool loadorsay(const Reference& ref, Loaded& L, const char* file, bool wholeobject) {
    return loadnamed(ref, L, file, wholeobject, stderr) == headFound;
}
