// The bytes a renumbered Poser file is written as: its text plain, or
// packed again as a gzip stream, as the output's name or the file read says.
#pragma once

#include <cstdio>
#include <string>

#include "morphs/morphs.h"

// Makes text, renumbered from f with counts c, the bytes to write: left as
// it is when f was read plain; when f was read compressed, f's bytes as
// read when the text is the same, else its gzip stream with f's header.
// Returns 0, after a memory failure to said, when memory runs out, or after
// packedbytes' failure.
int packmorphs(const Morphs& f, const MorphCounts& c, std::string& text, Failures& said);

// The same for writing to the file name, whose ending says how, whatever f
// was read as: ".cr2", ".pz2", ".pz3" and ".fc2" plain (Poser 4 reads no
// other), ".crz", ".p2z", ".pzz" and ".fcz" compressed (under a header with
// no name and no time when f was read plain); any other name as f was read.
int packmorphsfor(const Morphs& f, const MorphCounts& c, const char* name, std::string& text, Failures& said);

// Writes f's compressed bytes as read to fp: those held, or those of a file
// read in place, read again from it and checked against the bytes that were
// unpacked. 1 when written; 0 when fp could not take them; -1, after "the
// file changed while I read it" to said, when the file no longer holds them.
int putpacked(const Morphs& f, FILE* fp, Failures& said);

// Whether packmorphsfor compresses f's text for the file name, and when it
// does, the header it writes it under, h, unless the text came out the same
// (f's bytes as read are then written).
bool packsfor(const Morphs& f, const char* name, GzipHeader& h);
