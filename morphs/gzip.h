// gzip streams for the compressed Poser files (.crz, .p2z, .pzz, .fcz): the
// streams themselves are the mesh's (mesh/gzip.h), shared with .obz.
#pragma once

#include "mesh/gzip.h"
#include "morphs/morphs.h"
