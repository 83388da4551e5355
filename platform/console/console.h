// What the command-line back end offers beyond platform.h.
#pragma once

#include <string>
#include <vector>

namespace plat {

// A box as the command-line back end got it.
struct ShownBox {
    std::string text, caption;
};

// While list is set, boxes are added to it instead of being printed (a
// question still gets the answer that closing it gives). Null prints them
// again.
void KeepBoxes(std::vector<ShownBox>* list);

}  // namespace plat
