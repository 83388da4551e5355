// Files by name, the same on every system: names are UTF-8 (on Linux, bytes
// as they are). On Windows each call is the wide-character one, so that any
// name Windows allows can be opened and written, whatever the code page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace plat {

// fopen by name.
FILE* Fopen(const char* name, const char* mode);

// Opens name for binary reading only when it is a regular file, never
// waiting; null otherwise (errno EINVAL when it is no regular file).
FILE* FopenRegular(const char* name);

// Makes the file name and opens it for binary writing; null when it cannot,
// with errno EEXIST when something of that name is there already.
FILE* FopenNew(const char* name);

// Opens the existing file name (a device or a pipe, say) for writing into it
// in place, a regular file emptied first, never waiting: a pipe or a socket
// that nothing reads from is refused at once, with errno ENXIO. Null, with
// errno set, when it cannot be opened.
FILE* FopenInto(const char* name);

// Puts what was written to f on the disk: its buffer flushed, then its data
// synced (fdatasync; FlushFileBuffers on Windows). 0, with errno set, when
// that fails: the data may not be on the disk.
int FlushFile(FILE* f);

// Starts putting what was written to f so far on the disk, without waiting
// for it: called as a big file is written, its sync at the end (FlushFile)
// then waits for less. Does nothing where the system cannot.
void WriteBehind(FILE* f);

// Puts the names in folder dir on the disk (after a rename into it). Does
// nothing where the system cannot: a file system that does not sync
// folders, and Windows, where Rename writes through.
void FlushFolder(const char* dir);

// Renames the file from to to, replacing what is there; on Windows the
// rename is on the disk when it returns. 0, with errno set (EACCES when
// refused), on failure.
int Rename(const char* from, const char* to);

// Nonzero when this user may write the existing file name (on Windows: it
// has no read-only attribute).
int MayWrite(const char* name);

// Nonzero when the names a and b reach one and the same existing file
// (through links, hard or symbolic, or in another spelling).
int SameFile(const char* a, const char* b);

// What became of reading a regular file whole (ReadInto, LoadFile).
enum {
    fileCutShort = -2,  // it held fewer bytes than it had when opened: it changed while it was read
    fileFailed = -1,    // a read failed (errno says why)
    fileNone = 0,       // no regular file to read: none of that name, not a regular file, an empty one
    fileRead = 1,       // every byte read
};

// Reads the regular file name whole: opens it, has into(n) give room for
// its n bytes, and fills that, in pieces on every core. Returns one of the
// above; into is called only when the file is there to read. A file is
// read, never mapped, so that one cut short by another program while it is
// read is a failure, not a fault.
int ReadInto(const char* name, const std::function<char*(size_t)>& into);
// The same as *size bytes at *data, to be let go with Unmap: mapped where
// the system can (see LoadedChanged), else in memory of its own (under huge
// pages on Linux). The bytes are not to be written.
int LoadFile(const char* name, const void** data, size_t* size);
void Unmap(const void* data, size_t size);
// Whether the file LoadFile loaded at data has lost bytes since: on Linux
// it is mapped (no fresh memory, no copy), and what another program cuts
// from it then reads as zeros. Never on Windows, where a mapped file cannot
// be cut short.
bool LoadedChanged(const void* data);

// Called, when set, once a file that ReadInto or LoadFile is to read is
// open and its size known, before any of it is read. Tests set it to change
// the file at that moment.
extern void (*FileOpened)(const char* name);

// A name as a path of the standard library, and a path as a name.
std::filesystem::path PathOf(const char* name);
std::string NameOf(const std::filesystem::path& p);

