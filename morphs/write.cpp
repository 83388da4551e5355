// Writing a Poser file with its head morphs renumbered.
#include "morphs/write.h"

#include <new>
#include <optional>

#include "mesh/wholefile.h"
#include "morphs/packing.h"
#include "platform/files/files.h"

// A binary morph file read alone: made whole, then written.
static MorphsWritten writepmdonly(Morphs& f, const std::vector<const int16_t*>& tables, const char* out,
                                  MorphCounts& counts, Failures& said) {
    std::string text, pmd;
    bool ok;
    try {
        ok = renumbermorphs(f, tables, text, counts, said) && renumberbinary(f, tables, pmd, said);
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        ok = false;
    }
    if (!ok) return morphsNotMade;
    return writewhole(out, pmd.data(), pmd.size(), said) ? morphsWritten : morphsFailed;
}

// What is written between two starts of the disk's part (plat::WriteBehind).
constexpr size_t WRITEBEHIND = size_t(8) << 20;

MorphsWritten writemorphs(Morphs& f, const std::vector<const int16_t*>& tables, const char* out,
                          const std::string& pmdout, const std::string& ref, MorphCounts& counts, Failures& said,
                          bool spend) {
    if (f.pmdonly) return writepmdonly(f, tables, out, counts, said);
    bool pair = !f.pmdfile.empty();
    std::string pmd;
    GzipHeader h;
    bool packs;
    try {
        if (pair && !renumberbinary(f, tables, pmd, said)) return morphsNotMade;
        packs = packsfor(f, out, h);
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        return morphsNotMade;
    }
    // note: the text goes into the scratch file a piece at a time as it is
    // renumbered (and compressed), so that it is never held whole
    bool made = true, asread = false;
    auto write = [&](FILE* fp) {
        std::optional<GzipWriter> gz;
        if (packs) gz.emplace(fp, h);
        if (gz && !gz->ok) {
            said.push_back(nomemory("morphs"));  // zlib could not start
            made = false;
            return false;
        }
        // note: the disk starts on what is written every few MB, so that the
        // sync at the end waits for the last of it only
        size_t behind = 0;
        TextPut put = [&](const char* p, size_t n) {
            if (gz) return gz->put(p, n);
            if (fwrite(p, 1, n, fp) != n) return false;
            if ((behind += n) >= WRITEBEHIND) plat::WriteBehind(fp), behind = 0;
            return true;
        };
        int r = renumbermorphs(f, tables, put, counts, said, pair ? &ref : nullptr);
        made = r != 0;
        // note: a text cut short under its mapping was copied as zeros
        if (made && f.mapped.changed()) {
            said.push_back(filefailure(f.mapped.name.c_str(), CHANGED));
            made = false;
            return false;
        }
        // note: a compressed text that came out the same keeps the file's
        // own bytes, which another compressor (or another level) made: this
        // scratch file goes, and they are written in its place
        asread = r == 1 && gz && f.compressed && counts.same;
        return r == 1 && !asread && (!gz || gz->finish());
    };
    // note: a write given up because the bytes could not be made is no
    // failure of the file's
    Failures wrote;
    int written = pair ? writewholepair(pmdout.c_str(), pmd, out, write, wrote) : writewhole(out, write, wrote);
    if (asread) {
        auto bytes = [&](FILE* fp) {
            int r = putpacked(f, fp, said);
            made = r >= 0;
            return r == 1;
        };
        wrote.clear();
        written = pair ? writewholepair(pmdout.c_str(), pmd, out, bytes, wrote) : writewhole(out, bytes, wrote);
    }
    if (spend)
        f.text = std::string(), f.mapped.release(), f.deltas = std::vector<Delta>(),
        f.values = std::vector<dline::Packed>();
    if (!made) return morphsNotMade;
    if (written == 1) return morphsWritten;
    said.insert(said.end(), wrote.begin(), wrote.end());
    return pair && written == 0 ? morphsPmdFailed : morphsFailed;
}
