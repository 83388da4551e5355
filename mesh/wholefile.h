// Writing a file whole: what is written goes to a scratch file and takes the
// target's place only when complete and on the disk, so that a failed write,
// a crash or a power cut leaves an existing file untouched, and a failed
// write never leaves a scratch file behind. Where the system can, a scratch
// file has no name until it is put in place, so that not even a killed
// program leaves it; one with a name is removed by a signal that ends the
// program (plat::KeepScratch), and a stale one that a killed run left is
// removed when the program next makes one in that folder.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "mesh/failure.h"

struct wholefile {
    FILE* f = nullptr;    // the scratch file, open for binary writing after begin
    std::string scratch;  // its name, to read it back between close and commit
                          // (for one with no name in its folder, a name that
                          // reaches it through the process)

    // Opens a scratch file for writing the file name (UTF-8). A symbolic link
    // keeps pointing at the file it names; one that names no file is refused
    // (error -2), as cp refuses it. The scratch file lies beside that
    // file, so that it is put in place whole, by renaming; in the temporary
    // folder when the target is a device or a pipe, or an existing file whose
    // folder takes no new files: it is then copied into the target. A device
    // or a pipe is opened here, never waiting: one that nothing reads from is
    // refused (ENXIO). Returns 0, with nothing made, when name is an existing
    // file this user may not write or no scratch file can be made.
    int begin(const char* name);
    // Closes the scratch file, its data on the disk (FileSync) when it is to
    // be renamed; 0 (and abandoned) when not all of what was written reached
    // it or the disk.
    int close();
    // Closes the scratch file if open and puts it in the target's place,
    // keeping the permissions of the file it replaces; then the target's
    // folder is synced (FolderSync), so that the rename too is on the disk.
    // A file copied into its target is synced there. Returns 0 on failure.
    // The scratch file is gone either way.
    int commit();
    // Closes and removes the scratch file; the target stays as it was.
    void abandon();
    ~wholefile() { abandon(); }

    // Why the last begin, close or commit failed: the system's errno value,
    // -1 for an empty name, -2 for a symbolic link to no file, 0 when no
    // failure is known; with INTEMPFOLDER added when it was the scratch file
    // in the temporary folder. Also set when a scratch file that could not be
    // written is abandoned (so once a writer that gave up has returned).
    int error = 0;

    wholefile() = default;
    wholefile(const wholefile&) = delete;
    wholefile& operator=(const wholefile&) = delete;

private:
    std::string target;  // the file really written (links followed)
    bool copyin = false; // put in place by copying into target
    int keep = -1;       // what holds a scratch file with no name
    FILE* into = nullptr;  // a device or a pipe target, open from begin on

    int failed(int err);  // error = err (EIO for none); returns 0
    int failed(const std::error_code& ec);
};

// What puts a written file on the disk (plat::FlushFile, plat::FlushFolder):
// a file's data, 0 when it may not be there; a folder's names, nothing
// said when the system cannot. Tests replace them to watch the order of the
// steps or to make a sync fail.
extern int (*FileSync)(FILE* f);
extern void (*FolderSync)(const char* dir);
// Whether scratch files are made with no name where the system can; tests
// turn it off to see the named ones at work.
extern bool UnnamedScratch;

// What became of reading a file whole.
enum ReadResult {
    readDone,       // every byte is in data
    readNotOpened,  // the file could not be opened: errno says why
    readFailed,     // a read failed part way
    readNotFile,    // (readregular) not a regular file: a folder, a pipe, a device
    readTooLarge,   // (readregular) larger than the limit
    readChanged,    // the file was cut short while it was read (CHANGED)
    readNoMemory,   // no memory for its bytes (NOMEMORY)
};
// Appends the bytes of the file name (UTF-8) to data, in one block where
// its size is known. A file is read, never mapped, so that another program cutting it short is readChanged, not a
// fault. readNoMemory, data as it was, when there is no memory for them.
ReadResult readwhole(const char* name, std::string& data);
// The same for a file named inside another file: only a regular file of at
// most limit bytes, opened without waiting, so that a pipe or a device named
// there can neither hold the read nor fill the memory.
ReadResult readregular(const char* name, std::string& data, size_t limit);

// Writes the n bytes at data to the file name whole (see wholefile). Returns
// 0 on failure, the file as it was, after its writefailure to said.
int writewhole(const char* name, const char* data, size_t n, Failures& said);
// The same, the bytes put into the scratch file by write as they are made,
// so that they need not be held whole; write returns false when it could
// not make or write them all, and the file then stays as it was.
int writewhole(const char* name, const std::function<bool(FILE*)>& write, Failures& said);

// Writes two files whole, for a file that needs the other (a Poser file and
// its binary morph file): both are written out before either takes its
// place, and when the second cannot take its place the first, if it is new,
// is removed again. Returns 1 when both are written; 0 when a, -1 when b
// could not be, and neither is then left. A signal that ends the program
// waits while they take their places, so that it leaves the old pair or the
// new one; a kill or a crash between the two renames leaves the new a beside
// the old b. The one that could not be written has its writefailure in said.
int writewholepair(const char* a, const std::string& da, const char* b, const std::string& db, Failures& said);
// The same, b's bytes put into its scratch file by writeb (see writewhole).
int writewholepair(const char* a, const std::string& da, const char* b, const std::function<bool(FILE*)>& writeb,
                   Failures& said);

// A file of several to write whole together: its name, and what puts its
// bytes into its scratch file (see writewhole).
struct WholePart {
    std::string name;
    std::function<bool(FILE*)> write;
};
// Writes files whole, all or none, as writewholepair writes two: every one
// written out before any takes its place, and when one cannot take its
// place those put in place before it that are new are removed again; a
// signal waits, as for writewholepair. Returns -1 when all are written, else
// the index of the one that could not be, its writefailure in said.
int writewholeall(const std::vector<WholePart>& files, Failures& said);

// Added to wholefile::error when it was the scratch file in the temporary
// folder (see wholefile::begin) that could not be made or written.
constexpr int INTEMPFOLDER = 1 << 24;
// The failure of writing the file name for the reason err (wholefile::error):
// why CANTWRITE, sys the reason in the program's words (writereason).
Failure writefailure(const char* name, int err);
// The reason err in the program's words, for a line of its own under "I
// can't write this file": "no such folder", "no space left on device", ...;
// empty for 0. With INTEMPFOLDER, the temporary folder is blamed: "I can't
// make a scratch file in the temporary folder /tmp: no space left on device".
std::string writereason(int err);

// A scratch file in the temporary folder, named after the file base, to be
// written through f and read back by name; removed when dropped.
struct tempfile {
    FILE* f = nullptr;  // open for binary writing after open
    std::string name;

    // 0, with errno set, when none can be made.
    int open(const char* base);
    // Closes f, the file still there to read; 0, with errno set, when not
    // all of what was written reached it.
    int close();
    ~tempfile();

    tempfile() = default;
    tempfile(const tempfile&) = delete;
    tempfile& operator=(const tempfile&) = delete;

private:
    int keep = -1;
};