// Scratch files that the program's end by a signal (SIGINT, SIGTERM, SIGHUP)
// takes with it: a name is kept here while a scratch file exists under it,
// and the handler removes what is kept before the signal ends the program as
// it would have. Up to 64 names at once, each shorter than 4096 bytes; one
// more is not kept. Nothing is removed on Windows, where no handler is put.
void KeepScratch(const char* name);
void DropScratch(const char* name);
// Puts the handler in place, once, from each program's main; a signal that
// was ignored stays ignored.
void RemoveScratchOnSignals();
// While one is alive, those signals wait, and end the program only when the
// last is gone: steps that must not be cut apart, such as making a scratch
// file and keeping its name, or the renames of files that go together.
struct SignalsHeld {
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// A new file with no name in folder dir, open for binary writing, where the
// system makes such files (Linux's O_TMPFILE): it goes with the program,
// however that ends. *keep holds it once f is closed, and name reaches it
// for reading back until keep is closed (CloseUnnamed). Null, with nothing
// made, where it cannot be made so (Windows, or a file system that refuses).
FILE* FopenUnnamed(const char* dir, int* keep, std::string& name);
// Gives the file held by keep the name name; 0, with errno set (EEXIST when
// something of that name is there), on failure.
int LinkUnnamed(int keep, const char* name);
void CloseUnnamed(int keep);

// Nonzero when name is a regular file of this user's (not a link), last
// written more than minutes ago; 0 on Windows.
int StaleOwnFile(const char* name, int minutes);

// The processors this process may run on, for the readers' threads: fewer
// than the machine has where the process is held to some of them (as by
// taskset or a container's CPU set), at least 1.
unsigned Cores();

// Starting the readers' threads at once: a new thread is otherwise often
// left waiting on the caller's processor for milliseconds before the
// system moves it to an idle one. PlaceThread puts the thread t, the w-th
// (w >= 1), on the w-th other processor of the process's own set; the
// thread, once running, calls UnplaceThread to be free to move again. Both
// do nothing where the system does not let them.
void PlaceThread(std::thread& t, int w);
void UnplaceThread();

// The bytes of memory the machine can give now without swapping (on Linux
// MemAvailable, on Windows the available physical memory); 0 when it can't
// be told.
uint64_t AvailableMemory();

// Moves f to byte off from its start, past 2 GiB too; false when it can't.
bool Seek(FILE* f, int64_t off);
// The length of the open file f, which is left at its start; -1 when it
// can't be told.
int64_t FileLength(FILE* f);

// Asks for huge pages under [p, p + n) when it is big (8 MiB or more): a
// big read spent half its time faulting in 4 KiB pages. Does nothing where
// the system cannot.
void Hugepages(void* p, size_t n);
// Maps the pages that lie wholly inside [p, p + n) at once, before they are
// written: one call costs much less than a page fault per page; a big one
// asks for huge pages first. Does nothing where the system cannot.
void Prefault(void* p, size_t n);

// A regular file's bytes, mapped read-only where the system can, so that
// they need not be copied in: data[0, size), then at least VIEWSLACK zero
// bytes. Another program may cut the file short while it is mapped: the
// bytes it lost then read as zeros, never as a fault, and ViewCut tells it.
// Linux only; elsewhere, and for an empty file or one that cannot be
// mapped, MapView returns false and the file is to be read as before.
constexpr size_t VIEWSLACK = 64;
struct FileView {
    const char* data = nullptr;
    size_t size = 0;
    size_t span = 0;  // what is mapped
    int slot = -1;    // where the fault handler finds it
};
// Maps the open file f (at its start) whole into v; false, v empty, when
// it can't.
bool MapView(FILE* f, FileView& v);
// Maps in the pages of v's [from, from + n) at once, before they are read:
// one call costs less than a fault every few pages.
void ViewAhead(const FileView& v, size_t from, size_t n);
// The same for [p, p + n) of a file LoadFile mapped (or any memory mapped
// for reading).
void MapAhead(const void* p, size_t n);
// Whether v lost bytes to the file being cut short since it was mapped.
bool ViewCut(const FileView& v);
// Lets v go; v is then empty.
void Unview(FileView& v);

// Where the bare name in a path name starts: after its last folder
// separator ('/', and on Windows '\\' and a drive's "C:"); 0 when it has none.
size_t BareNameAt(const char* name);

// Whether the names of files are told apart regardless of case (Windows):
// the window then shows them lower-cased.
#ifdef _WIN32
inline constexpr bool CaseBlindNames = true;
#else
inline constexpr bool CaseBlindNames = false;
#endif

// Whether the file named is where standard output goes (/dev/stdout, say);
// false on Windows, which has no such names.
bool IsStandardOutput(const char* name);

// The folder the program keeps its settings in: %APPDATA%\ZEMBRAKO on
// Windows, else $XDG_CONFIG_HOME/zembrako (when absolute) or
// ~/.config/zembrako; "" when none can be named. Not made here.
std::string SettingsFolder();

// The temporary folder's name, also where the system refuses it as one (as
// the environment names it); "" when none is named.
std::string TempFolder();

// The program's arguments as names: argv itself, except on Windows, where
// they come again from the wide command line as UTF-8 (kept for the run).
char** Arguments(int argc, char** argv);

#ifdef _WIN32
// UTF-8 and the wide characters of the Windows calls; what does not convert
// gives an empty string.
std::wstring Wide(const char* s);
std::string Utf8(const wchar_t* w);
#endif

}  // namespace plat
