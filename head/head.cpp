// The Nude reference positions, derived from the Business ones.
#include "head/head.h"

#include <cstring>

// note: fixed storage, so that building the tables cannot fail.
XYZ bv[HEADSIZE];
XYZ nv[HEADSIZE];

// The built-in head is the reference until another is chosen.
static const bool builtinfirst = [] {
    std::memcpy(bv, builtinbv, sizeof bv);
    return true;
}();

void makenv() {
    for (int k = 0; k < HEADSIZE; k++) nv[k] = bv[n2b[k] - 1];
}
