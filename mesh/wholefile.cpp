// Writing a file whole through a scratch file: making it, committing it in
// the target's place, abandoning it; and reading a file whole.
#include "mesh/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "mesh/mesh.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

int (*FileSync)(FILE* f) = plat::FlushFile;
void (*FolderSync)(const char* dir) = plat::FlushFolder;
bool UnnamedScratch = true;

int wholefile::failed(int err) {
    error = err ? err : EIO;
    return 0;
}
int wholefile::failed(const std::error_code& ec) { return failed(ec.default_error_condition().value()); }

Failure writefailure(const char* name, int err) { return filefailure(name, CANTWRITE, writereason(err)); }


std::string writereason(int err) {
    if (err > 0 && (err & INTEMPFOLDER)) {
        std::string folder = plat::TempFolder();
        return "I can't make a scratch file in the temporary folder" + (folder.empty() ? "" : " " + folder) + ": " +
               writereason(err & ~INTEMPFOLDER);
    }
    switch (err) {
    case 0: return "";
    case -1: return "the name is empty";
    case -2: return "this is a symbolic link to a file that does not exist, and I don't write through it";
    case ENXIO: return "nothing reads from it";
    case ENOENT: return "no such folder";
    case ENOTDIR: return "a part of the name is not a folder";
    case EISDIR: return "this is a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case ENOSPC: return "no space left on device";
    case EROFS: return "read-only file system";
    case ENAMETOOLONG: return "the name is too long";
    }
    std::string s = strerror(err);
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = char(s[0] + 32);
    return s;
}

// A name for a scratch file in folder dir for the file named base, each
// call another: .BASE.zembrako-XXXXXXXX.tmp.
static std::string scratchname(const fs::path& dir, const std::string& base) {
    // note: the base's name in the scratch file's only helps whoever finds
    // one; where it would not fit in a name of 255 bytes it is left out
    std::string lead = base.size() + 23 > 255 ? "" : "." + base;
    // note: not for secrecy, only to make a clash with another writer unlikely;
    // a clash costs one more try
    static uint64_t state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            uint64_t(reinterpret_cast<uintptr_t>(&lead));
    state += 0x9E3779B97F4A7C15u;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    char tag[9];
    snprintf(tag, sizeof tag, "%08x", unsigned(z >> 32));
    return plat::NameOf(dir / plat::PathOf((lead + ".zembrako-" + tag + ".tmp").c_str()));
}

// Whether leaf is a name scratchname gives, and no other.
static bool scratchnamed(const std::string& leaf) {
    const std::string tail = ".zembrako-XXXXXXXX.tmp";
    size_t n = leaf.size(), at = n - tail.size();
    if (n < tail.size() || n == tail.size() + 1 || leaf[0] != '.') return false;
    for (size_t i = 0; i < tail.size(); i++) {
        char c = leaf[at + i];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (tail[i] == 'X' ? !hex : c != tail[i]) return false;
    }
    return true;
}

// Removes from folder dir the scratch files a killed run left: of the
// program's naming, this user's, and untouched long enough that no live
// writer still has them.
static void sweep(const fs::path& dir) {
    // note: once for the folder written last, so that a run writing many
    // files into one folder looks through it once
    static fs::path last;
    static bool swept = false;
    if (swept && dir == last) return;
    last = dir, swept = true;
    std::error_code ec;
    for (fs::directory_iterator i(dir.empty() ? fs::path(".") : dir, ec), end; !ec && i != end; i.increment(ec)) {
        std::string name = plat::NameOf(i->path());
        std::error_code gone;
        if (scratchnamed(plat::NameOf(i->path().filename())) && plat::StaleOwnFile(name.c_str(), 15))
            fs::remove(i->path(), gone);
    }
}

// A scratch file in folder dir for the file named base, made new (never an
// existing one of the same name, which may belong to someone else), its name
// kept for the signals' handler.
static FILE* newscratch(const fs::path& dir, const std::string& base, std::string& name) {
    for (int i = 0; i < 100; i++) {
        name = scratchname(dir, base);
        plat::SignalsHeld hold;
        FILE* f = plat::FopenNew(name.c_str());
        if (f) plat::KeepScratch(name.c_str());
        if (f || errno != EEXIST) return f;
    }
    return nullptr;
}

