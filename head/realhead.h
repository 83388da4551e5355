// Telling the Poser 4 man's own head from any other: the heads a user may
// take as the reference.
#pragma once

#include <string>
#include <vector>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"

struct LoadedHead;  // head/workflow.h

// Whether L's head is the Poser 4 man's own: Business when
// its positions meet every published fact as they stand, Nude when they do
// once renumbered from Nude order, else none. pos gets the Business positions; why the
// failed checks (of the Business reading, then those of the Nude reading that
// differ, each marked).
Order realhead(const LoadedHead& L, std::vector<XYZ>& pos, std::vector<std::string>& why);

// Whether L's head sits on the built-in head's positions in either order.
bool isbuiltinhead(const LoadedHead& L);
