// Matching a head numbered some other way to the reference. Modelling
// programs renumber the vertexes when they export (another walk over the
// mesh), so a morph target may fit neither order although most of its
// vertexes sit exactly on the reference's and its faces are the reference's
// faces with other numbers. Pure: the reference comes in as parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "head/faces.h"
#include "head/head.h"

// What matching a head to the reference found.
struct HeadMatch {
    bool matched = false;
    std::vector<int16_t> business;  // HEADSIZE entries when matched: the head's own vertex h (0-based, in its own order) is Business vertex business[h] (1-based)
    int bypos = 0;                  // how many were matched by position (the rest by their faces)
    const char* why = "";           // when not matched: why, in the program's words
};

// Matches a head of HEADSIZE vertexes at P (its own order) with faces F
// (FaceList of head indexes) to the reference whose Business positions are
// ref (HEADSIZE) and faces reff (Business numbering, 0-based, as a Reference holds them).
//
// Vertexes lying on a reference vertex, alone within what a file's six
// decimals allow, are the seeds: as the head lies, or, when too few lie so,
// after fitting a placement (scale, a quarter turn or mirror, a move, then
// refined) from the one of the 48 signed axis permutations that gives the
// most. The faces carry the match from the seeds to the rest. It is accepted
// only when it is one to one over all HEADSIZE vertexes, every face maps to
// a reference face with its corners in the same turn, every seed agrees with
// the faces, and nothing was left open. Two placements that fit the
// positions alike (a head symmetric left and right, where a mirror cannot be
// told from a mirrored numbering) leave it open; as the head lies, its
// positions decide. Anything else is refused with a reason.
HeadMatch matchhead(const XYZ* P, const FaceList& F, const XYZ* ref, const FaceList& reff);
