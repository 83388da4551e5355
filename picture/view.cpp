// The letters and words of the view modes and axes.
#include "picture/view.h"

#include <initializer_list>

bool modeofletter(char c, ViewMode& m) {
    for (ViewMode k : {ViewMode::help, ViewMode::own, ViewMode::business, ViewMode::nude})
        if (c == modeletter(k)) return m = k, true;
    return false;
}

bool axisofletter(char c, ViewAxis& a) {
    for (ViewAxis k : {ViewAxis::x, ViewAxis::y, ViewAxis::z})
        if (c == axisletter(k)) return a = k, true;
    return false;
}

std::string shownwith(ViewMode m) {
    Order o = modeorder(m);
    return isorder(o) ? std::string(manname(o)) + "'s" : "its own";
}
