// Replacing a file whole: finding the real target and putting a finished
// scratch file in its place.
#include "mesh/replace.h"

#include <system_error>

namespace fs = std::filesystem;

fs::path replacetarget(const char* name, bool& direct) {
    std::error_code ec;
    fs::path target(name);
    fs::file_status st = fs::status(target, ec);  // through any link
    // note: a link such as /dev/stdout may name a pipe that has no path of
    // its own, so a device or pipe keeps the name given
    direct = fs::exists(st) && !fs::is_regular_file(st);
    if (!direct && fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::weakly_canonical(target, ec);
        if (ec) return {};
    }
    return target;
}

int replacefile(const fs::path& tmp, const fs::path& target) {
    std::error_code ec;
    fs::file_status st = fs::status(target, ec);
    if (fs::exists(st)) fs::permissions(tmp, st.permissions(), ec);
    fs::rename(tmp, target, ec);
    if (!ec) return 1;
    fs::remove(tmp, ec);
    return 0;
}
