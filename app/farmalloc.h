// Memory for the window's commands, with the box when there is none, and
// the boxes of what went wrong in the core.
#pragma once

#include <cstddef>

#include "mesh/failure.h"

// n bytes from the heap, or null after the box "I can't get enough memory"
// (no box for n == 0). Release with Farfree.
void* Farmalloc(size_t n);
// Releases a block from Farmalloc; null does nothing.
void Farfree(void* p);

// Tells each failure in a warning box of its own, in order. named, when
// given, names the file of a bad line as one that can't be read.
void ShowFailures(const Failures& said, const char* named = nullptr);
