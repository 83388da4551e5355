// What the morph code found wrong in a test, each failure as the window's
// box tells it (its text and caption).
#pragma once

#include <string>
#include <vector>

#include "mesh/failure.h"
#include "platform/recording/recording.h"

// Where the tests' calls put their failures.
inline Failures said;
inline std::vector<rec::Box> told() {
    std::vector<rec::Box> boxes;
    for (const Failure& f : said) boxes.push_back(rec::Box{nullptr, failuretext(f), failurecaption(f), 0});
    return boxes;
}
// Forgets the failures and the recorded boxes.
inline void resetsaid() {
    rec::reset();
    said.clear();
}
