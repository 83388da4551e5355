// Files by name: UTF-8 inside, the wide calls at the edge on Windows.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace plat {

void (*FileOpened)(const char* name) = nullptr;

fs::path PathOf(const char* name) {
    return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(name)));
}

std::string NameOf(const fs::path& p) {
    std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

#ifdef _WIN32

std::wstring Wide(const char* s) {
    int n = s ? MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0) : 0;
    if (n <= 0) return L"";
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
    w.resize(size_t(n - 1));
    return w;
}

std::string Utf8(const wchar_t* w) {
    int n = w ? WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (n <= 0) return "";
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

FILE* Fopen(const char* name, const char* mode) {
    std::wstring n = Wide(name);
    if (n.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return _wfopen(n.c_str(), Wide(mode).c_str());
}

FILE* FopenNew(const char* name) {
    std::wstring n = Wide(name);
    if (n.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    int fd = _wopen(n.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
}

FILE* FopenRegular(const char* name) {
    FILE* f = Fopen(name, "rb");
    struct _stat64 st;
    if (f && (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)) {
        fclose(f);
        errno = EINVAL;
        return nullptr;
    }
    return f;
}

// note: no pipe here waits for a reader on opening
FILE* FopenInto(const char* name) { return Fopen(name, "wb"); }

int MayWrite(const char* name) { return _waccess(Wide(name).c_str(), 2) == 0; }

int FlushFile(FILE* f) {
    if (fflush(f) != 0) return 0;
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))))) {
        errno = EIO;
        return 0;
    }
    return 1;
}

void FlushFolder(const char*) {}
void WriteBehind(FILE*) {}

