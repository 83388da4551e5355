// Reading a file for a command: its messages named after it, and the one
// report of a head that could not be found.
#include <cstdio>
#include <functional>
#include <string>

#include "cli/cli.h"
#include "platform/console/console.h"

bool keepsaying(const char* file, std::vector<std::string>& says, const std::function<bool()>& read) {
    std::vector<plat::ShownBox> said;
    plat::KeepBoxes(&said);
    bool ok = read();
    plat::KeepBoxes(nullptr);
    // A box's reason is its caption; its text is the file's name, or what it
    // shows of the file (a bad line). A memory box is captioned with what
    // ran out.
    for (const plat::ShownBox& b : said) {
        if (b.text == "I can't get enough memory") {
            says.push_back(b.text + " (" + b.caption + ")");
            continue;
        }
        if (!b.caption.empty()) says.push_back(b.caption);
        if (!b.text.empty() && b.text != file) says.push_back(b.text);
    }
    return ok;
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

HeadResult loadnamed(Loaded& L, const char* file, bool wholeobject, FILE* out) {
    std::vector<std::string> says;
    HeadResult f = headFound;
    keepsaying(file, says, [&] { return (f = loadhead(L, file, wholeobject)) == headFound; });
    if (f == headFound) {
        saynamed(out, file, says, false);
        return f;
    }
    says.push_back(headmessage(f));
    // note: the explaining lines go under the error line, the rest after
    fprintf(out, "%s: error: %s\n", file, says[0].c_str());
    printfailure(out, L, f);
    fflush(out);
    saynamed(out, file, std::vector<std::string>(says.begin() + 1, says.end()), false);
    return f;
}

bool loadorsay(Loaded& L, const char* file, bool wholeobject) {
    HeadResult f = loadhead(L, file, wholeobject);
    if (f == headFound) return true;
    fprintf(stderr, "%s: error: %s\n", file, headmessage(f));
    printfailure(stderr, L, f);
    return false;
}
