// Where zembrako-cli writes: the failed-write message, the output names of
// --out-dir and its folder, and the refusal to write over an input.
#include <filesystem>
#include <set>
#include <string>

#include "cli/cli.h"
#include "head/reference.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

void cantwrite(const char* in, const char* out, const Failures& said) {
    if (!said.empty() && said.back().why == CANTWRITE) {
        const std::string& why = said.back().sys;
        return sayerror(stderr, in, "I can't write " + std::string(out) + (why.empty() ? "" : ": " + why));
    }
    if (!said.empty()) return sayerror(stderr, in, failureline(in, said[0]) + ", so " + out + " was not written");
    sayerror(stderr, in, "I can't write " + std::string(out));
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
    if (!readfile(o, ref, out, inputs).empty()) return usageerror(out.c_str(), "I won't write over an input file");
    return exitOK;
}

// Makes the folder dir where it is missing, with the folders it lies in.
// exitFile, after its one line, when it can't be made.
static int outdir(const char* dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = plat::PathOf(dir);
    if (fs::is_directory(p, ec)) return exitOK;
    if (fs::exists(fs::symlink_status(p, ec))) {
        sayerror(stderr, dir, "this is not a folder");
        return exitFile;
    }
    if (!fs::create_directories(p, ec) && ec) {
        sayerror(stderr, dir, "I can't make this folder: " + writereason(ec.default_error_condition().value()));
        return exitFile;
    }
    return exitOK;
}

int outdirnames(const Options& o, const Reference& ref, std::vector<std::string>& outs) {
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = plat::NameOf(plat::PathOf(o.outdir) / plat::PathOf(in).filename());
        if (!seen.insert(out).second) return usageerror(out.c_str(), "two inputs would be written to this one file");
        outs.push_back(out);
    }
    for (const std::string& out : outs)
        if (int s = overinput(o, ref, out, o.files.size())) return s;
    return outdir(o.outdir);
}

int notinput(const Options& o, const Reference& ref) { return overinput(o, ref, o.files.back(), o.files.size() - 1); }
