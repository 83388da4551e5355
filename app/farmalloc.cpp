// Memory for the shell, through the mesh module's allocator hook.
#include "app/farmalloc.h"
#include "mesh/mesh.h"

void* Farmalloc(size_t n) {
    if (n == 0) return nullptr;
    return Farrealloc(nullptr, n, "farmalloc");
}

void Farfree(void* p) {
    if (p) Farrealloc(p, 0, "farmalloc");
}
