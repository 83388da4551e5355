// The FLTK back end's open and save dialogs: FLTK's native chooser (the
// GTK one where the desktop has it, else FLTK's own).
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/filename.H>

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fltk/fltk.h"

namespace plat {

using namespace fltk;

namespace {

// A Windows pattern list ("*.OBJ;*.3DS") as an FLTK pattern that matches
// the names whatever their letter case.
std::string CasefreePattern(const char* pat) {
    std::vector<std::string> parts(1);
    for (const char* c = pat; *c; c++) {
        if (*c == ';') {
            parts.emplace_back();
            continue;
        }
        unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalpha(u)) {
            parts.back() += '[';
            parts.back() += char(std::tolower(u));
            parts.back() += char(std::toupper(u));
            parts.back() += ']';
        } else {
            parts.back() += *c;
        }
    }
    if (parts.size() == 1) return parts[0];
    std::string all = "{";
    for (size_t i = 0; i < parts.size(); i++) all += (i ? "," : "") + parts[i];
    return all + "}";
}

bool FileExists(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && S_ISREG(s.st_mode);
}

}  // namespace

int FileDialog(Window owner, const char* caption, const char* filter, char* name, int cap,
               char* title, int titlecap, int save) {
    OpenDisplay();
    std::string filters;
    for (const char* f = filter; f && *f;) {
        const char* desc = f;
        const char* pat = desc + std::strlen(desc) + 1;
        if (!filters.empty()) filters += '\n';
        filters += std::string(desc) + '\t' + CasefreePattern(pat);
        if (!*pat) break;
        f = pat + std::strlen(pat) + 1;
    }
    std::string offered = name && cap > 0 ? std::string(name, strnlen(name, size_t(cap))) : "";

    for (;;) {
        Fl_Native_File_Chooser chooser(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                            : Fl_Native_File_Chooser::BROWSE_FILE);
        chooser.title(caption ? caption : "");
        chooser.filter(filters.c_str());
        if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
        if (!offered.empty()) {
            const char* base = fl_filename_name(offered.c_str());
            if (base != offered.c_str()) chooser.directory(std::string(offered.c_str(), base).c_str());
            chooser.preset_file(base);
        }
        if (chooser.show() != 0) return 0;  // cancelled or failed
        const char* path = chooser.filename();
        if (!path || !*path) return 0;
        if (!save && !FileExists(path)) {
            // The open dialog takes only existing files: say so and ask again.
            std::string msg = std::string(fl_filename_name(path)) +
                              "\nFile not found.\nCheck the file name and try again.";
            MsgBox(owner, msg.c_str(), caption, boxOK | boxExclamation);
            offered = path;
            continue;
        }
        size_t n = std::strlen(path);
        if (!name || n + 1 > size_t(cap)) return 0;  // the buffer cannot hold it
        std::memcpy(name, path, n + 1);
        if (title && titlecap > 0) {
            const char* base = fl_filename_name(path);
            size_t k = std::strlen(base);
            if (k > size_t(titlecap - 1)) k = size_t(titlecap - 1);
            std::memcpy(title, base, k);
            title[k] = 0;
        }
        return 1;
    }
}

}  // namespace plat
