// Writing a file whole: what is written goes to a scratch file and takes the
// target's place only when complete and on the disk, so that a failed write,
// a crash or a power cut leaves an existing file untouched, and a failed
// write never leaves a scratch file behind.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct wholefile {
    FILE* f = nullptr;    // the scratch file, open for binary writing after begin
    std::string scratch;  // its name, to read it back between close and commit

    // Opens a scratch file for writing the file name (UTF-8). A symbolic link
    // keeps pointing at the file it names. The scratch file lies beside that
    // file, so that it is put in place whole, by renaming; in the temporary
    // folder when the target is a device or a pipe, or an existing file whose
    // folder takes no new files: it is then copied into the target. Returns
    // 0, with nothing made, when name is an existing file this user may not
    // write or no scratch file can be made.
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

    wholefile() = default;
    wholefile(const wholefile&) = delete;
    wholefile& operator=(const wholefile&) = delete;

private:
    std::string target;  // the file really written (links followed)
    bool copyin = false; // put in place by copying into target
};

// What puts a written file on the disk (plat::FlushFile, plat::FlushFolder):
// a file's data, 0 when it may not be there; a folder's names, nothing
// said when the system cannot. Tests replace them to watch the order of the
// steps or to make a sync fail.
extern int (*FileSync)(FILE* f);
extern void (*FolderSync)(const char* dir);

// What became of reading a file whole.
enum ReadResult {
    readDone,       // every byte is in data
    readNotOpened,  // the file could not be opened: errno says why
    readFailed,     // a read failed part way
    readChanged,    // the file was cut short while it was read (CHANGED)
};
// Appends the bytes of the file name (UTF-8) to data, in one block where
// its size is known. A file is read, never mapped, so that another program cutting it short is readChanged, not a
// fault. Throws std::bad_alloc when there is no memory for them.
ReadResult readwhole(const char* name, std::string& data);

// Writes the n bytes at data to the file name whole (see wholefile). Returns
// 0 on failure, the file as it was.
int writewhole(const char* name, const char* data, size_t n);
// The same, the bytes put into the scratch file by write as they are made,
// so that they need not be held whole; write returns false when it could
// not make or write them all, and the file then stays as it was.
int writewhole(const char* name, const std::function<bool(FILE*)>& write);

// Writes two files whole, for a file that needs the other (a Poser file and
// its binary morph file): both are written out before either takes its
// place, and when the second cannot take its place the first, if it is new,
// is removed again. Returns 1 when both are written; 0 when a, -1 when b
// could not be (WriteError says why), and neither is then left.
int writewholepair(const char* a, const std::string& da, const char* b, const std::string& db);
// The same, b's bytes put into its scratch file by writeb (see writewhole).
int writewholepair(const char* a, const std::string& da, const char* b, const std::function<bool(FILE*)>& writeb);

// A file of several to write whole together: its name, and what puts its
// bytes into its scratch file (see writewhole).
struct WholePart {
    std::string name;
    std::function<bool(FILE*)> write;
};
// Writes files whole, all or none, as writewholepair writes two: every one
// written out before any takes its place, and when one cannot take its
// place those put in place before it that are new are removed again.
// Returns -1 when all are written, else the index of the one that could not
// be (WriteError says why).
int writewholeall(const std::vector<WholePart>& files);

// Why the last write through a wholefile failed: the system's errno value,
// -1 for an empty name, 0 when no failure is known. Set when begin, close
// or commit fails, and when a scratch file that could not be written is
// abandoned (so also once a writer that gave up has returned).
extern int WriteError;
// The reason err in the program's words, for a line of its own under "I
// can't write this file": "no such folder", "no space left on device", ...;
// empty for 0.
std::string writereason(int err);

// A new scratch file in the temporary folder, named after the file base,
// open for binary writing, its name in name; the caller removes it. Null,
// with errno set, when none can be made.
FILE* tempscratch(const char* base, std::string& name);