int Rename(const char* from, const char* to) {
    std::wstring f = Wide(from), t = Wide(to);
    if (f.empty() || t.empty()) {
        errno = ENOENT;
        return 0;
    }
    if (MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
    switch (GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    case ERROR_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO;
    }
    return 0;
}

// The volume and index that tell a file; false when it cannot be opened.
static bool identity(const char* name, BY_HANDLE_FILE_INFORMATION& info) {
    // note: no access asked for, so that files open elsewhere still answer;
    // the backup flag lets a folder be opened too
    HANDLE h = CreateFileW(Wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

// The file name opened for reading when it is a file on a disk, not empty,
// that memory can hold, its size in n; INVALID_HANDLE_VALUE otherwise.
static HANDLE openregular(const char* name, size_t& n) {
    HANDLE h = CreateFileW(Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    LARGE_INTEGER s;
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &s) && s.QuadPart > 0 && uint64_t(s.QuadPart) <= SIZE_MAX) {
        n = size_t(s.QuadPart);
        if (FileOpened) FileOpened(name);
        return h;
    }
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
}

int ReadInto(const char* name, const std::function<char*(size_t)>& into) {
    size_t n;
    HANDLE h = openregular(name, n);
    if (h == INVALID_HANDLE_VALUE) return fileNone;
    struct Closer {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } closer{h};
    char* p = into(n);
    for (size_t at = 0; at < n;) {
        DWORD got = 0;
        if (!::ReadFile(h, p + at, DWORD(std::min<size_t>(n - at, size_t(1) << 30)), &got, nullptr)) {
            errno = EIO;
            return fileFailed;
        }
        if (got == 0) return fileCutShort;
        at += got;
    }
    return fileRead;
}

int LoadFile(const char* name, const void** data, size_t* size) {
    size_t n;
    HANDLE h = openregular(name, n);
    if (h == INVALID_HANDLE_VALUE) return fileNone;
    void* p = nullptr;
    // note: the view keeps the mapping open once both handles are closed
    HANDLE m = CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (m) {
        p = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
        CloseHandle(m);
    }
    // note: a file mapped cannot be cut short, but it may have been before
    LARGE_INTEGER s;
    bool cut = GetFileSizeEx(h, &s) && uint64_t(s.QuadPart) < n;
    CloseHandle(h);
    if (p && !cut) {
        *data = p;
        *size = n;
        return fileRead;
    }
    if (p) UnmapViewOfFile(p);
    return cut ? fileCutShort : fileFailed;
}

void Unmap(const void* data, size_t) { UnmapViewOfFile(data); }

int SameFile(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// note: a console's Ctrl+C ends the program while the scratch file is
// open, which Windows does not let another thread remove
void KeepScratch(const char*) {}
void DropScratch(const char*) {}
void RemoveScratchOnSignals() {}
SignalsHeld::SignalsHeld() {}
SignalsHeld::~SignalsHeld() {}

FILE* FopenUnnamed(const char*, int*, std::string&) {
    errno = ENOSYS;
    return nullptr;
}
int LinkUnnamed(int, const char*) {
    errno = ENOSYS;
    return 0;
}
void CloseUnnamed(int) {}

int StaleOwnFile(const char*, int) { return 0; }

char** Arguments(int argc, char** argv) {
    int n = 0;
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!w || n != argc) {
        if (w) LocalFree(w);
        return argv;
    }
    static std::vector<std::string> args;
    static std::vector<char*> ptrs;
    args.clear();
    for (int i = 0; i < n; i++) args.push_back(Utf8(w[i]));
    LocalFree(w);
    ptrs.clear();
    for (std::string& s : args) ptrs.push_back(s.data());
    ptrs.push_back(nullptr);
    return ptrs.data();
}

#else

FILE* Fopen(const char* name, const char* mode) { return fopen(name, mode); }

FILE* FopenNew(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f) close(fd);
    return f;
}

FILE* FopenRegular(const char* name) {
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    FILE* f = nullptr;
    if (fstat(fd, &st) != 0) {
    } else if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
    } else {
        f = fdopen(fd, "rb");
    }
    if (!f) {
        int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

FILE* FopenInto(const char* name) {
    // note: without O_NONBLOCK a pipe with no reader holds the open until
    // one comes, for ever if none does; writing then waits as usual
    int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    FILE* f = nullptr;
    if (fstat(fd, &st) == 0 && (!S_ISREG(st.st_mode) || ftruncate(fd, 0) == 0) && flags >= 0 &&
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

int FlushFile(FILE* f) { return fflush(f) == 0 && fdatasync(fileno(f)) == 0; }

void WriteBehind(FILE* f) {
#ifdef __linux__
    // note: a failure here is told by the sync at the end
    if (fflush(f) == 0) sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)f;
#endif
}

void FlushFolder(const char* dir) {
    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // note: some file systems refuse to sync a folder (EINVAL); the rename
    // stands all the same
    fsync(fd);
    close(fd);
}

int Rename(const char* from, const char* to) { return rename(from, to) == 0; }

// note: the effective ids, as opening the file would use them
int MayWrite(const char* name) { return faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0; }

// The file name opened for reading when it is a regular file of n bytes,
// not empty, that memory can hold; -1 otherwise.
static int openregular(const char* name, size_t& n) {
    // note: a pipe with no writer would hold the open for ever
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && uintmax_t(st.st_size) <= SIZE_MAX) {
        n = size_t(st.st_size);
        if (FileOpened) FileOpened(name);
        return fd;
    }
    close(fd);
    return -1;
}

// Reads the n bytes of fd into p, in a piece for each core, at least 4 MiB
// each, read at once.
static int readpieces(int fd, char* p, size_t n) {
    size_t pieces = std::clamp<size_t>(n >> 22, 1, Cores());
    std::atomic<int> result{fileRead}, err{0};
    auto readpiece = [&](size_t k) {
        size_t b = n / pieces * k, e = k + 1 == pieces ? n : n / pieces * (k + 1);
        while (b < e) {
            ssize_t r = pread(fd, p + b, e - b, off_t(b));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) err = errno;
                int was = fileRead;
                result.compare_exchange_strong(was, r == 0 ? fileCutShort : fileFailed);
                return;
            }
            b += size_t(r);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < pieces; k++) {
        try {
            helpers.emplace_back(readpiece, k);
        } catch (const std::system_error&) {
            readpiece(k);
        }
    }
    readpiece(0);
    for (std::thread& t : helpers) t.join();
    if (result == fileFailed) errno = err;
    return result;
}

int ReadInto(const char* name, const std::function<char*(size_t)>& into) {
    size_t n;
    int fd = openregular(name, n);
    if (fd < 0) return fileNone;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    return readpieces(fd, into(n), n);
}

#ifdef __linux__
static bool mapfd(int fd, size_t n, FileView& v);
static void keepfd(const FileView& v, int fd);
static bool lostbytes(const FileView& v);
#endif

int LoadFile(const char* name, const void** data, size_t* size) {
    size_t n;
    int fd = openregular(name, n);
    if (fd < 0) return fileNone;
#ifdef __linux__
    // note: mapped, the text costs no fresh pages and no copy; the file
    // stays open, so that a cut under the view is told (LoadedChanged)
    FileView v;
    if (mapfd(fd, n, v)) {
        keepfd(v, fd);
        if (lostbytes(v)) {
            Unmap(v.data, n);
            return fileCutShort;
        }
        *data = v.data;
        *size = n;
        return fileRead;
    }
#endif
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    int r = fileFailed;
    if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
        // note: a file's worth of fresh 4 KiB pages cost more to fault in
        // than its copy
        madvise(p, n, MADV_HUGEPAGE);
#endif
        r = readpieces(fd, static_cast<char*>(p), n);
        if (r != fileRead) munmap(p, n);
    }
    close(fd);
    if (r != fileRead) return r;
    *data = p;
    *size = n;
    return fileRead;
}

