/* fast_obj, a public one-pass OBJ reader, built into the benchmark only, to
   measure the program's reader against in the same run. */
#define FAST_OBJ_IMPLEMENTATION
#include "fast_obj.h"
