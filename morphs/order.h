// Telling the order a head morph was made in from its deltas alone. A morph
// moves neighbouring vertexes alike: read in the order it was made in, its
// deltas are a smooth field over the reference head's edges; read in the
// other, each renumbered vertex gets its partner's delta and the field turns
// rough there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "head/order.h"
#include "head/reference.h"
#include "morphs/morphs.h"
#include "vector/XYZ.h"

// A head morph: a channel of the actor head (or head:N) with numbDeltas 3502.
bool headmorph(const Channel& c);

// What a head morph's deltas say.
struct MorphOrder {
    int32_t channel;  // index in Morphs::channels
    Order order;      // Business, Nude, either (renumbering changes nothing), mixed or unsure
    double rough[2];  // how rough the deltas are read as Business numbers, and as Nude numbers
    double clarity;   // how far the smoother reading stands out, leaving out its strongest place; named at 4
    int places[2];    // places (renumbered vertexes sharing a ring) smoother by a fifth read as Business, as Nude
    int clear[2];     // places 3 times smoother or more read as Business, as Nude; two each way is mixed
    double weight[2]; // the places' log ratios of roughness, capped, summed for Business and for Nude
};

// The clarity at which an order is named, and below which a named one
// stands out with little to spare.
const double nameclarity = 4, justclarity = 6;
// Whether m's order was named with little to spare: "just clear".
inline bool justclear(const MorphOrder& m) { return isorder(m.order) && m.clarity < justclarity; }

// f's deltas grouped by channel in file order: channel c's are
// f.deltas[order[i]] for i in [first[c], first[c + 1]); order is left empty
// where they already are (every channel's d lines in one run, as they are
// unless channels nest).
void bychannel(const Morphs& f, std::vector<int32_t>& first, std::vector<int32_t>& order);

// The verdict for every head morph of f, in file order, told on ref (its
// positions and faces), into told; without faces every morph that
// renumbering changes is unsure. Returns false, told empty and the failure
// in said, when memory runs out or f's text, read in place, was cut short.
bool tellmorphs(const Reference& ref, const Morphs& f, std::vector<MorphOrder>& told, Failures& said);

// The tables for renumbermorphs that take each head morph of told (from
// tellmorphs, orders possibly set by the user) from its order to order to
// (Business or Nude), into tables; "either" and "unsure" morphs and every
// other channel are left as they are. Returns false, with the memory failure
// in said, when memory runs out.
bool tablesto(const Morphs& f, const std::vector<MorphOrder>& told, Order to, std::vector<const int16_t*>& tables,
              Failures& said);

// Channel c's deltas as made in order (Business or Nude), in Business numbering:
// D[b] moves Business vertex b + 1; zero where the channel has no d line
// (the last of several lines for one vertex counts). HEADSIZE entries.
void morphdeltas(const Morphs& f, int32_t c, Order order, XYZ* D);

// Whether the stand-in is the likely reason told's morphs were not told: it
// is ref, some morph is unsure and none was told.
bool standinblamed(const Reference& ref, const std::vector<MorphOrder>& told);

// "ACTOR CHANNEL" as the file names them ("head:1 Smile"), as messages show
// it (see shownline).
std::string morphname(const Morphs& f, int32_t c);