#ifdef __linux__
static bool unviewat(const void* data);
#else
static bool unviewat(const void*) { return false; }
#endif

void Unmap(const void* data, size_t size) {
    if (!unviewat(data)) munmap(const_cast<void*>(data), size);
}

int SameFile(const char* a, const char* b) {
    struct stat x, y;
    return stat(a, &x) == 0 && stat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

char** Arguments(int, char** argv) { return argv; }

// The names kept for the handler: fixed slots, so that it reads them with no
// lock and no memory of its own.
namespace {
struct ScratchSlot {
    std::atomic<int> state{0};  // 0 free, 1 kept, 2 being filled
    char name[4096];
};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the slots");
ScratchSlot slots[64];
std::atomic<unsigned> nextslot{0};
std::atomic<int> held{0}, pending{0};
const int endings[] = {SIGINT, SIGTERM, SIGHUP};

void endby(int sig) {
    for (ScratchSlot& k : slots)
        if (k.state.load() == 1) unlink(k.name);
    signal(sig, SIG_DFL);
    raise(sig);
}

void onsignal(int sig) {
    int err = errno;
    if (held.load() > 0) {
        pending.store(sig);
        // note: the holder may have let go before the signal was put down
        if (held.load() > 0 || pending.exchange(0) == 0) {
            errno = err;
            return;
        }
    }
    endby(sig);
}
}  // namespace

void KeepScratch(const char* name) {
    size_t n = strlen(name);
    if (n >= sizeof slots[0].name) return;
    // note: taken in turn, so that a slot just let go is the last taken
    // again: a handler on another thread may still be reading it
    for (size_t i = 0; i < std::size(slots); i++) {
        ScratchSlot& k = slots[nextslot.fetch_add(1) % std::size(slots)];
        int free = 0;
        if (!k.state.compare_exchange_strong(free, 2)) continue;
        memcpy(k.name, name, n + 1);
        k.state.store(1);
        return;
    }
}

void DropScratch(const char* name) {
    for (ScratchSlot& k : slots)
        if (k.state.load() == 1 && strcmp(k.name, name) == 0) {
            k.state.store(0);
            return;
        }
}

void RemoveScratchOnSignals() {
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : endings) sigaddset(&sa.sa_mask, sig);
    // note: a signal held back must not fail the writes it waits for
    sa.sa_flags = SA_RESTART;
    for (int sig : endings) {
        struct sigaction was;
        if (sigaction(sig, nullptr, &was) == 0 && !(was.sa_flags & SA_SIGINFO) && was.sa_handler == SIG_DFL)
            sigaction(sig, &sa, nullptr);
    }
}

