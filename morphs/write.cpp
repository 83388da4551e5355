// Writing a Poser file with its head morphs renumbered.
#include "morphs/write.h"

#include <new>

#include "mesh/wholefile.h"

MorphsWritten writemorphs(Morphs& f, const std::vector<const int16_t*>& tables, const char* out,
                          const std::string& pmdout, const std::string& ref, MorphCounts& counts, Failures& said,
                          bool spend) {
    bool pair = !f.pmdfile.empty() && !f.pmdonly;
    std::string text, pmd;
    bool ok;
    try {
        ok = renumbermorphs(f, tables, text, counts, said, pair ? &ref : nullptr) &&
             (f.pmdfile.empty() || renumberbinary(f, tables, pmd, said));
        if (spend) f.text = std::string(), f.mapped.release(), f.deltas = std::vector<Delta>();
        if (f.pmdonly) text.swap(pmd);
        ok = ok && (f.pmdonly || packmorphsfor(f, counts, out, text, said));
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        ok = false;
    }
    if (!ok) return morphsNotMade;
    int written = pair ? writewholepair(pmdout.c_str(), pmd, out, text) : writewhole(out, text.data(), text.size());
    if (written == 1) return morphsWritten;
    return pair && written == 0 ? morphsPmdFailed : morphsFailed;
}
