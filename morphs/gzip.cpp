// gzip streams for the compressed Poser files: their check sums.
#include "morphs/gzip.h"

#include <zlib.h>

uint32_t crc32of(std::string_view bytes, uint32_t crc) {
    return uint32_t(crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}