// A scratch file as newscratch makes one, but with no name where the system
// can (then *keep holds it), after the folder's stale ones are swept.
static FILE* makescratch(const fs::path& dir, const std::string& base, std::string& name, int* keep) {
    sweep(dir);
    if (keep && UnnamedScratch) {
        FILE* f = plat::FopenUnnamed(plat::NameOf(dir.empty() ? fs::path(".") : dir).c_str(), keep, name);
        if (f) return f;
    }
    return newscratch(dir, base, name);
}

// Gives the scratch file held by keep a scratch name in folder dir, kept for
// the signals' handler, so that it can be renamed into place.
static bool linkscratch(int keep, const fs::path& dir, const std::string& base, std::string& name) {
    for (int i = 0; i < 100; i++) {
        std::string n = scratchname(dir, base);
        plat::SignalsHeld hold;
        if (plat::LinkUnnamed(keep, n.c_str())) {
            plat::KeepScratch(n.c_str());
            name = n;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

int wholefile::begin(const char* name) {
    abandon();
    error = 0;
    if (!*name) return failed(-1);
    std::error_code ec;
    fs::path t = plat::PathOf(name);
    fs::file_status st = fs::status(t, ec);  // through any link
    if (fs::is_directory(st)) return failed(EISDIR);
    // note: a link to no file would make a file where the link points,
    // perhaps far from where the name says
    bool exists = fs::exists(st);
    if (!exists && fs::is_symlink(fs::symlink_status(t, ec))) return failed(-2);
    // note: a link such as /dev/stdout may name a pipe that has no path of
    // its own, so a device or pipe keeps the name given
    copyin = exists && !fs::is_regular_file(st);
    if (!copyin && fs::is_symlink(fs::symlink_status(t, ec))) {
        t = fs::weakly_canonical(t, ec);
        if (ec) return failed(ec);
    }
    target = plat::NameOf(t);
    if (exists && !plat::MayWrite(target.c_str())) return failed(errno);

    // note: opened now, so that a pipe nothing reads from is refused before
    // anything is made, and found again as it was when the copy goes in
    if (copyin && !(into = plat::FopenInto(target.c_str()))) return failed(errno);
    std::string base = plat::NameOf(t.filename());
    if (!copyin) {
        f = makescratch(t.parent_path(), base, scratch, &keep);
        // a folder that takes no new files: the target can still be written
        if (!f && exists && (errno == EACCES || errno == EPERM)) copyin = true;
    }
    if (copyin) {
        fs::path tmp = fs::temp_directory_path(ec);
        if (ec) return failed(ec.default_error_condition().value() | INTEMPFOLDER);
        f = makescratch(tmp, base, scratch, nullptr);
        if (!f) {
            scratch.clear();
            return failed((errno ? errno : EIO) | INTEMPFOLDER);
        }
    }
    if (!f) {
        scratch.clear();
        int err = errno;
        abandon();
        return failed(err);
    }
    // note: so that a write's failure is not blamed on an earlier call's
    errno = 0;
    return 1;
}

int wholefile::close() {
    if (!f) return scratch.empty() ? 0 : 1;
    // note: a scratch file to be copied into its target is never the file kept
    bool ok = fflush(f) == 0 && !ferror(f) && (copyin || FileSync(f));
    ok = fclose(f) == 0 && ok;
    f = nullptr;
    if (!ok) {
        failed(copyin ? (errno ? errno : EIO) | INTEMPFOLDER : errno);
        abandon();
    }
    return ok ? 1 : 0;
}

void wholefile::abandon() {
    // note: a writer that gave up left the reason with its stream
    if (f && (ferror(f) || fflush(f) != 0)) failed(copyin ? (errno ? errno : EIO) | INTEMPFOLDER : errno);
    if (f) fclose(f);
    f = nullptr;
    if (into) fclose(into);
    into = nullptr;
    if (keep >= 0) plat::CloseUnnamed(keep);
    if (keep < 0 && !scratch.empty()) {
        std::error_code ec;
        fs::remove(plat::PathOf(scratch.c_str()), ec);
        plat::DropScratch(scratch.c_str());
    }
    keep = -1;
    scratch.clear();
}

// Copies the file in into the file to (open as out, else opened here); false
// when not all of it arrived, or when to is a file whose data cannot be put
// on the disk (err then says why). out is closed.
static bool copyinto(FILE* in, const char* to, FILE* out, int& err) {
    if (!out) out = plat::FopenInto(to);
    bool ok = out != nullptr;
    char buf[1 << 16];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in);
    // note: a device or a pipe has no disk to put it on
    std::error_code ec;
    if (ok && fs::is_regular_file(plat::PathOf(to), ec)) ok = FileSync(out);
    if (!ok) err = errno;
    if (out && fclose(out) != 0 && ok) ok = false, err = errno;
    return ok;
}

int wholefile::commit() {
    if (!close()) return 0;
    std::error_code ec;
    fs::path t = plat::PathOf(target.c_str());
    if (keep >= 0) {
        // note: named only now, for the rename
        std::string named;
        if (!linkscratch(keep, t.parent_path(), plat::NameOf(t.filename()), named)) {
            failed(errno);
            abandon();
            return 0;
        }
        plat::CloseUnnamed(keep);
        keep = -1;
        scratch = named;
    }
    fs::path tmp = plat::PathOf(scratch.c_str());
    if (!copyin) {
        fs::file_status st = fs::status(t, ec);
        bool exists = fs::exists(st);
        if (exists) fs::permissions(tmp, st.permissions(), ec);
        if (plat::Rename(scratch.c_str(), target.c_str())) {
            plat::DropScratch(scratch.c_str());
            scratch.clear();
            fs::path dir = t.parent_path();
            FolderSync(dir.empty() ? "." : plat::NameOf(dir).c_str());
            return 1;
        }
        // note: a folder where only a file's owner may replace it (the sticky
        // bit): a file this user may write is then written in place
        bool denied = errno == EACCES || errno == EPERM;
        if (!exists || !denied) {
            failed(errno);
            abandon();
            return 0;
        }
    }
    FILE* in = plat::Fopen(scratch.c_str(), "rb");
    if (!in) failed(errno);
    // note: removed while open where the system allows it, so that a reader
    // that closes a pipe early, ending this process, leaves nothing behind
    if (in) fs::remove(tmp, ec), plat::DropScratch(scratch.c_str());
    bool ok = false;
    if (in) {
        int err = 0;
        ok = copyinto(in, target.c_str(), into, err);
        if (!ok) failed(err);
        into = nullptr;
        fclose(in);
    }
    abandon();
    return ok ? 1 : 0;
}

// Says to said that name could not be written through w, and why.
static void sayfailed(wholefile& w, const char* name, Failures& said) {
    w.abandon();  // note: which tells why a writer that gave up failed
    said.push_back(writefailure(name, w.error));
}

int writewhole(const char* name, const std::function<bool(FILE*)>& write, Failures& said) {
    wholefile w;
    if (w.begin(name) && write(w.f) && w.commit()) return 1;
    sayfailed(w, name, said);
    return 0;
}

int writewhole(const char* name, const char* data, size_t n, Failures& said) {
    return writewhole(name, [&](FILE* f) { return fwrite(data, 1, n, f) == n; }, said);
}

// Whether name is a file, or none yet, and so no device or pipe that a
// copy into it could wait on while signals are held.
static bool renamedinto(const char* name) {
    std::error_code ec;
    fs::file_status st = fs::status(plat::PathOf(name), ec);
    return !fs::exists(st) || fs::is_regular_file(st);
}

int writewholepair(const char* a, const std::string& da, const char* b, const std::function<bool(FILE*)>& writeb,
                   Failures& said) {
    wholefile wa, wb;
    if (!wa.begin(a) || fwrite(da.data(), 1, da.size(), wa.f) != da.size() || !wa.close()) {
        sayfailed(wa, a, said);
        return 0;
    }
    if (!wb.begin(b) || !writeb(wb.f) || !wb.close()) {
        sayfailed(wb, b, said);
        return -1;
    }
    std::error_code ec;
    bool made = !fs::exists(plat::PathOf(a), ec);
    std::optional<plat::SignalsHeld> hold;
    if (renamedinto(a) && renamedinto(b)) hold.emplace();
    if (!wa.commit()) {
        sayfailed(wa, a, said);
        return 0;
    }
    if (wb.commit()) return 1;
    // note: a file replaced cannot be had back; a new one goes again
    if (made) fs::remove(plat::PathOf(a), ec);
    sayfailed(wb, b, said);
    return -1;
}

int writewholeall(const std::vector<WholePart>& files, Failures& said) {
    std::vector<wholefile> w(files.size());
    for (size_t i = 0; i < files.size(); i++)
        if (!w[i].begin(files[i].name.c_str()) || !files[i].write(w[i].f) || !w[i].close()) {
            sayfailed(w[i], files[i].name.c_str(), said);
            return int(i);
        }
    std::vector<char> made(files.size());
    std::error_code ec;
    bool renamed = true;
    for (size_t i = 0; i < files.size(); i++) {
        made[i] = !fs::exists(plat::PathOf(files[i].name.c_str()), ec);
        renamed = renamed && renamedinto(files[i].name.c_str());
    }
    std::optional<plat::SignalsHeld> hold;
    if (renamed) hold.emplace();
    for (size_t i = 0; i < files.size(); i++) {
        if (w[i].commit()) continue;
        // note: a file replaced cannot be had back; a new one goes again
        for (size_t k = 0; k < i; k++)
            if (made[k]) fs::remove(plat::PathOf(files[k].name.c_str()), ec);
        sayfailed(w[i], files[i].name.c_str(), said);
        return int(i);
    }
    return -1;
}

int writewholepair(const char* a, const std::string& da, const char* b, const std::string& db, Failures& said) {
    return writewholepair(a, da, b, [&](FILE* f) { return fwrite(db.data(), 1, db.size(), f) == db.size(); }, said);
}

// Reads the regular file name into data, appended: readwhole's results.
static ReadResult readinto(const char* name, std::string& data) {
    // note: straight into the string, in pieces on every core
    size_t had = data.size();
    int got = plat::ReadInto(name, [&](size_t n) {
        data.reserve(had + n);
        plat::Prefault(data.data() + had, n);
        data.resize(had + n);
        return data.data() + had;
    });
    if (got == plat::fileRead) return readDone;
    if (got == plat::fileNone) return readNotOpened;
    data.resize(had);
    return got == plat::fileCutShort ? readChanged : readFailed;
}

// note: the bytes go straight into data, so running out of memory is met
// here and said as a result, never thrown past the core's edge
template <class Read>
static ReadResult guarded(std::string& data, Read read) {
    size_t had = data.size();
    try {
        return read();
    } catch (const std::bad_alloc&) {
        data.resize(had);
        data.shrink_to_fit();
        return readNoMemory;
    }
}

static ReadResult readregularof(const char* name, std::string& data, size_t limit) {
    std::error_code ec;
    fs::file_status st = fs::status(plat::PathOf(name), ec);
    if (!fs::exists(st)) {
        errno = ENOENT;
        return readNotOpened;
    }
    if (!fs::is_regular_file(st)) return readNotFile;
    auto size = fs::file_size(plat::PathOf(name), ec);
    if (ec) return readFailed;
    if (size > limit) return readTooLarge;
    if (size == 0) return readDone;
    // note: ReadInto opens only a regular file, and without waiting, should
    // the name have come to name something else since
    ReadResult r = readinto(name, data);
    return r == readNotOpened ? readFailed : r;
}

ReadResult readregular(const char* name, std::string& data, size_t limit) {
    return guarded(data, [&] { return readregularof(name, data, limit); });
}

static ReadResult readwholeof(const char* name, std::string& data) {
    // note: anything but a regular file (an empty one, a pipe) is read as it comes
    if (ReadResult r = readinto(name, data); r != readNotOpened) return r;
    size_t had = data.size();
    FILE* f = plat::Fopen(name, "rb");
    if (!f) return readNotOpened;
    struct Closer {
        FILE* f;
        ~Closer() { fclose(f); }
    } closer{f};
    std::error_code ec;
    auto size = fs::file_size(plat::PathOf(name), ec);
    size_t n;
    if (!ec && size > 0) {
        // note: straight into the string, not through a buffer: a large file
        // is copied once
        data.reserve(had + size_t(size));
        plat::Prefault(data.data() + had, size_t(size));
        data.resize(had + size_t(size));
        n = fread(data.data() + had, 1, size_t(size), f);
        data.resize(had + n);
        if (n < size_t(size)) return ferror(f) ? readFailed : readDone;
    }
    char buf[1 << 16];
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    return ferror(f) ? readFailed : readDone;
}

ReadResult readwhole(const char* name, std::string& data) {
    return guarded(data, [&] { return readwholeof(name, data); });
}

int tempfile::open(const char* base) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) {
        errno = ec.default_error_condition().value();
        return 0;
    }
    f = makescratch(tmp, plat::NameOf(plat::PathOf(base).filename()), name, &keep);
    return f ? 1 : 0;
}

int tempfile::close() {
    int ok = f && fclose(f) == 0;
    f = nullptr;
    return ok;
}

tempfile::~tempfile() {
    if (f) fclose(f);
    if (keep >= 0) {
        plat::CloseUnnamed(keep);
    } else if (!name.empty()) {
        std::error_code ec;
        fs::remove(plat::PathOf(name.c_str()), ec);
        plat::DropScratch(name.c_str());
    }
}
