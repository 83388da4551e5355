// gzip streams for the compressed Poser files (.crz, .p2z, .pzz, .fcz): the
// streams themselves are the mesh's (mesh/gzip.h), shared with .obz.
#pragma once

#include "mesh/gzip.h"
#include "morphs/morphs.h"

// The CRC-32 of bytes, as zlib's crc32 gives it, from crc on.
uint32_t crc32of(std::string_view bytes, uint32_t crc = 0);
