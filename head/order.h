// The two vertex orders of the Poser male head, with the verdicts that say
// neither or can't tell, and their words: every text that names an order
// takes it from here.
#pragma once

#include <string>

// note: the letters are what a debugger shows
enum class Order : char {
    none = 0,        // no order: untold, or a head in neither order
    business = 'b',  // the Business Man's numbering
    nude = 'n',      // the Nude Man's numbering
    either = 'e',    // a head morph that renumbering leaves as it is
    unsure = 'u',    // a head morph whose deltas can't tell
    mixed = 'm',     // a head morph whose deltas say one order at some places, the other at others
};

// Business or Nude: an order a head can be written in.
inline bool isorder(Order o) { return o == Order::business || o == Order::nude; }
// o when it is Business or Nude, else none.
inline Order orderonly(Order o) { return isorder(o) ? o : Order::none; }

// The command line's word, and the word in lists: "business", "nude",
// "either", "unsure", "mixed", or "neither" for none.
const char* orderword(Order o);
// The name in a sentence: "Business", "Nude" (the others as orderword).
const char* ordername(Order o);
// The Poser figure whose head has the order: "Business Man", "Nude Man" (the
// others as orderword).
const char* manname(Order o);
// The order named by word exactly ("business" or "nude"); none for any other.
Order orderofword(const char* word);

// The name (a path) with the order written in it, as the programs offer
// their outputs: "bob.cr2" gives "bob-nude.cr2"; an order already named at
// the end of the stem ("bob-Business.cr2") is replaced.
std::string orderedname(const std::string& name, Order order);
