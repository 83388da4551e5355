// Reading a file for a command: its messages named after it, and the one
// report of a head that could not be found.
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli.h"

void tell(const char* file, const Failures& said, std::vector<std::string>& says) {
    for (const Failure& f : said) {
        if (f.memory()) {
            says.push_back(std::string(NOMEMORY) + " (" + f.why + ")");
            continue;
        }
        std::string reason = failurecaption(f), text = failuretext(f);
        if (!reason.empty()) says.push_back(reason);
        if (!text.empty() && text != file) says.push_back(text);
    }
}

void printfailures(const Failures& said) {
    for (const Failure& f : said) {
        std::string reason = failurecaption(f), text = failuretext(f);
        if (!reason.empty()) fprintf(stderr, "%s\n", reason.c_str());
        if (!text.empty()) fprintf(stderr, "%s\n", text.c_str());
    }
    fflush(stderr);
}

void saynamed(FILE* out, const char* file, const std::vector<std::string>& says, bool failed) {
    size_t first = 0;
    if (failed && !says.empty()) {
        fprintf(out, "%s: error: %s\n", file, says[0].c_str());
        fflush(out);
        first = 1;
    }
    for (size_t i = first; i < says.size(); i++) fprintf(stderr, "%s: %s\n", file, says[i].c_str());
    fflush(stderr);
}

HeadResult loadnamed(const Reference& ref, Loaded& L, const char* file, bool wholeobject, FILE* out) {
    std::vector<std::string> says;
    HeadResult f = loadhead(ref, L, file, wholeobject);
    tell(file, L.said, says);
    if (f == headFound) {
        saynamed(out, file, says, false);
        return f;
    }
    if (*headmessage(f)) says.push_back(headmessage(f));
    // note: the explaining lines go under the error line, the rest after
    fprintf(out, "%s: error: %s\n", file, says[0].c_str());
    printfailure(out, L, f);
    fflush(out);
    saynamed(out, file, std::vector<std::string>(says.begin() + 1, says.end()), false);
    return f;
}

bool loadorsay(const Reference& ref, Loaded& L, const char* file, bool wholeobject) {
    HeadResult f = loadhead(ref, L, file, wholeobject);
    printfailures(L.said);
    if (f == headFound) return true;
    if (*headmessage(f)) fprintf(stderr, "%s: error: %s\n", file, headmessage(f));
    printfailure(stderr, L, f);
    return false;
}
