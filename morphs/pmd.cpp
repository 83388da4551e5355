// Reading a binary morph file's table and records, and renumbering targets
// in place.
#include "morphs/pmd.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Big-endian: the bytes 00 00 01 02 give 258. They go through unsigned char because a plain char
// of 128 or more could be negative and spill into the higher bits. Nothing is checked here: the
// caller makes sure that at + 4 is within b.
uint32_t word(const std::string& b, size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(b.data()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putword(std::string& b, size_t at, uint32_t w) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = char(w >> (24 - 8 * i));
}

// The float's bits are copied from the assembled word, so the result doesn't depend on the
// machine's byte order.
float real(const std::string& b, size_t at) {
    uint32_t w = word(b, at);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

const size_t record = 16;  // vertex, dx, dy, dz

// A string of a length byte and its text at p; false when it runs past the end.
bool pstring(const std::string& b, size_t& p, std::string& s) {
    // The first test keeps the subtraction from wrapping below 0. With 10 bytes and p at 7, two
    // bytes remain after the length byte, so a length of 2 passes and leaves p at 10, the end.
    if (p >= b.size() || b.size() - p - 1 < static_cast<unsigned char>(b[p])) return false;
    size_t n = static_cast<unsigned char>(b[p]);
    s.assign(b, p + 1, n);
    p += 1 + n;
    return true;
}

// Targets are counted from 0 in the code and from 1 in messages.
std::string nth(size_t t) { return "target " + std::to_string(t + 1); }

}  // namespace

bool ispmd(std::string_view data) { return data.substr(0, 4) == "PZMD"; }

// On failure why says what is wrong, and p may be left partly filled; its targets and deltas are
// fit for use only after true.
bool parsepmd(Pmd& p, std::string& why) {
    const std::string& b = p.bytes;
    p.targets.clear();
    p.deltas.clear();
    p.end = 0;
    if (!ispmd(b)) return why = "it does not begin \"PZMD\"", false;
    if (b.size() < 20) return why = "it ends before its count of targets", false;
    uint32_t n = word(b, 16);
    // note: an entry takes ten bytes at least, so a damaged count cannot ask
    // for more memory than the file's size
    if (n > (b.size() - 20) / 10) return why = "it is too short for its " + std::to_string(n) + " targets", false;
    try {
        p.targets.resize(n);
        size_t at = 20;
        for (size_t t = 0; t < n; t++) {
            PmdTarget& x = p.targets[t];
            if (!pstring(b, at, x.name) || !pstring(b, at, x.actor) || b.size() - at < 8)
                return why = "it ends inside the table of targets, at " + nth(t), false;
            x.numb = word(b, at);
            x.at = word(b, at + 4);
            at += 8;
        }
        // The lowest data offset bounds the table and the identifiers. With no targets it stays at
        // the file's size, and the checks that follow are skipped.
        size_t data = b.size();
        for (const PmdTarget& x : p.targets) data = std::min<size_t>(data, x.at);
        if (n && data < at) return why = "its data begins inside the table of targets", false;
        if (n && data > at) {
            // note: the identifiers are there only when the data leaves room
            for (size_t t = 0; t < n; t++)
                if (!pstring(b, at, p.targets[t].id) || at > data)
                    return why = "its identifiers run into the data, at " + nth(t), false;
        }
        // Each target's data, checked before anything is reserved for it.
        size_t total = 0;
        for (size_t t = 0; t < n; t++) {
            const PmdTarget& x = p.targets[t];
            if (x.at > b.size() || b.size() - x.at < 4) return why = nth(t) + "'s data lies past the end", false;
            uint64_t count = word(b, x.at);
            // Dividing the room left avoids multiplying an unchecked count: 36 bytes from x.at
            // leave 32 after the count, so 2 records at most.
            if (count > (b.size() - x.at - 4) / record)
                return why = nth(t) + " (" + x.name + ") ends past the end of the file", false;
            total += size_t(count);
        }
        // Sorted by offset, only neighbours need comparing. A target at 100 with 2 records ends at
        // 100 + 4 + 32 = 136, where the next may begin at the earliest. This also bounds total by
        // the file's size, since no bytes are counted twice, so the reserve below can't be
        // inflated.
        std::vector<size_t> order(n);
        for (size_t t = 0; t < n; t++) order[t] = t;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t c) { return p.targets[a].at < p.targets[c].at; });
        for (size_t k = 0; k < n; k++) {
            const PmdTarget& x = p.targets[order[k]];
            size_t e = x.at + 4 + record * word(b, x.at);
            if (k + 1 < n && e > p.targets[order[k + 1]].at)
                return why = "the data of " + nth(order[k]) + " and " + nth(order[k + 1]) + " overlap", false;
            p.end = std::max(p.end, e);
        }
        p.deltas.reserve(total);
        for (size_t t = 0; t < n; t++) {
            PmdTarget& x = p.targets[t];
            x.count = word(b, x.at);
            // The target's records are p.deltas[first, first + count), in file order; renumberpmd
            // relies on both.
            x.first = uint32_t(p.deltas.size());
            for (size_t r = x.at + 4, e = r + record * x.count; r < e; r += record) {
                uint32_t v = word(b, r);
                if (v >= x.numb)
                    return why = nth(t) + " (" + x.name + ") moves vertex " + std::to_string(v) + ", outside 0.." +
                                 std::to_string(int64_t(x.numb) - 1),
                           false;
                p.deltas.push_back(PmdDelta{v, real(b, r + 4), real(b, r + 8), real(b, r + 12)});
            }
        }
    } catch (const std::bad_alloc&) {
        p.targets.clear();
        p.deltas.clear();
        return why = "I can't get enough memory for it", false;
    }
    return true;
}

bool subdivided(const Pmd& p, size_t t) {
    const std::string& id = p.targets[t].id;
    // note: by the name alone, whatever its length is written as
    size_t at = p.bytes.find("SDLEVELS", p.end);
    // Without identifiers id is empty, which find would match anywhere, hence the first test. The
    // search starts at p.end to pass over the targets' data.
    return !id.empty() && at != std::string::npos && p.bytes.find(id, at + 8) != std::string::npos;
}

// tables needs an entry for each target, null to leave that one as it is. A table is indexed by
// old vertex number, so it must cover 0..numb-1, and holds new numbers counted from 1.
bool renumberpmd(const Pmd& p, const std::vector<const int16_t*>& tables, std::string& out) {
    try {
        out = p.bytes;
        std::vector<uint32_t> to, order;
        for (size_t t = 0; t < p.targets.size(); t++) {
            const int16_t* T = tables[t];
            if (!T) continue;
            const PmdTarget& x = p.targets[t];
            to.resize(x.count);
            order.resize(x.count);
            for (uint32_t i = 0; i < x.count; i++) to[i] = uint32_t(T[p.deltas[x.first + i].v] - 1), order[i] = i;
            // note: stable, so that records naming one vertex keep their order
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t c) { return to[a] < to[c]; });
            size_t base = x.at + 4;
            // Records are read from p.bytes, as out is being overwritten, and their offsets copied
            // as raw bytes to stay exact. If vertices 0 and 1 become 2 and 0, order is {1, 0}: the
            // second record is written first, as vertex 0. Sizes don't change, so every offset in
            // the table still holds.
            for (uint32_t i = 0; i < x.count; i++) {
                size_t dst = base + record * i;
                out.replace(dst + 4, record - 4, p.bytes, base + record * order[i] + 4, record - 4);
                putword(out, dst, to[order[i]]);
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}
