// Writing a Poser file with its head morphs in the order asked for, as the
// window's output command and zembrako-cli's convert-morphs both write it:
// first whether it can be written at all and the renumbering tables
// (planposer), then, once the output's name is known, where each file goes,
// that none goes over a file read, and the write (writeposer).
#pragma once

#include <string>
#include <vector>

#include "morphs/package.h"
#include "morphs/write.h"

// What stops a Poser output, or that it goes on.
enum PoserStop {
    poserGoes,        // planned: it can be written; written: it is
    poserUnfound,     // a path it reads led to no file (p.unfound)
    poserMixed,       // head morphs made from morphs of both heads (which)
    poserUnsure,      // head morphs whose order is not known (which)
    poserSubdivided,  // a head morph with subdivision deltas (file, morph)
    poserNoMemory,    // said says so
    poserRefused,     // the package can't be written so: refusal says why (see planpackage)
    poserPmdUnfound,  // Poser would not find the new binary morph file (pmdout) by its name (ref)
    poserOverRead,    // a file written (over) would go over a file read (read)
    poserNotMade,     // the bytes could not be made: said says why
    poserFailed,      // a file (failed) could not be written, the last of said says why; none was
};

// Whether p can be written with its head morphs (morphs, each with the order
// to renumber it from) in order to, and the tables that renumber each file.
struct PoserPlan {
    PoserStop stop = poserGoes;
    std::vector<size_t> which;  // (mixed, unsure) the morphs at fault, as indexes into morphs
    int file = -1;              // (subdivided) the file, in p.files
    int32_t morph = -1;         //   and the morph's channel in it
    std::vector<std::vector<const int16_t*>> tables;  // per file of p (see renumbermorphs)
};

// Plans the output: refused when a path p reads was found nowhere, when a
// morph is mixed (all of them listed), else when one is unsure, or when
// one has subdivision deltas. Memory that runs out is poserNoMemory, with
// the failure in said.
PoserPlan planposer(const Package& p, const std::vector<PackageMorph>& morphs, Order to, Failures& said);

// What writing it did, and where each file went.
struct PoserWritten {
    PoserStop stop = poserGoes;
    MorphCounts counts;
    std::string refusal;        // (refused) why
    std::string over, read;     // (overread) the file that would be written, and the file read it is
    bool pmdover = false;       //   over is the new binary morph file; readpmd: read is a binary morph file read
    bool readpmd = false;
    std::string failed;         // (failed) the file that could not be written
    // One file written with its binary morph file: where that went, how the
    // text names it and in what form. Empty pmdout for none.
    std::string pmdout, ref;
    PmdNamed how = pmdRuntime;
    PackagePlan plan;           // a package written: where each file went
};

// Writes p as planned to out, whole: a package (p.many()) as writepackage
// writes it, else its one file with its binary morph file beside out (see
// writemorphs). Nothing is written over a file read: inputs (the files the
// caller read, by any name), the files p reads and their binary morph
// files, and the reference head's (ref) files. With spend, a single file's
// text is let go once written.
PoserWritten writeposer(const Reference& ref, Package& p, const PoserPlan& plan, Order to, const char* out,
                        const std::vector<std::string>& inputs, Failures& said, bool spend = false);
