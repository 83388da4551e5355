// The FLTK back end's drops: files dragged from a file manager onto the
// window arrive through XDND as a URI list, and go to the procedure as
// msgDropFiles with the first file's name.
#include <FL/Fl.H>

#include "platform/fltk/fltk.h"

namespace plat {

namespace fltk {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file names of a drop: a URI list (file:// URIs, percent-encoded)
// or plain paths, a line each. Returns how many; the first goes to first.
int DroppedFiles(const char* text, int len, std::string& first) {
    int n = 0;
    const char* end = text + len;
    for (const char* line = text; line < end;) {
        const char* eol = line;
        while (eol < end && *eol != '\n' && *eol != '\r' && *eol) eol++;
        std::string item(line, eol);
        line = eol;
        while (line < end && (*line == '\n' || *line == '\r' || !*line)) line++;
        if (item.empty() || item[0] == '#') continue;
        std::string name;
        if (item.compare(0, 7, "file://") == 0) {
            size_t slash = item.find('/', 7);  // past the host, usually empty
            if (slash == std::string::npos) continue;
            for (size_t i = slash; i < item.size(); i++) {
                int hi, lo;
                if (item[i] == '%' && i + 2 < item.size() && (hi = HexDigit(item[i + 1])) >= 0 &&
                    (lo = HexDigit(item[i + 2])) >= 0) {
                    name += char(hi * 16 + lo);
                    i += 2;
                } else {
                    name += item[i];
                }
            }
        } else if (item[0] == '/') {
            name = item;
        } else {
            continue;  // text, or a URI of another scheme
        }
        if (n++ == 0) first = name;
    }
    return n;
}

// The drop is handed on after FLTK has finished with it, so that the
// program's boxes do not keep the dragging program waiting.
void DeliverDrop(void* data) {
    Win* w = static_cast<Win*>(data);
    std::string name;
    name.swap(w->dropped);
    int n = w->droppedCount;
    w->droppedCount = 0;
    if (n > 0) Send(w, msgDropFiles, reinterpret_cast<uintptr_t>(name.c_str()), n);
}

}  // namespace

int DropEvent(Win* w, int e) {
    if (e != FL_PASTE) return 1;  // every drop is welcome; its names decide
    std::string first;
    const char* text = Fl::event_text();
    int n = text ? DroppedFiles(text, Fl::event_length(), first) : 0;
    if (n > 0 && !w->droppedCount) {
        w->dropped = first;
        w->droppedCount = n;
        Fl::add_timeout(0.0, DeliverDrop, w);
    }
    return 1;
}

void ForgetDrop(Win* w) {
    Fl::remove_timeout(DeliverDrop, w);
    w->dropped.clear();
    w->droppedCount = 0;
}

}  // namespace fltk

}  // namespace plat
