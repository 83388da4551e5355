// What went wrong in the core, as a value: the readers, the writers' helpers
// and the allocator's callers hand it back, and the programs tell it (the
// window as a box, zembrako-cli as lines).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The text every memory failure is told with.
inline constexpr const char NOMEMORY[] = "I can't get enough memory";
// The reason given for a file that changed while it was read.
inline constexpr const char CHANGED[] = "the file changed while I read it";
// The reason given for a file that could not be written (the system's
// reason in sys).
inline constexpr const char CANTWRITE[] = "I can't write this file";

// One failure. Memory: file empty, why what it was wanted for ("morphs").
// A bad line: line > 0, why its fault ("<3 args"), text the line as shown.
// Otherwise: file and why ("I can't open this file"), sys the system's
// reason where it gave one.
struct Failure {
    std::string file;    // the file it concerns, as the caller named it; empty for memory
    std::string why;     // the reason, or what memory was wanted for
    long long line = 0;  // the bad line's number (from 1); 0 when no line is at fault
    std::string text;    // the bad line as shown (see shownline)
    std::string sys;     // the system's reason; empty when none

    bool memory() const { return file.empty() && line == 0; }
};
using Failures = std::vector<Failure>;

Failure nomemory(const char* what);
// A failure of file with reason why (and the system's reason sys).
Failure filefailure(const char* file, const char* why, const std::string& sys = std::string());
// A bad line of file: its number, its fault, and its text from b, n bytes
// long (see shownline).
Failure badline(const char* file, long long line, const char* why, const char* b, size_t n);

// A line of a file, or a name from one, as every message shows it: every
// control a terminal would act on as spaces (control bytes and DEL, escape
// sequences, C1 controls), and past SHOWNLINE bytes cut, ending in "...".
constexpr size_t SHOWNLINE = 1023;
std::string shownline(const char* b, size_t n);
inline std::string shownline(const std::string& s) { return shownline(s.data(), s.size()); }

// Names as one message lists them: "A", "A and B", "A, B and C"; past
// LISTEDNAMES names, the first of them and "and N more", so that a file of a
// million names does not make a line of megabytes.
constexpr size_t LISTEDNAMES = 10;
std::string listnames(const std::vector<std::string>& names);

// The box a failure is told in: its text (the file's name, the bad line, or
// NOMEMORY) and its caption (the reason: "line N is bad: ..." for a bad line,
// what memory was wanted for).
std::string failuretext(const Failure& f);
std::string failurecaption(const Failure& f);

// While one lives, every block the allocator (Farrealloc) can't get is added
// to said as a memory failure, on this thread; the one made last wins while
// both live. Without one, a failed allocation is told by its caller's result
// alone.
class Shortfalls {
public:
    explicit Shortfalls(Failures& said);
    ~Shortfalls();
    Shortfalls(const Shortfalls&) = delete;
    Shortfalls& operator=(const Shortfalls&) = delete;

private:
    Failures* was;
};
// Adds a memory failure for what to the live Shortfalls, if any.
void shortfall(const char* what);
