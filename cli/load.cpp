// Reading a file with its messages named, the failed-write message, and the
// names of outputs.
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "cli/cli.h"
#include "mesh/wholefile.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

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

void cantwrite(const char* name) {
    std::string text = name, why = writereason(WriteError);
    if (!why.empty()) text += "\n" + why;
    plat::Warn(nullptr, text.c_str(), "I can't write this file");
}

// note: writing over an input would lose what the writer does not keep
// (comments, statements it passes over), with no way back
static int overinput(const Options& o, const std::string& out, size_t inputs) {
    for (size_t i = 0; i < inputs; i++)
        if (plat::SameFile(o.files[i], out.c_str())) return usageerror("I won't write over an input file", out.c_str());
    return exitOK;
}

int outdirnames(const Options& o, std::vector<std::string>& outs) {
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = plat::NameOf(plat::PathOf(o.outdir) / plat::PathOf(in).filename());
        if (!seen.insert(out).second) return usageerror("two inputs would be written to one file", out.c_str());
        outs.push_back(out);
    }
    for (const std::string& out : outs)
        if (int s = overinput(o, out, o.files.size())) return s;
    return exitOK;
}

int notinput(const Options& o) { return overinput(o, o.files.back(), o.files.size() - 1); }
