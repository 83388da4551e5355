// Writing files whole, the failed-write message, and the names of --out-dir outputs.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "cli/cli.h"
#include "mesh/replace.h"

namespace fs = std::filesystem;

void cantwrite(const char* name) {
    plat::MsgBox(nullptr, name, "I can't write this file", plat::boxOK | plat::boxExclamation);
}

// Where out really is (see replacetarget); out itself when a link cannot
// be followed, which then fails when written.
static fs::path target(const char* out, bool& direct) {
    fs::path t = replacetarget(out, direct);
    return t.empty() ? fs::path(out) : t;
}

std::string scratchname(const char* out) {
    bool direct;
    fs::path t = target(out, direct);
    std::error_code ec;
    // note: beside the target, so that putting it in place is a rename
    fs::path dir = direct ? fs::temp_directory_path(ec) : t.parent_path();
    return (dir / ("." + t.filename().string() + ".zembrako-cli-" + std::to_string(long(getpid())) + ".tmp"))
        .string();
}

// Copies the file tmp into the file t (a device or pipe), and removes tmp.
static bool copyinto(const std::string& tmp, const fs::path& t) {
    std::error_code ec;
    FILE* in = fopen(tmp.c_str(), "rb");
    // note: removed while open (where the system allows it), so that a reader
    // that closes the pipe early, ending this process, leaves nothing behind
    fs::remove(tmp, ec);
    FILE* f = in ? fopen(t.string().c_str(), "wb") : nullptr;
    bool ok = f != nullptr;
    char buf[1 << 16];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, f) == n;
    ok = ok && !ferror(in);
    if (f) ok = fclose(f) == 0 && ok;
    if (in) fclose(in);
    fs::remove(tmp, ec);
    return ok;
}

int putinplace(const std::string& tmp, const char* out) {
    bool direct;
    fs::path t = target(out, direct);
    return direct ? copyinto(tmp, t) : replacefile(tmp, t);
}

int writewhole(const char* out, const char* text, size_t n) {
    std::string tmp = scratchname(out);
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(text, 1, n, f) == n;
    ok = fclose(f) == 0 && ok;
    if (ok) return putinplace(tmp, out);
    std::error_code ec;
    fs::remove(tmp, ec);
    return 0;
}

int outdirnames(const Options& o, std::vector<std::string>& outs) {
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = (fs::path(o.outdir) / fs::path(in).filename()).string();
        if (!seen.insert(out).second) return usageerror("two inputs would be written to one file", out.c_str());
        outs.push_back(out);
    }
    return exitOK;
}
