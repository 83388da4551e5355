// gzip streams for the compressed files (.crz, .pzz), through zlib.
#pragma once

#include <string>

#include "morphs/morphs.h"

// Whether data starts as a gzip stream does.
bool isgzip(const std::string& data);

// What gunzip found.
enum Gunzip { gzOK, gzDamaged, gzTooLarge, gzNoMemory };

// The text of the gzip stream in (one or more members, nothing after them
// but zero bytes, as gzip allows) into out, and the first member's header
// into h. Stops at gzTooLarge before the text passes limit bytes.
Gunzip gunzip(const std::string& in, std::string& out, GzipHeader& h, size_t limit);

// text as one gzip member with header h, compressed the same way every
// time (as hard as h's XFL says). Returns 0 when memory runs out.
int gzip(const std::string& text, const GzipHeader& h, std::string& out);
