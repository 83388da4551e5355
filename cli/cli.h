// Pieces of zembrako-cli shared between its source files.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "head/order.h"
#include "head/workflow.h"
#include "picture/view.h"

// A mesh read from a file with its head found (see loadhead).
using Loaded = LoadedHead;

// Every failure of a command is one line, "FILE: error: REASON"; these give
// the reasons and write the lines.

// A failure met reading file as one line's reason: a memory failure "I can't
// get enough memory (WHAT)", a bad line "line N is bad: WHY ("TEXT")", any
// other its reason with the system's; after "OTHER: " when it concerns
// another file than file.
std::string failureline(const char* file, const Failure& f);
// Writes "FILE: error: REASON" to out.
void sayerror(FILE* out, const char* file, const std::string& reason);
// Why file can't be read, told before opening it: "no such file", "this is a
// folder", "this is not a file I can read" (a pipe, a device); "" for a
// regular file, and for one whose state can't be had (its read says why).
std::string unreadable(const char* file);
// Whether file is there to read; when it is not, writes its one line to out
// (see unreadable). Ask before anything opens it: a pipe would hold the
// program.
bool readable(FILE* out, const char* file);
// Adds what the failures of reading file say to says, a line each (see
// failureline).
void tell(const char* file, const Failures& said, std::vector<std::string>& says);
// Writes what was said about file: when failed, "FILE: error: " and the
// first line to out; every further line to standard error after "FILE: ".
void saynamed(FILE* out, const char* file, const std::vector<std::string>& says, bool failed);

// Reads file as loadhead does, keeping the messages that reading shows. On
// a failure writes "FILE: error: " and the first reason to out, and under it
// the indented lines of printfailure; every further message goes to
// standard error after "FILE: ", so that each names its file. Returns
// loadhead's result (badMesh for a file unreadable refuses).
HeadResult loadnamed(const Reference& ref, Loaded& L, const char* file, bool wholeobject, FILE* out);

// Reads file as loadhead does. On a failure writes "FILE: error: " and the
// first reason to standard error, with the indented lines of printfailure
// under it, and returns false.
bool loadorsay(const Reference& ref, Loaded& L, const char* file, bool wholeobject);

// Writes the indented lines that explain a failure (the head group's vertex
// count, a missing head group in a 3502-point object).
void printfailure(FILE* out, const Loaded& L, HeadResult f);

// Writes the indented lines for a head in neither order of ref: where it
// lies when it is a reference head placed (see lookslike), then the
// business/nude suggestion.
void printneither(FILE* out, const Reference& ref, const Loaded& L);

// Writes the indented evidence lines: each order's distance, the count of
// vertexes exactly on its positions, and how many of the head's edges are
// the reference's in each numbering.
void printevidence(FILE* out, const Reference& ref, const Loaded& L);

// With the built-in stand-in as ref, writes the indented line that says a
// real Poser head can't be told by it (for morphs: that it is one possible
// cause), and names the character to take the reference from when one is
// given.
void printstandin(FILE* out, const Reference& ref, bool morph, const char* character = nullptr);

// For a head in order (Business or Nude): where it lies against the reference
// (see placehead); when misplaced, the indented line that says so, and with
// verbose the fit's figures. With the stand-in as the reference and a head
// not told by position, says that only a gross placement of a real head is
// told, when anything else was said. Returns the placement.
Placement printplacement(FILE* out, const Reference& ref, const Loaded& L, Order order, bool verbose);

// Writes "IN: error: I can't write OUT: WHY" when the last of said is the
// write's own failure (WHY the system's reason); when said holds another
// failure, "IN: error: REASON, so OUT was not written" with the first.
void cantwrite(const char* in, const char* out, const Failures& said);

// What the command line asked for.
struct Options {
    std::vector<const char*> files;  // the operands, in order
    const char* outdir = nullptr;    // --out-dir
    bool morph = false;              // --morph-target
    bool verbose = false;            // --verbose
    bool align = false;              // --align
    Order to = Order::none, from = Order::none;  // --to, --from: Business or Nude
    ViewMode mode = ViewMode::own;               // --mode
    ViewAxis view = ViewAxis::x;                 // --view
    int width = 800, height = 600;   // --size
    const char* reference = nullptr; // --reference
    const char* morphname = nullptr; // --morph: the head morph render draws
    // --order CHANNEL=business|nude, as often as given: a head morph's order,
    // over its verdict
    std::vector<std::pair<std::string, Order>> orders;
};

// Exit statuses.
enum { exitOK = 0, exitFile = 1, exitUsage = 2 };

// The text of --help.
extern const char usage[];
// Reports a usage error on standard error in one line ("zembrako-cli: error:
// WHY; try 'zembrako-cli --help'"); returns exitUsage.
int usageerror(const std::string& why);
// A usage error that concerns file: "FILE: error: WHY"; returns exitUsage.
int usageerror(const char* file, const std::string& why);

// The order a loaded head was found in: by position, else by its faces
// (none when neither tells).
inline Order foundorder(const Loaded& L) { return L.type != Order::none ? L.type : L.byfaces; }

// The output names of --out-dir: DIR and each IN's own name. A usage error
// (returned) when two would be the same file or one is an input; else DIR
// made where it is missing, exitFile when it can't be; exitOK otherwise.
int outdirnames(const Options& o, const Reference& ref, std::vector<std::string>& outs);
// For the commands of IN OUT: a usage error (returned) when OUT is IN
// itself, by any name, or a reference head's file (see referencefiles);
// exitOK otherwise.
int notinput(const Options& o, const Reference& ref);
// The file read that out is, by any name: one of the first inputs
// operands, or a reference head's file; "" when it is none.
std::string readfile(const Options& o, const Reference& ref, const std::string& out, size_t inputs);

// The commands, a file each; o.files holds the operands, ref is the
// reference head in use. Each returns the exit status.
int rewrite(const Options& o, const Reference& ref);        // IN OUT
int identify(const Options& o, const Reference& ref);       // FILE...
int convert(const Options& o, const Reference& ref);        // IN OUT, or IN... with --out-dir
int render(const Options& o, const Reference& ref);         // IN OUT.svg
int convertmorphs(const Options& o, const Reference& ref);  // IN OUT, or IN... with --out-dir
int referencecmd(const Options& o, const Reference& ref);   // nothing, use FILE, or forget

// Takes the head in file (as the read command finds it against ref, or, with
// wholeobject, a 3502-point object) and checks it against the published
// facts in either order. On success fills pos with its Business positions
// and returns its order (Business or Nude); else writes why to standard
// error and returns none.
Order takereference(const Reference& ref, Loaded& L, const char* file, std::vector<XYZ>& pos,
                    bool wholeobject = true);
