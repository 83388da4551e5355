// The OBJ reader's own entry points and knobs, for its tests and
// benchmarks: the program itself reads through mesh::readOBJ.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh/failure.h"

// The counting pass: adds the file's faces, corners, vertexes, texture
// coordinates, normals, "g" lines and "usemtl" lines to the counters.
// Returns 0, after adding why to said, when it cannot read it.
int countOBJ(const char* file, int32_t& NF, int32_t& NQ, int32_t& NP, int32_t& NT, int32_t& ND,
             int32_t& NG, int32_t& NMAT, Failures& said);

// The reader splits a file into blocks of about this many bytes, cut at
// line ends, and reads up to OBJWorkers blocks at once (0: as many as the
// machine has cores). Tests vary both; the mesh does not depend on them.
extern size_t OBJBlockSize;
extern int OBJWorkers;
// The most text a compressed OBJ file may unpack to (GZIPLIMIT, as for the
// Poser files); tests lower it.
extern size_t OBJUnpackLimit;
