// Writing a loaded head's mesh in an order: renumbered, read back, checked,
// kept; then its material library beside it.
#include "head/output.h"

#include <filesystem>

#include "mesh/wholefile.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

// note: a material library is a page of text; anything far larger named
// there is not one, and is not copied
constexpr size_t MATERIALLIMIT = size_t(64) << 20;

bool checksorder(const LoadedHead& L, Order have) {
    return (L.type != Order::none ? L.type : L.byfaces) == have;
}

// The material library that m names by a relative name, where it lies beside
// input and where it would lie beside out; false when there is none to copy.
static bool materialplaces(const mesh& m, const char* input, const char* out, fs::path& from, fs::path& to) {
    if (!input || !m.mtllib || !*m.mtllib) return false;
    fs::path lib = plat::PathOf(m.mtllib);
    if (lib.is_absolute() || lib.has_root_name() || lib.has_root_directory()) return false;
    from = plat::PathOf(input).parent_path() / lib;
    to = plat::PathOf(out).parent_path() / lib;
    std::error_code ec;
    // note: an output beside its input, or one whose library is already
    // there, names the file it should; a device or a pipe has no folder
    return fs::is_regular_file(plat::PathOf(out), ec) && !fs::exists(fs::symlink_status(to, ec)) &&
           fs::is_regular_file(from, ec);
}

// Copies the library from to to (named so), whole; false, with why in said,
// when it can't be.
static bool copymaterial(const fs::path& from, const std::string& to, Failures& said) {
    std::string bytes, name = plat::NameOf(from);
    ReadResult r = readregular(name.c_str(), bytes, MATERIALLIMIT);
    if (r == readNoMemory) {
        said.push_back(nomemory("material library"));
        return false;
    }
    if (r != readDone) {
        said.push_back(filefailure(name.c_str(), r == readChanged ? CHANGED : "I can't read this file"));
        return false;
    }
    return writewhole(to.c_str(), bytes.data(), bytes.size(), said) == 1;
}

OutputResult writehead(const Reference& ref, LoadedHead& L, const HeadOutput& o, const char* out, LoadedHead& R,
                       Failures& said) {
    OutputResult res;
    wholefile w;
    if (!w.begin(out)) {
        said.push_back(writefailure(out, w.error));
        return res;
    }
    WriteResult written;
    {
        Shortfalls growth(said);
        written = writeinorder(L, o.have, o.want, w.f, objpacking(out), o.back, o.back ? ref.in(o.want) : nullptr);
    }
    if (written == writeNoMemory) return res;  // note: the allocator has said so
    if (written != writeDone || !w.close()) {
        w.abandon();  // note: which tells why a write that gave up failed
        said.push_back(writefailure(out, w.error));
        return res;
    }
    // note: checked by position, or by faces, whenever the head was told so;
    // a head put back in place is known by position when its sculpt is small
    res.readback = loadhead(ref, R, w.scratch.c_str(), o.wholeobject);
    res.told = L.type != Order::none || (o.back && R.type != Order::none) ? R.type : R.byfaces;
    if (res.readback != headFound) {
        res.stop = outputNotReadBack;
        return res;
    }
    if (o.check && res.told != o.want) {
        res.stop = outputOtherOrder;
        return res;
    }
    if (o.back && misplaced(placehead(ref, R, o.want))) {
        res.stop = outputOutOfPlace;
        return res;
    }
    if (!w.commit()) {
        said.push_back(writefailure(out, w.error));
        return res;
    }
    res.stop = outputWritten;
    fs::path from, to;
    if (materialplaces(L.m, o.input, out, from, to)) {
        // note: named as out is, so that its folder reads as the user gave it
        res.material = std::string(out, plat::BareNameAt(out)) + L.m.mtllib;
        res.materialcopied = copymaterial(from, res.material, said);
    }
    return res;
}
