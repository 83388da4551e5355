// The recording back end of the platform layer, for tests: it shows nothing,
// answers questions from a script and records every call.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace rec {

struct Box {
    plat::Window owner;
    std::string text, caption;
    unsigned style;
};

// Every box shown, in order.
extern std::vector<Box> boxes;
// Answers for the boxes to come, in order. A box with only an OK button is
// answered OK without taking an answer; any other box takes the next one.
extern std::vector<int> answers;
// What the program asked that the script did not answer; a test that ends
// with this non-empty has failed.
extern std::vector<std::string> unscripted;

// Every title set, in order, per window (null windows are not recorded).
struct Title {
    plat::Window w;
    std::string text;
};
extern std::vector<Title> titles;
// Repaint requests, in order.
extern std::vector<plat::Window> repaints;

// Forgets everything recorded and scripted.
void reset();

}  // namespace rec