SignalsHeld::SignalsHeld() { held.fetch_add(1); }

SignalsHeld::~SignalsHeld() {
    if (held.fetch_sub(1) != 1) return;
    if (int sig = pending.exchange(0)) endby(sig);
}

FILE* FopenUnnamed(const char* dir, int* keep, std::string& name) {
#ifdef O_TMPFILE
    int fd = open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    int k = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::string n = k >= 0 ? "/proc/self/fd/" + std::to_string(k) : "";
    struct stat st;
    // note: the file is read back and linked in through /proc, and without
    // it has no use
    FILE* f = k >= 0 && stat(n.c_str(), &st) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!f) {
        close(fd);
        if (k >= 0) close(k);
        errno = EOPNOTSUPP;
        return nullptr;
    }
    *keep = k;
    name = n;
    return f;
#else
    (void)dir, (void)keep, (void)name;
    errno = EOPNOTSUPP;
    return nullptr;
#endif
}

int LinkUnnamed(int keep, const char* name) {
    std::string from = "/proc/self/fd/" + std::to_string(keep);
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
}

void CloseUnnamed(int keep) { close(keep); }

int StaleOwnFile(const char* name, int minutes) {
    struct stat st;
    return lstat(name, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
           st.st_mtime < time(nullptr) - time_t(minutes) * 60;
}

#endif

unsigned Cores() {
#ifdef __linux__
    // note: the count of the machine's processors ignores the process's own
    // set, and threads beyond it only take turns
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
#endif
    unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

void PlaceThread(std::thread& t, int w) {
#ifdef __linux__
    cpu_set_t set;
    if (w < 1 || sched_getaffinity(0, sizeof set, &set) != 0) return;
    int mine = sched_getcpu(), n = CPU_COUNT(&set) - (mine >= 0 && CPU_ISSET(mine, &set) ? 1 : 0);
    if (n < 1) return;
    int k = (w - 1) % n;
    for (int c = 0; c < CPU_SETSIZE; c++) {
        if (!CPU_ISSET(c, &set) || c == mine) continue;
        if (k-- == 0) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(c, &one);
            pthread_setaffinity_np(t.native_handle(), sizeof one, &one);
            return;
        }
    }
#else
    (void)t;
    (void)w;
#endif
}

void UnplaceThread() {
#ifdef __linux__
    // note: the process's set is its first thread's
    cpu_set_t set;
    if (sched_getaffinity(getpid(), sizeof set, &set) == 0) sched_setaffinity(0, sizeof set, &set);
#endif
}

uint64_t AvailableMemory() {
#ifdef _WIN32
    MEMORYSTATUSEX m;
    m.dwLength = sizeof m;
    return GlobalMemoryStatusEx(&m) ? uint64_t(m.ullAvailPhys) : 0;
#else
#ifdef __linux__
    // note: what can be had without swapping, the cache that can go among it;
    // the free pages alone leave the cache out
    if (FILE* f = fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && fgets(line, sizeof line, f)) found = sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        fclose(f);
        if (found) return uint64_t(kb) * 1024;
    }
#endif
#ifdef _SC_AVPHYS_PAGES
    long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0) return uint64_t(pages) * uint64_t(size);
#endif
    return 0;
#endif
}

size_t BareNameAt(const char* name) {
    size_t at = 0;
    for (size_t i = 0; name[i]; i++)
#ifdef _WIN32
        if (name[i] == '/' || name[i] == '\\' || (name[i] == ':' && i == 1)) at = i + 1;
#else
        if (name[i] == '/') at = i + 1;
#endif
    return at;
}

