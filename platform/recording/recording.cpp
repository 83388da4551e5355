#include "platform/recording/recording.h"

#include <map>

namespace rec {

std::vector<Box> boxes;
std::vector<int> answers;
std::vector<std::string> unscripted;
std::vector<Title> titles;
std::vector<plat::Window> repaints;

static std::map<plat::Window, std::string> current;  // each window's title

void reset() {
    boxes.clear();
    answers.clear();
    unscripted.clear();
    titles.clear();
    repaints.clear();
    current.clear();
}

}  // namespace rec

namespace plat {

int MsgBox(Window owner, const char* text, const char* caption, unsigned style) {
    rec::boxes.push_back({owner, text ? text : "", caption ? caption : "", style});
    if ((style & boxButtons) == boxOK) return idOK;
    if (rec::answers.empty()) {
        rec::unscripted.push_back(std::string("box: ") + (caption ? caption : "") + ": " +
                                  (text ? text : ""));
        return idCancel;
    }
    int a = rec::answers.front();
    rec::answers.erase(rec::answers.begin());
    return a;
}

void SetWindowTitle(Window w, const char* text) {
    if (!w) return;
    rec::titles.push_back({w, text});
    rec::current[w] = text;
}

void GetWindowTitle(Window w, char* buf, int n) {
    if (!w || n <= 0) return;
    const std::string& s = rec::current[w];
    size_t k = s.size() < size_t(n - 1) ? s.size() : size_t(n - 1);
    s.copy(buf, k);
    buf[k] = 0;
}

void RequestRepaint(Window w) { rec::repaints.push_back(w); }

}  // namespace plat
