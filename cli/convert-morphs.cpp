// convert-morphs: the head's morphs in Poser's character, pose and injection
// files (.cr2, .pz2, .crz, .pzz) renumbered from one head order to the other,
// with the binary morph file (.pmd) they name, or a binary morph file alone.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "head/head.h"
#include "mesh/wholefile.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "platform/files/files.h"
#include "platform/platform.h"

// Whether out is where standard output goes (/dev/stdout, say).
static bool isstdout(const char* out) {
#ifdef _WIN32
    (void)out;
    return false;  // no such names there, and no inode numbers to compare
#else
    struct stat a, b;
    return fstat(1, &a) == 0 && stat(out, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

// Converts in to out, written whole or not at all, and prints the summary
// line, after "IN: " when named. Returns false when out was not written.
static bool convertmorphsone(const Options& o, const char* in, const char* out, bool named) {
    Morphs f;
    std::string text;
    MorphCounts c;
    // note: anything parses when it has no braces; a file without an actor
    // is no character or pose file, and writing a copy of it helps nobody
    bool read = readmorphs(f, in);
    if (read && !f.actors && !f.pmdonly)
        plat::Warn(nullptr, in, "this is not a Poser character or pose file");
    if (!read || (!f.actors && !f.pmdonly)) {
        fprintf(stderr, "%s: error: %s was not written\n", in, out);
        return false;
    }
    // note: between equal orders nothing is renumbered and the file is
    // written as it was read; without --from each head morph goes from the
    // order its deltas say.
    std::vector<const int16_t*> tables(f.channels.size(), o.to == o.from ? nullptr : o.to == 'n' ? b2n : n2b);
    if (!o.from) {
        std::vector<MorphOrder> told = tellmorphs(f);
        for (const MorphOrder& m : told)
            if (m.order == 'u') {
                fprintf(stderr,
                        "%s: error: I can't tell which order the head morph %s was made in, so %s was not "
                        "written; say --from business or --from nude\n",
                        in, morphname(f, m.channel).c_str(), out);
                return false;
            }
        tables = tablesto(f, told, o.to);
    }
    if (int32_t k = subdividedmorph(f, tables); k >= 0) {
        fprintf(stderr,
                "%s: error: the head morph %s has subdivision deltas, which I can't renumber, so %s was not "
                "written\n",
                in, morphname(f, k).c_str(), out);
        return false;
    }
    // The binary morph file goes beside the output, under its name.
    std::string pmdout, ref, pmd;
    bool pair = !f.pmdfile.empty() && !f.pmdonly;
    if (pair) {
        pmdfor(f, out, pmdout, ref);
        if (pmdout == out || plat::SameFile(pmdout.c_str(), in) || plat::SameFile(pmdout.c_str(), f.pmdfile.c_str())) {
            fprintf(stderr, "%s: error: its binary morph file would be written over %s, so %s was not written\n", in,
                    pmdout.c_str(), out);
            return false;
        }
    }
    bool ok = renumbermorphs(f, tables, text, c, pair ? &ref : nullptr) &&
              (!f.pmdfile.empty() ? renumberbinary(f, tables, pmd) : 1);
    f.text = std::string(), f.deltas = std::vector<Delta>();  // done with; the memory is the result's
    if (f.pmdonly) text.swap(pmd);
    if (!ok || (!f.pmdonly && !packmorphsfor(f, c, out, text))) {
        fprintf(stderr, "%s: error: %s was not written\n", in, out);
        return false;
    }
    // note: the summary must not land in the file when the file is the output
    FILE* say = isstdout(out) ? stderr : stdout;
    int written = pair ? writewholepair(pmdout.c_str(), pmd, out, text) : writewhole(out, text.data(), text.size());
    if (written != 1) {
        cantwrite(written == 0 && pair ? pmdout.c_str() : out);
        if (pair) fprintf(stderr, "%s: error: neither %s nor %s was written\n", in, out, pmdout.c_str());
        return false;
    }
    fprintf(say, "%s%s%d head morphs renumbered, %d channels left as they were\n", named ? in : "",
            named ? ": " : "", c.renumbered, c.left);
    if (pair)
        fprintf(say, "%s%sits binary morph file written as %s, named in %s as %s\n", named ? in : "", named ? ": " : "",
                pmdout.c_str(), out, ref.c_str());
    fflush(say);
    return true;
}

int convertmorphs(const Options& o) {
    size_t n = o.files.size();
    if (!o.to) return usageerror("convert-morphs needs --to business or --to nude");
    if (o.outdir ? n < 1 : n != 2)
        return usageerror("convert-morphs takes IN and OUT, or --out-dir DIR and IN...");
    if (!o.outdir) {
        if (int s = notinput(o)) return s;
        return convertmorphsone(o, o.files[0], o.files[1], false) ? exitOK : exitFile;
    }
    std::vector<std::string> outs;
    if (int s = outdirnames(o, outs)) return s;
    int status = exitOK;
    for (size_t i = 0; i < n; i++)
        if (!convertmorphsone(o, o.files[i], outs[i].c_str(), true)) status = exitFile;
    if (ferror(stdout)) {
        fprintf(stderr, "I can't write the results\n");
        return exitFile;
    }
    return status;
}
