// Memory for the shell, through the mesh module's allocator hook.
#include "app/farmalloc.h"

#include "mesh/mesh.h"
#include "platform/platform.h"

void* Farmalloc(size_t n) {
    if (n == 0) return nullptr;
    void* p = Farrealloc(nullptr, n, "farmalloc");
    if (!p) plat::Warn(nullptr, NOMEMORY, "farmalloc");
    return p;
}

void Farfree(void* p) {
    if (p) Farrealloc(p, 0, "farmalloc");
}
