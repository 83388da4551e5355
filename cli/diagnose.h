// Why a head matches neither order, and which one it probably came from.
// Plain functions over a head's positions (HEADSIZE entries, head order).
#pragma once

#include "head/head.h"
#include "head/order.h"

// The positions of a head: entry h is the position of point HP[h].
struct HeadPositions {
    xyz p[HEADSIZE];
};

// For each order (0 Business, 1 Nude): the sum of squared distances to its
// reference positions, and how many vertexes sit on them exactly once the
// reference is rounded to single precision.
struct Evidence {
    double dist[2];
    int exact[2];
};
void evidence(const HeadPositions& P, Evidence& e);

// A head that is a reference head mirrored in x, scaled uniformly about the
// origin and/or shifted: head = mirror(scale * reference + shift).
struct Fit {
    Order order;    // Business or Nude
    bool mirrored;  // x negated
    bool scaled;
    bool shifted;
    double scale;   // 1 unless scaled
    XYZ shift;      // in the head's own axes; 0 unless shifted
    double rest;    // sum of squared distances left, in reference units
};
// Finds the simplest such fit (fewest of the three steps, Business before
// Nude) that brings the head within the identifying threshold of a
// reference. Returns 0 when none does.
int diagnose(const HeadPositions& P, Fit& f);

// Over the head indexes the two orders place differently: how many of the
// head's vertexes lie nearer the Business position than the Nude one, and
// the reverse (ties count for neither). probably is Business or Nude when
// that side holds at least 90% of the decided vertexes, else none.
struct Leaning {
    int moved;
    int business, nude;
    Order probably;
};
void suggest(const HeadPositions& P, Leaning& l);
