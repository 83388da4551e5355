// Where zembrako-cli writes: the failed-write message, the output names of
// --out-dir, and the refusal to write over an input.
#include <set>
#include <string>

#include "cli/cli.h"
#include "head/reference.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"
#include "platform/platform.h"

void cantwrite(const char* name) {
    std::string text = name, why = writereason(WriteError);
    if (!why.empty()) text += "\n" + why;
    plat::Warn(nullptr, text.c_str(), "I can't write this file");
}

std::string readfile(const Options& o, const Reference& ref, const std::string& out, size_t inputs) {
    for (size_t i = 0; i < inputs; i++)
        if (plat::SameFile(o.files[i], out.c_str())) return o.files[i];
    for (const std::string& r : referencefiles(ref))
        if (plat::SameFile(r.c_str(), out.c_str())) return r;
    return "";
}

// note: writing over an input would lose what the writer does not keep
// (comments, statements it passes over), with no way back
static int overinput(const Options& o, const Reference& ref, const std::string& out, size_t inputs) {
    if (!readfile(o, ref, out, inputs).empty()) return usageerror("I won't write over an input file", out.c_str());
    return exitOK;
}

int outdirnames(const Options& o, const Reference& ref, std::vector<std::string>& outs) {
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = plat::NameOf(plat::PathOf(o.outdir) / plat::PathOf(in).filename());
        if (!seen.insert(out).second) return usageerror("two inputs would be written to one file", out.c_str());
        outs.push_back(out);
    }
    for (const std::string& out : outs)
        if (int s = overinput(o, ref, out, o.files.size())) return s;
    return exitOK;
}

int notinput(const Options& o, const Reference& ref) { return overinput(o, ref, o.files.back(), o.files.size() - 1); }
