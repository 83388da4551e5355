// Morph packages: a Poser file whose "readScript PATH" lines name other
// Poser files (an orchestrating pose, each file it reads an injection pose
// with its morphs inline or in a binary morph file), read with every file it
// reads, their head morphs told, and written converted: every file that
// carries head morphs beside the output, the files naming them written to
// name the new ones, all whole or none.
#pragma once

#include <string>
#include <vector>

#include "head/order.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/write.h"

// How deep readScript lines are followed: the file opened reads files that
// read files, and so on, this many levels.
const int PACKAGEDEPTH = 4;

// A file of a package.
struct PackageFile {
    std::string path;   // as found; the file opened as it was given
    int parent = -1;    // the file whose readScript names it first; -1 for the file opened
    int depth = 0;      // 0 for the file opened
    Morphs f;
    std::vector<int> reads;  // for each of f.scripts: the file it names, in Package::files; -1 when none was read
};

// A readScript path that led to no file read.
struct Unfound {
    int file;      // the file that names it
    size_t script; // which of its scripts
    std::vector<std::string> places;  // where it was looked for; empty when it lies too deep
};

struct Package {
    std::vector<PackageFile> files;  // the file opened, then each file read after the file that reads it
    std::vector<Unfound> unfound;
    // Whether this is more than one file: the file opened names others.
    bool many() const { return files.size() > 1 || !unfound.empty(); }
};

// Reads file as readmorphs reads it (in place as readmorphsinplace with
// inplace), then every Poser file its readScript lines name, and theirs, at
// most PACKAGEDEPTH levels down, each file once (a path naming one already
// read is given its index): a path is looked for as a binary morph file's
// is (findpmd). A path found nowhere goes to p.unfound. Returns 0, after
// the failure to said (naming the file), when a file found cannot be read.
int readpackage(Package& p, const char* file, Failures& said, bool inplace = false);

// A head morph of a package.
struct PackageMorph {
    int file;      // in Package::files
    MorphOrder m;  // as tellmorphs tells it
};
// Every head morph of p, file by file, told on ref (see tellmorphs), into
// told. Returns false, with told empty and the memory failure in said, when
// memory runs out.
bool tellpackage(const Reference& ref, const Package& p, std::vector<PackageMorph>& told, Failures& said);

// "I can't find PATH, which FILE reads (looked for at A or B)".
std::string unfoundtext(const Package& p, const Unfound& u);

// Why f has no head morph, for "this file has no head morph: ...": where its
// morphs are ("its morphs are on lEye:1 and BODY:1, none on the head"),
// that it only reads other files, or what a head morph is.
std::string noheadmorph(const Package& p);

// Where writing a package puts each file: the file opened to the output, each
// other file that carries head morphs (or reads one that does) beside it
// under its name with the order written in, each with its binary morph file;
// every other file is not written, and is named as it was where Poser still
// finds it from the file naming it, else as Poser finds it from there.
struct PackagePlan {
    std::vector<std::string> out;     // per file: where it goes; "" when it is not written
    std::vector<std::string> pmdout;  // per file: its binary morph file's; "" without one
    std::vector<std::string> pmdref;  // and how its text names it
    std::vector<PmdNamed> pmdhow;
    std::vector<std::vector<TextSwap>> swaps;  // per file written: its paths as written now
    std::vector<std::string> refs;    // per file written but the first: how the file naming it names it
};

// The plan for writing p to out, the files read written in order to. ""
// when it can be written, else why not ("two files it reads would both be
// written as X", "its file X would be written over ..."): nothing is written
// over a file of the package or its binary morph files, and every name the
// new files give is one Poser finds.
std::string planpackage(const Package& p, Order to, const char* out, PackagePlan& plan);

// Writes p as planned, each file's head morphs renumbered through its tables
// (tables[file], see renumbermorphs), all whole or none (writewholeall).
// counts sums every file's. On morphsFailed, failed names the file that
// could not be written, and the last of said says why (writefailure).
MorphsWritten writepackage(Package& p, const std::vector<std::vector<const int16_t*>>& tables,
                           const PackagePlan& plan, MorphCounts& counts, Failures& said, std::string& failed);
