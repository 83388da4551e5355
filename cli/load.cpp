// Reading a file with its messages named, the failed-write message, and the
// names of outputs.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "cli/cli.h"
#include "mesh/wholefile.h"
#include "platform/console/console.h"
#include "platform/files/files.h"

HeadResult loadnamed(Loaded& L, const char* file, bool wholeobject, FILE* out) {
    std::vector<plat::ShownBox> said;
    plat::KeepBoxes(&said);
    HeadResult f = loadhead(L, file, wholeobject);
    plat::KeepBoxes(nullptr);
    // A box's reason is its caption; its text is the file's name, or what it
    // shows of the file (a bad line). A memory box is captioned with what
    // ran out.
    std::vector<std::string> says;
    for (const plat::ShownBox& b : said) {
        if (b.text == "I can't get enough memory") {
            says.push_back(b.text + " (" + b.caption + ")");
            continue;
        }
        if (!b.caption.empty()) says.push_back(b.caption);
        if (!b.text.empty() && b.text != file) says.push_back(b.text);
    }
    size_t first = 0;
    if (f != headFound) {
        says.push_back(headmessage(f));
        fprintf(out, "%s: error: %s\n", file, says[0].c_str());
        printfailure(out, L, f);
        fflush(out);
        first = 1;
    }
    for (size_t i = first; i < says.size(); i++) fprintf(stderr, "%s: %s\n", file, says[i].c_str());
    fflush(stderr);
    return f;
}

void cantwrite(const char* name) {
    std::string text = name, why = writereason(WriteError);
    if (!why.empty()) text += "\n" + why;
    plat::MsgBox(nullptr, text.c_str(), "I can't write this file", plat::boxOK | plat::boxExclamation);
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
