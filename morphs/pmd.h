// Binary morph files (.pmd), as later Poser versions write a figure's morph
// targets beside the character, scene or pose that names them. Big-endian:
// "PZMD", three words, the count of targets, a table of them (name, actor,
// the actor's vertex count, where the data lies), optionally an identifier
// per target, then each target's records (vertex, dx, dy, dz) and property
// blocks. The file is kept as read; renumbering rewrites the records of the
// targets asked for in place, so every other byte stays as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A target of the table.
struct PmdTarget {
    std::string name;   // "Smile"
    std::string actor;  // bare, "head"
    std::string id;     // its identifier; empty when the file has none
    uint32_t numb;      // the actor's vertex count (numbDeltas)
    uint32_t at;        // where its data starts: the count of its records
    uint32_t first, count;  // its records in Pmd::deltas
};

// A record: the vertex it moves (from 0) and the delta.
struct PmdDelta {
    uint32_t v;
    float x, y, z;
};

struct Pmd {
    std::string bytes;  // the file as read
    std::vector<PmdTarget> targets;
    std::vector<PmdDelta> deltas;  // target by target
    size_t end = 0;     // where the last target's data ends; property blocks follow
};

// Whether data begins "PZMD".
bool ispmd(std::string_view data);

// Reads p.targets and p.deltas from p.bytes. false, with why set ("it ends
// inside the table of targets", ...), when the bytes are not a whole
// binary morph file: every record inside the file, within its target's
// vertex count, no two targets' data overlapping.
bool parsepmd(Pmd& p, std::string& why);

// Whether target t has subdivision deltas: its identifier follows the name
// "SDLEVELS" after the data. A target without one has none that can be
// named.
bool subdivided(const Pmd& p, size_t t);

// p.bytes with the records of each target t whose tables[t] is not null
// renumbered through it (vertex v becomes tables[t][v] - 1, every entry in
// range) and listed in increasing vertex order, each record's bytes as
// they were. tables holds one entry per target. Returns false when memory
// runs out.
bool renumberpmd(const Pmd& p, const std::vector<const int16_t*>& tables, std::string& out);
