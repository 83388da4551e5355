// The Nude reference positions, derived from the Business ones.
#include "head/head.h"

// note: fixed storage, so that building the table cannot fail.
XYZ nv[HEADSIZE];

void makenv() {
    for (int k = 0; k < HEADSIZE; k++) nv[k] = bv[n2b[k] - 1];
}
