// Memory for the window's commands, with the box when there is none.
#pragma once

#include <cstddef>

// n bytes from the heap, or null after the box "I can't get enough memory"
// (no box for n == 0). Release with Farfree.
void* Farmalloc(size_t n);
// Releases a block from Farmalloc; null does nothing.
void Farfree(void* p);
