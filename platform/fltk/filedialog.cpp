// The FLTK back end's open and save dialogs: FLTK's native chooser (the
// GTK one where the desktop has it, else FLTK's own).
#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <FL/filename.H>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fltk/fltk.h"

namespace plat {

using namespace fltk;

namespace {

// A Windows pattern list ("*.OBJ;*.OBZ") as an FLTK pattern, lower-cased
// ("*.{obj,obz}"): FLTK matches names whatever their letter case, and both
// its choosers show the pattern beside the label.
std::string FltkPattern(const char* pat) {
    std::vector<std::string> parts(1);
    for (const char* c = pat; *c; c++) {
        if (*c == ';') parts.emplace_back();
        else parts.back() += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    if (parts.size() == 1) return parts[0];
    bool endings = true;
    for (const std::string& p : parts) endings = endings && p.size() > 2 && p.compare(0, 2, "*.") == 0;
    std::string all = endings ? "*.{" : "{";
    for (size_t i = 0; i < parts.size(); i++) {
        if (i) all += ',';
        all.append(parts[i], endings ? 2 : 0);
    }
    return all + "}";
}

// A filter's label for FLTK, which adds the pattern in parentheses and takes
// the pattern from the first one: the label's own list of endings in
// parentheses goes.
std::string FltkLabel(const char* desc) {
    std::string d = desc;
    size_t open = d.find(" (");
    if (open != std::string::npos && !d.empty() && d.back() == ')') d.resize(open);
    return d + " ";
}

bool FileExists(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && S_ISREG(s.st_mode);
}

// folder as an absolute path with a trailing slash: the working folder's
// when it is empty, the working folder's child when it is relative.
std::string StartFolder(const char* folder) {
    std::string f = folder ? folder : "";
    if (f.empty() || f[0] != '/') {
        char cwd[FL_PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) f = std::string(cwd) + "/" + f;
    }
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

Fl_File_Input* FindFileInput(Fl_Group* g) {
    for (int i = 0; i < g->children(); i++) {
        Fl_Widget* c = g->child(i);
        if (Fl_File_Input* in = dynamic_cast<Fl_File_Input*>(c)) return in;
        if (Fl_Group* sub = c->as_group())
            if (Fl_File_Input* in = FindFileInput(sub)) return in;
    }
    return nullptr;
}

// FLTK's own chooser shows the offered name as a whole path, all selected.
// A name typed over it is relative, and the chooser's completion makes it
// absolute and puts the cursor in front of it, garbling every later key.
// Selecting only the bare name, as other choosers do, keeps the folder in
// the field. Called until the chooser is up; the GTK chooser has no such
// field, and then this just gives up.
void SelectBareName(void* data) {
    int& tries = *static_cast<int*>(data);
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        if (!w->shown()) continue;
        if (Fl_File_Input* in = FindFileInput(w)) {
            const char* v = in->value();
            const char* base = fl_filename_name(v);
            if (*base) in->position(int(std::strlen(v)), int(base - v));
            return;
        }
    }
    if (++tries < 250) Fl::repeat_timeout(0.02, SelectBareName, data);
}

// FLTK's own chooser keeps its settings (whether it shows a preview, the
// favourites) in ~/.fltk/fltk.org/filechooser.prefs, and writes them there
// whenever it is shown. The program keeps nothing: the chooser is given
// settings of its own under a folder that can never be made, so that they
// are read as none and written nowhere. FLTK keeps them private; an explicit
// instantiation may name them.
template <Fl_Preferences** P>
struct ChooserSettings {
    friend Fl_Preferences*& ChooserPreferences() { return *P; }
};
template struct ChooserSettings<&Fl_File_Chooser::prefs_>;
Fl_Preferences*& ChooserPreferences();

void KeepNoChooserSettings() {
    Fl_Preferences*& p = ChooserPreferences();
    if (!p) p = new Fl_Preferences("/dev/null", "fltk.org", "filechooser");
}

}  // namespace

int FileDialog(Window owner, const char* caption, const char* filter, const char* folder, char* name,
               int cap, char* title, int titlecap, int save) {
    OpenDisplay();
    std::string filters;
    for (const char* f = filter; f && *f;) {
        const char* desc = f;
        const char* pat = desc + std::strlen(desc) + 1;
        if (!filters.empty()) filters += '\n';
        filters += FltkLabel(desc) + '\t' + FltkPattern(pat);
        if (!*pat) break;
        f = pat + std::strlen(pat) + 1;
    }
    std::string offered = name && cap > 0 ? std::string(name, strnlen(name, size_t(cap))) : "";
    offered = fl_filename_name(offered.c_str());
    std::string start = StartFolder(folder);
    KeepNoChooserSettings();

    for (;;) {
        Fl_Native_File_Chooser chooser(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                            : Fl_Native_File_Chooser::BROWSE_FILE);
        chooser.title(caption ? caption : "");
        chooser.filter(filters.c_str());
        if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
        // note: the GTK chooser opens on "Recently Used" without a folder
        chooser.directory(start.c_str());
        // note: FLTK's own chooser takes a bare preset name as relative to the
        // working folder, whatever the directory
        std::string preset = start + offered;
        if (!offered.empty()) chooser.preset_file(preset.c_str());
        int tries = 0;
        if (!offered.empty()) Fl::add_timeout(0.0, SelectBareName, &tries);
        int shown = chooser.show();
        uncovered = true;
        Fl::remove_timeout(SelectBareName, &tries);
        if (shown != 0) return 0;  // cancelled or failed
        const char* path = chooser.filename();
        if (!path || !*path) return 0;
        if (!save && !FileExists(path)) {
            // The open dialog takes only existing files: say so and ask again.
            std::string msg = std::string(fl_filename_name(path)) +
                              "\nFile not found.\nCheck the file name and try again.";
            MsgBox(owner, msg.c_str(), caption, boxOK | boxExclamation);
            const char* base = fl_filename_name(path);
            start = std::string(path, base);
            offered = base;
            continue;
        }
        if (!name) return 0;
        if (title && titlecap > 0) {
            const char* base = fl_filename_name(path);
            size_t k = std::strlen(base);
            if (k > size_t(titlecap - 1)) k = size_t(titlecap - 1);
            std::memcpy(title, base, k);
            title[k] = 0;
        }
        size_t n = std::strlen(path);
        if (n + 1 > size_t(cap)) return -1;  // the buffer cannot hold it
        std::memcpy(name, path, n + 1);
        return 1;
    }
}

}  // namespace plat
