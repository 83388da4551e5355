// How the head is shown: the view mode (the help screen, or the positions the
// wireframe is drawn at) and the axis it is seen along, with the letters and
// words that name them.
#pragma once

#include <string>

#include "head/order.h"

enum class ViewMode : char {
    unset = 0,       // before the window is made: drawn as own, titled as nothing loaded
    help = 'h',      // the help screen
    own = 'v',       // the head's own positions
    business = 'b',  // the reference head's positions, numbered in Business order
    nude = 'n',      // the same in Nude order
};

enum class ViewAxis : char { x = 'x', y = 'y', z = 'z' };

// The letter that names a mode or an axis: in lower case zembrako-cli's
// --mode and --view value, in upper case the window's key for it.
inline char modeletter(ViewMode m) { return char(m); }
inline char axisletter(ViewAxis a) { return char(a); }
// The mode or axis a lower-case letter names; false for any other letter.
bool modeofletter(char c, ViewMode& m);
bool axisofletter(char c, ViewAxis& a);

// The order whose reference positions a mode shows: Business, Nude, or none.
inline Order modeorder(ViewMode m) {
    return m == ViewMode::business ? Order::business : m == ViewMode::nude ? Order::nude : Order::none;
}
// Whose head vertexes a mode shows, in the window's title: "Business Man's",
// "Nude Man's" or "its own".
std::string shownwith(ViewMode m);
