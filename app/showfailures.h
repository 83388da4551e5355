// The boxes of what went wrong in the core.
#pragma once

#include "mesh/failure.h"

// Tells each failure in a warning box of its own, in order. named, when
// given, names the file of a bad line as one that can't be read.
void ShowFailures(const Failures& said, const char* named = nullptr);
