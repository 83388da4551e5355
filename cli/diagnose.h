// Why a head matches neither order, and which one it probably came from.
// Plain functions over a head's positions (HEADSIZE entries, head order) and
// the reference they are compared with; where such a head lies is the core's
// (lookslike, head/placement.h).
#pragma once

#include "head/head.h"
#include "head/order.h"
#include "head/reference.h"

// The positions of a head: entry h is the position of point HP[h].
struct HeadPositions {
    xyz p[HEADSIZE];
};

// For each order (0 Business, 1 Nude): the sum of squared distances to its
// positions in ref, and how many vertexes sit on them exactly once the
// reference is rounded to single precision.
struct Evidence {
    double dist[2];
    int exact[2];
};
void evidence(const Reference& ref, const HeadPositions& P, Evidence& e);

// Over the head indexes the two orders place differently: how many of the
// head's vertexes lie nearer the Business position than the Nude one, and
// the reverse (ties count for neither). probably is Business or Nude when
// that side holds at least 90% of the decided vertexes, else none.
struct Leaning {
    int moved;
    int business, nude;
    Order probably;
};
void suggest(const Reference& ref, const HeadPositions& P, Leaning& l);
