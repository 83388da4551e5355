// What the morph code found wrong in a test.
#pragma once

#include <string>
#include <vector>

#include "mesh/failure.h"
#include "platform/recording/recording.h"

// Where the tests' calls put their failures.
inline Failures said;
inline const Failures& told() { return said; }
// Forgets the failures and the recorded boxes.
inline void resetsaid() {
    rec::reset();
    said.clear();
}