bool IsStandardOutput(const char* name) {
#ifdef _WIN32
    (void)name;
    return false;  // no such names there, and no inode numbers to compare
#else
    struct stat a, b;
    return fstat(1, &a) == 0 && stat(name, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

std::string SettingsFolder() {
#ifdef _WIN32
    const wchar_t* a = _wgetenv(L"APPDATA");
    if (!a || !*a) return "";
    return Utf8(a) + "\\ZEMBRAKO";
#else
    // note: a relative XDG_CONFIG_HOME is to be ignored
    const char* x = getenv("XDG_CONFIG_HOME");
    if (x && x[0] == '/') return std::string(x) + "/zembrako";
    const char* h = getenv("HOME");
    if (!h || !*h) return "";
    return std::string(h) + "/.config/zembrako";
#endif
}

std::string TempFolder() {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (!ec) return NameOf(tmp);
#ifndef _WIN32
    for (const char* v : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* d = getenv(v); d && *d) return d;
#endif
    return "";
}

bool Seek(FILE* f, int64_t off) {
#ifdef _WIN32
    return _fseeki64(f, off, SEEK_SET) == 0;
#else
    return fseeko(f, off_t(off), SEEK_SET) == 0;
#endif
}

int64_t FileLength(FILE* f) {
#ifdef _WIN32
    if (_fseeki64(f, 0, SEEK_END)) return -1;
    int64_t n = _ftelli64(f);
#else
    if (fseeko(f, 0, SEEK_END)) return -1;
    int64_t n = ftello(f);
#endif
    return Seek(f, 0) ? n : -1;
}

#ifdef __linux__
// The pages the system maps and advises on; a huge page is a run of them.
static const uintptr_t pagesize = 4096;
static uintptr_t pageup(uintptr_t a) { return (a + pagesize - 1) & ~(pagesize - 1); }
static uintptr_t pagedown(uintptr_t a) { return a & ~(pagesize - 1); }
#endif

void Hugepages(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
    if (n >= (size_t(8) << 20)) {
        uintptr_t b = pageup(reinterpret_cast<uintptr_t>(p)), e = pagedown(reinterpret_cast<uintptr_t>(p) + n);
        madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
    }
#else
    (void)p;
    (void)n;
#endif
}

#ifdef __linux__
// Asks the system to map [b, e), whole pages, at once; an older kernel
// refuses it, and the pages then fault in as they are met.
static void populate(uintptr_t b, uintptr_t e, int advice) {
    if (e > b) madvise(reinterpret_cast<void*>(b), e - b, advice);
}
#endif

void Prefault(void* p, size_t n) {
    Hugepages(p, n);
#ifdef MADV_POPULATE_WRITE
    // note: only the pages wholly inside, which nothing else writes
    populate(pageup(reinterpret_cast<uintptr_t>(p)), pagedown(reinterpret_cast<uintptr_t>(p) + n), MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)n;
#endif
}


#ifdef __linux__
// The views the fault handler knows: fixed slots, read with no lock. A
// fault in one is a file cut short under it; the page is then mapped again
// as zeros and the view marked.
namespace {
struct ViewSlot {
    std::atomic<uintptr_t> from{0}, to{0};
    std::atomic<int> cut{0};
    std::atomic<int> taken{0};
    int fd = -1;  // the file, kept open by LoadFile; its owner's alone
    size_t size = 0;
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "the handler reads the views");
ViewSlot views[16];
struct sigaction beforebus;

void onbus(int sig, siginfo_t* si, void* ctx) {
    uintptr_t a = reinterpret_cast<uintptr_t>(si->si_addr);
    for (ViewSlot& v : views)
        if (a >= v.from.load() && a < v.to.load()) {
            // note: the system call itself, so that no sanitizer takes the
            // page's new zeros for a write racing the readers: the system
            // puts the page in place whole
            int err = errno;
            long r = syscall(SYS_mmap, pagedown(a), pagesize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            errno = err;
            if (r != -1) {
                v.cut.store(1);
                return;
            }
        }
    // note: not a view's: what was there before handles it, or it ends the
    // program as it would have (a fault, once it is raised again)
    if (beforebus.sa_flags & SA_SIGINFO) {
        if (beforebus.sa_sigaction) return beforebus.sa_sigaction(sig, si, ctx);
    } else if (beforebus.sa_handler == SIG_IGN) {
        if (si->si_code <= 0) return;  // sent, not a fault: ignored as before
    } else if (beforebus.sa_handler != SIG_DFL) {
        return beforebus.sa_handler(sig);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void watchbus() {
    static const bool done = [] {
        struct sigaction sa = {};
        sa.sa_sigaction = onbus;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        return sigaction(SIGBUS, &sa, &beforebus) == 0;
    }();
    (void)done;
}
}  // namespace

static bool mapfd(int fd, size_t n, FileView& v) {
    v = FileView{};
    if (n == 0 || n > SIZE_MAX - 2 * pagesize - VIEWSLACK) return false;
    size_t span = pageup(n + VIEWSLACK);
    int slot = -1;
    for (int i = 0; i < int(std::size(views)) && slot < 0; i++) {
        int free = 0;
        if (views[i].taken.compare_exchange_strong(free, 1)) slot = i;
    }
    if (slot < 0) return false;
    // note: zeros first, then the file over them: what lies past its end,
    // to a page past the last byte, reads as zeros
    void* z = mmap(nullptr, span, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (z == MAP_FAILED) {
        views[slot].taken.store(0);
        return false;
    }
    if (mmap(z, pageup(n), PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        munmap(z, span);
        views[slot].taken.store(0);
        return false;
    }
    watchbus();
    ViewSlot& k = views[slot];
    k.cut.store(0);
    k.fd = -1;
    k.size = n;
    k.from.store(reinterpret_cast<uintptr_t>(z));
    k.to.store(reinterpret_cast<uintptr_t>(z) + pageup(n));
    v.data = static_cast<const char*>(z);
    v.size = n;
    v.span = span;
    v.slot = slot;
    return true;
}

static void keepfd(const FileView& v, int fd) { views[v.slot].fd = fd; }

// Whether the file of v lost bytes: a cut page, or a file now shorter.
static bool lostbytes(const FileView& v) {
    const ViewSlot& k = views[v.slot];
    struct stat st;
    return k.cut.load() != 0 || (k.fd >= 0 && (fstat(k.fd, &st) != 0 || uintmax_t(st.st_size) < v.size));
}

// The view whose bytes start at data, as mapfd made it; slot -1 for none.
static FileView viewat(const void* data) {
    FileView v;
    for (int i = 0; i < int(std::size(views)) && data && v.slot < 0; i++)
        if (views[i].taken.load() && views[i].from.load() == reinterpret_cast<uintptr_t>(data)) {
            v.data = static_cast<const char*>(data);
            v.size = views[i].size;
            v.span = pageup(v.size + VIEWSLACK);
            v.slot = i;
        }
    return v;
}

static bool unviewat(const void* data) {
    FileView v = viewat(data);
    if (v.slot < 0) return false;
    Unview(v);
    return true;
}

bool LoadedChanged(const void* data) {
    FileView v = viewat(data);
    return v.slot >= 0 && lostbytes(v);
}
#else
bool LoadedChanged(const void*) { return false; }
#endif

bool MapView(FILE* f, FileView& v) {
    v = FileView{};
#ifdef __linux__
    struct stat st;
    int fd = fileno(f);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return false;
    return mapfd(fd, size_t(st.st_size), v);
#else
    (void)f;
    return false;
#endif
}

void ViewAhead(const FileView& v, size_t from, size_t n) {
    if (!v.data || from >= v.size) return;
    MapAhead(v.data + from, n < v.size - from ? n : v.size - from);
}

void MapAhead(const void* p, size_t n) {
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    populate(pagedown(reinterpret_cast<uintptr_t>(p)), pageup(reinterpret_cast<uintptr_t>(p) + n), MADV_POPULATE_READ);
#else
    (void)p;
    (void)n;
#endif
}

bool ViewCut(const FileView& v) {
#ifdef __linux__
    return v.slot >= 0 && views[v.slot].cut.load() != 0;
#else
    (void)v;
    return false;
#endif
}

void Unview(FileView& v) {
#ifdef __linux__
    if (v.slot >= 0) {
        ViewSlot& k = views[v.slot];
        k.from.store(0);
        k.to.store(0);
        munmap(const_cast<char*>(v.data), v.span);
        if (k.fd >= 0) close(k.fd);
        k.fd = -1;
        k.taken.store(0);
    }
#endif
    v = FileView{};
}

}  // namespace plat
