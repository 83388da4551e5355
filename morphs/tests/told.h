// What the morph code found wrong in a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "head/reference.h"
#include "mesh/failure.h"
#include "morphs/order.h"
#include "platform/recording/recording.h"

// Where the tests' calls put their failures.
inline Failures said;
inline const Failures& told() { return said; }
// Forgets the failures and the recorded boxes.
inline void resetsaid() {
    rec::reset();
    said.clear();
}

// Every head morph's verdict of f, told on ref; a test whose memory runs out
// fails.
inline std::vector<MorphOrder> tellall(const Reference& ref, const Morphs& f) {
    std::vector<MorphOrder> told;
    Failures none;
    EXPECT_TRUE(tellmorphs(ref, f, told, none));
    return told;
}
// The renumbering tables of told to order to, as tablesto makes them.
inline std::vector<const int16_t*> tablesall(const Morphs& f, const std::vector<MorphOrder>& told, Order to) {
    std::vector<const int16_t*> tables;
    Failures none;
    EXPECT_TRUE(tablesto(f, told, to, tables, none));
    return tables;
}
