// Memory for the shell, through the mesh module's allocator hook, and the
// boxes of what went wrong in the core.
#include "app/farmalloc.h"

#include <string>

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

void ShowFailures(const Failures& said, const char* named) {
    for (const Failure& f : said) {
        std::string text = failuretext(f);
        if (named && f.line > 0) text = std::string(named) + " can't be read:\n" + text;
        plat::Warn(nullptr, text.c_str(), failurecaption(f).c_str());
    }
}
