// Writing a Poser file with its head morphs renumbered: the text and the
// binary morph file renumbered, packed as the file read was, and written
// whole, for the window's output command and zembrako-cli's convert-morphs.
#pragma once

#include <string>
#include <vector>

#include "morphs/morphs.h"

// What became of writing a Poser file.
enum MorphsWritten {
    morphsWritten,    // out (and its binary morph file) written whole
    morphsNotMade,    // the bytes could not be made: said tells why; nothing written
    morphsPmdFailed,  // the binary morph file could not be written (the last of said says why); neither was
    morphsFailed,     // out could not be written (the last of said says why); nothing was
};

// Writes f with its head morphs renumbered through tables (see
// renumbermorphs) to out, whole. When f names a binary morph file and is not
// one, that file goes to pmdout, renumbered too, and the text names it ref
// (see pmdfor); both are written or neither. A binary morph file read alone
// is written alone. counts says what was renumbered. The text is written as
// it is renumbered, never held whole. With spend, f's text and deltas are let
// go once written.
MorphsWritten writemorphs(Morphs& f, const std::vector<const int16_t*>& tables, const char* out,
                          const std::string& pmdout, const std::string& ref, MorphCounts& counts, Failures& said,
                          bool spend = false);
