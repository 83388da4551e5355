// Writing a file whole through a scratch file: making it, committing it in
// the target's place, abandoning it; and reading a file whole.
#include "mesh/wholefile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "mesh/mesh.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

int (*FileSync)(FILE* f) = plat::FlushFile;
void (*FolderSync)(const char* dir) = plat::FlushFolder;

int WriteError = 0;

// A failure, and the system's reason for it (any, if it gave none).
static int failed(int err) {
    WriteError = err ? err : EIO;
    return 0;
}
static int failed(const std::error_code& ec) { return failed(ec.default_error_condition().value()); }

std::string writereason(int err) {
    switch (err) {
    case 0: return "";
    case -1: return "the name is empty";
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

// A scratch file in folder dir for the file named base, made new (never an
// existing one of the same name, which may belong to someone else).
static FILE* newscratch(const fs::path& dir, const std::string& base, std::string& name) {
    // note: the base's name in the scratch file's only helps whoever finds
    // one; where it would not fit in a name of 255 bytes it is left out
    std::string lead = base.size() + 23 > 255 ? "" : "." + base;
    // note: not for secrecy, only to make a clash with another writer unlikely;
    // a clash costs one more try
    static uint64_t state = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                            uint64_t(reinterpret_cast<uintptr_t>(&name));
    for (int i = 0; i < 100; i++) {
        state += 0x9E3779B97F4A7C15u;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        char tag[9];
        snprintf(tag, sizeof tag, "%08x", unsigned(z >> 32));
        name = plat::NameOf(dir / plat::PathOf((lead + ".zembrako-" + tag + ".tmp").c_str()));
        FILE* f = plat::FopenNew(name.c_str());
        if (f || errno != EEXIST) return f;
    }
    return nullptr;
}

int wholefile::begin(const char* name) {
    abandon();
    WriteError = 0;
    if (!*name) return failed(-1);
    std::error_code ec;
    fs::path t = plat::PathOf(name);
    fs::file_status st = fs::status(t, ec);  // through any link
    if (fs::is_directory(st)) return failed(EISDIR);
    // note: a link such as /dev/stdout may name a pipe that has no path of
    // its own, so a device or pipe keeps the name given
    bool exists = fs::exists(st);
    copyin = exists && !fs::is_regular_file(st);
    if (!copyin && fs::is_symlink(fs::symlink_status(t, ec))) {
        t = fs::weakly_canonical(t, ec);
        if (ec) return failed(ec);
    }
    target = plat::NameOf(t);
    if (exists && !plat::MayWrite(target.c_str())) return failed(errno);

    std::string base = plat::NameOf(t.filename());
    if (!copyin) {
        f = newscratch(t.parent_path(), base, scratch);
        // a folder that takes no new files: the target can still be written
        if (!f && exists && (errno == EACCES || errno == EPERM)) copyin = true;
    }
    if (copyin) {
        fs::path tmp = fs::temp_directory_path(ec);
        if (ec) return failed(ec);
        f = newscratch(tmp, base, scratch);
    }
    if (!f) {
        scratch.clear();
        return failed(errno);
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
        failed(errno);
        abandon();
    }
    return ok ? 1 : 0;
}

void wholefile::abandon() {
    // note: a writer that gave up left the reason with its stream
    if (f && (ferror(f) || fflush(f) != 0)) failed(errno);
    if (f) fclose(f);
    f = nullptr;
    if (scratch.empty()) return;
    std::error_code ec;
    fs::remove(plat::PathOf(scratch.c_str()), ec);
    scratch.clear();
}

// Copies the file in into the file to; false when not all of it arrived, or
// when to is a file whose data cannot be put on the disk.
static bool copyinto(FILE* in, const char* to) {
    FILE* out = plat::Fopen(to, "wb");
    bool ok = out != nullptr;
    char buf[1 << 16];
    size_t n;
    while (ok && (n = fread(buf, 1, sizeof buf, in)) > 0) ok = fwrite(buf, 1, n, out) == n;
    ok = ok && !ferror(in);
    // note: a device or a pipe has no disk to put it on
    std::error_code ec;
    if (ok && fs::is_regular_file(plat::PathOf(to), ec)) ok = FileSync(out);
    if (!ok) failed(errno);
    if (out && fclose(out) != 0 && ok) ok = failed(errno);
    return ok;
}

int wholefile::commit() {
    if (!close()) return 0;
    std::error_code ec;
    fs::path tmp = plat::PathOf(scratch.c_str()), t = plat::PathOf(target.c_str());
    if (!copyin) {
        fs::file_status st = fs::status(t, ec);
        bool exists = fs::exists(st);
        if (exists) fs::permissions(tmp, st.permissions(), ec);
        if (plat::Rename(scratch.c_str(), target.c_str())) {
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
    if (in) fs::remove(tmp, ec);
    bool ok = in && copyinto(in, target.c_str());
    if (in) fclose(in);
    abandon();
    return ok ? 1 : 0;
}

int writewhole(const char* name, const std::function<bool(FILE*)>& write) {
    wholefile w;
    if (!w.begin(name) || !write(w.f)) return 0;
    return w.commit();
}

int writewhole(const char* name, const char* data, size_t n) {
    return writewhole(name, [&](FILE* f) { return fwrite(data, 1, n, f) == n; });
}

int writewholepair(const char* a, const std::string& da, const char* b, const std::function<bool(FILE*)>& writeb) {
    wholefile wa, wb;
    if (!wa.begin(a) || fwrite(da.data(), 1, da.size(), wa.f) != da.size() || !wa.close()) return 0;
    if (!wb.begin(b) || !writeb(wb.f) || !wb.close()) return -1;
    std::error_code ec;
    bool made = !fs::exists(plat::PathOf(a), ec);
    if (!wa.commit()) return 0;
    if (wb.commit()) return 1;
    // note: a file replaced cannot be had back; a new one goes again
    if (made) fs::remove(plat::PathOf(a), ec);
    return -1;
}

int writewholeall(const std::vector<WholePart>& files) {
    std::vector<wholefile> w(files.size());
    for (size_t i = 0; i < files.size(); i++)
        if (!w[i].begin(files[i].name.c_str()) || !files[i].write(w[i].f) || !w[i].close()) return int(i);
    std::vector<char> made(files.size());
    std::error_code ec;
    for (size_t i = 0; i < files.size(); i++) made[i] = !fs::exists(plat::PathOf(files[i].name.c_str()), ec);
    for (size_t i = 0; i < files.size(); i++) {
        if (w[i].commit()) continue;
        // note: a file replaced cannot be had back; a new one goes again
        int err = WriteError;
        for (size_t k = 0; k < i; k++)
            if (made[k]) fs::remove(plat::PathOf(files[k].name.c_str()), ec);
        WriteError = err;
        return int(i);
    }
    return -1;
}

int writewholepair(const char* a, const std::string& da, const char* b, const std::string& db) {
    return writewholepair(a, da, b, [&](FILE* f) { return fwrite(db.data(), 1, db.size(), f) == db.size(); });
}

ReadResult readwhole(const char* name, std::string& data) {
    // note: a regular file is read straight into the string, in pieces on
    // every core
    size_t had = data.size();
    int got = plat::ReadInto(name, [&](size_t n) {
        data.reserve(had + n);
        Prefault(data.data() + had, n);
        data.resize(had + n);
        return data.data() + had;
    });
    if (got == plat::fileRead) return readDone;
    if (got != plat::fileNone) {
        data.resize(had);
        return got == plat::fileCutShort ? readChanged : readFailed;
    }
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
        Prefault(data.data() + had, size_t(size));
        data.resize(had + size_t(size));
        n = fread(data.data() + had, 1, size_t(size), f);
        data.resize(had + n);
        if (n < size_t(size)) return ferror(f) ? readFailed : readDone;
    }
    char buf[1 << 16];
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
    return ferror(f) ? readFailed : readDone;
}

FILE* tempscratch(const char* base, std::string& name) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) {
        errno = ec.default_error_condition().value();
        return nullptr;
    }
    return newscratch(tmp, plat::NameOf(plat::PathOf(base).filename()), name);
}
