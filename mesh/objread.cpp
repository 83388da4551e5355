// The OBJ reader: a counting pass that sizes every array once, then the
// reading pass that fills the arrays in place. Both passes split the file
// into blocks cut at line ends and read several blocks at once: the counts
// of the blocks before a block give the index of its first record of every
// kind, so each block writes its own stretch of every array; groups and
// materials are named in file order once all blocks are read. Compressed
// geometry (a gzip stream of an OBJ file, .obz) is unpacked first.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "mesh/failure.h"
#include "mesh/gzip.h"
#include "mesh/mesh.h"
#include "mesh/objblocks.h"
#include "mesh/objread.h"
#include "mesh/objlines.h"
#include "mesh/objnumbers.h"
#include "mesh/workers.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

// The reader's sizes, as measured on two to eight cores.
constexpr size_t BLOCKSIZE = size_t(1) << 20;        // a block's nominal size (OBJBlockSize)
constexpr int64_t MOSTBLOCKS = int64_t(1) << 20;     // a bigger file has bigger blocks instead
constexpr int64_t PARALLELSIZE = int64_t(4) << 20;   // a smaller file is read by one worker
constexpr size_t PIECESIZE = size_t(256) << 10;      // the most read at a time within a block
static_assert(MOSTBLOCKS <= INT_MAX, "blocks are numbered by int");

size_t OBJBlockSize = BLOCKSIZE;
int OBJWorkers = 0;
size_t OBJUnpackLimit = GZIPLIMIT;

// Opens file; shown names it in the failure when it cannot be opened.
static FILE* openfile(const char* file, const char* shown, Failures& said) {
    FILE* fp = plat::Fopen(file, "rb");
    if (!fp) said.push_back(filefailure(shown, "I can't open this file"));
    return fp;
}

// One corner "v", "v/t", "v//n" or "v/t/n" from the token at p into c: the
// vertex number from its start, the texture number after its first '/',
// the normal number after the next '/' (0 for each one missing). Returns
// the token's end.
static inline const char* corner(const char* p, const char* e, long long c[3]) {
    const char* start = p;
    // note: the common corners, numbers and slashes alone, without a search
    // for the slashes; anything else in the token goes the long way
    p = integer(p, e, &c[0]);
    c[1] = c[2] = 0;
    if (*p == '/') {
        p = integer(p + 1, e, &c[1]);
        if (*p == '/') p = integer(p + 1, e, &c[2]);
    }
    if (p == e || issep(static_cast<unsigned char>(*p))) return p;
    p = integer(start, e, &c[0]);
    c[1] = c[2] = 0;
    for (int k = 1; k < 3; k++) {
        while (p < e && *p != '/' && !issep(static_cast<unsigned char>(*p))) ++p;
        if (p == e || *p != '/') break;
        p = integer(p + 1, e, &c[k]);
    }
    return skiptoken(p, e);
}

namespace {

// Records of each kind in a stretch of the file, and its lines that are not
// blank; ng and nmat count "g" and "usemtl" lines.
struct Counts {
    int64_t lines, np, nt, nd, nf, nq, ng, nmat;
};

// A group's or material's name where a block first meets it.
struct Name {
    std::string text;
    bool mat;        // a material's name, else a group's
    int64_t line;    // its line's number in the file
    int64_t offset;  // where its line starts in the file
    Counts before;   // the block's records before its line
};

// One block of the file, and what the passes made of it.
struct Block {
    int64_t from, to;                   // the lines that start in [from, to)
    Counts n{};                         // counted
    Counts first{};                     // the index of its first record of each kind
    Counts got{};                       // read, up to a bad line
    const char* bad = nullptr;          // the bad line's reason; null when none
    bool changed = false;               // the file no longer holds what was counted
    std::string shown;                  // the bad line as its failure shows it
    std::vector<Name> names;            // names first met in the block, in order
    size_t namesbeforeface = SIZE_MAX;  // names met before its first face
    int16_t endg = -1, endmt = -1;      // block-local group and material current at its end
    bool hasmtllib = false;
    std::string mtllib;  // its first "mtllib" name
    int64_t mtlline = 0;
};

// What went wrong on a worker, for the calling thread to show.
enum Fault { faultNone, faultOpen, faultMemory };

// Passes over the blocks of a file: in place where it is mapped, else one
// stream and buffer per worker.
struct Pass {
    const char* file = nullptr;
    const char* shown = nullptr;  // the name failures give: the file read, not its unpacked text
    Failures* said = nullptr;
    int workers = 1;
    size_t chunk = 1;  // the most read at a time within a block
    std::unique_ptr<BlockFile[]> f;
    plat::FileView view;  // the file mapped whole, when it could be: no copies
    std::atomic<Fault> fault{faultNone};

    Pass() = default;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    ~Pass() { plat::Unview(view); }

    // Opens the file for n workers, on the calling thread (worker 0); false
    // after the failure.
    bool open(Failures& to, const char* name, int n, const char* as = nullptr) {
        said = &to;
        file = name;
        shown = as ? as : name;
        workers = n;
        f.reset(new BlockFile[size_t(n)]);
        f[0].fp = openfile(file, shown, *said);
        if (f[0].fp) plat::MapView(f[0].fp, view);
        return f[0].fp != nullptr;
    }

    // Opens the file again for the next pass, keeping the buffers; false
    // after the failure. A mapped file is read again where it is.
    bool again() {
        if (view.data) return true;
        for (int w = 0; w < workers; w++)
            if (f[w].fp) {
                fclose(f[w].fp);
                f[w].fp = nullptr;
            }
        f[0].fp = openfile(file, shown, *said);
        return f[0].fp != nullptr;
    }

    // Calls run(b, e) for the runs of whole lines of block k on worker w.
    template <class F>
    BlockEnd runs(int w, const Block& k, F&& run) {
        if (view.data) return viewruns(view.data, int64_t(view.size), k.from, k.to, run);
        BlockFile& bf = f[w];
        if (!bf.fp && !(bf.fp = plat::Fopen(file, "rb"))) {
            fault = faultOpen;
            return blockFailed;
        }
        BlockEnd r = bf.runs(k.from, k.to, chunk, run);
        if (r == blockFailed) fault = faultMemory;
        return r;
    }

    // Whether the mapped file changed under the passes: cut short (its lost
    // bytes read as zeros) or grown past what was mapped.
    bool changedunder() {
        return view.data && (plat::ViewCut(view) || plat::FileLength(f[0].fp) != int64_t(view.size));
    }

    // Tells a worker's fault, on the calling thread; false when there was
    // one.
    bool report() {
        if (fault == faultOpen) said->push_back(filefailure(shown, "I can't open this file"));
        if (fault == faultMemory) said->push_back(nomemory("file"));
        return fault == faultNone;
    }
};

// One worker leaves the other processors idle, and much of its time goes
// to the kernel's mapping of pages: of the file's text in the counting
// pass, of fresh records in the reading pass. A second thread maps them
// from the last block back while the worker maps its own from the first,
// each block's by whichever claims it first.
struct Behind {
    std::unique_ptr<std::atomic<bool>[]> claimed;
    std::thread t;

    // Starts the thread when workers is 1, another processor is there and
    // map is to be done at all; map(b) maps block b's pages.
    template <class F>
    Behind(int workers, size_t blocks, bool wanted, F map) : claimed(new std::atomic<bool>[blocks]) {
        for (size_t b = 0; b < blocks; b++) claimed[b] = false;
        if (workers != 1 || !wanted || plat::Cores() < 2 || blocks < 2) return;
        try {
            t = startthread(1, [this, blocks, map] {
                for (size_t b = blocks; b-- > 0 && !claimed[b].exchange(true);) map(b);
            });
        } catch (...) {
        }
    }
    ~Behind() { join(); }
    void join() {
        if (t.joinable()) t.join();
    }
    // Whether block b's pages are the caller's to map: the thread has not
    // claimed them.
    bool mine(size_t b) { return !claimed[b].exchange(true); }
};

// Counts the line [l, e) the general way.
void countline(const char* l, const char* e, Counts& c) {
    Keyword kw;
    const char* a = statement(l, e, &kw);
    if (!a) return;
    c.lines++;
    switch (kw) {
        case kwV: c.np++; break;
        case kwVT: c.nt++; break;
        case kwVN: c.nd++; break;
        case kwG: c.ng++; break;
        case kwUsemtl: c.nmat++; break;
        case kwF:
            c.nf++;
            c.nq += tokens(a, e);
            break;
        default: break;
    }
}

// Counts the whole lines [b, e), as countline would one by one, 64 bytes at
// a time: the line starts are a bit mask, the commonest lines ("v ", "vt ",
// "vn ", "f " and a token byte) are known by their first bytes, and a face's
// corners are the token starts (from a mask of the separators) between its
// start and the next line's, less its "f"; the separators are looked at only
// in pieces where a face starts or runs on. Other lines go to countline.
// The bytes from e up to e + 8 must be readable.
void countrun(const char* b, const char* e, Counts& c) {
    int64_t ftoks = 0;    // the open face's token starts before this piece, less those before its start in its own
    bool face = false;    // the line being counted is a face known by its first bytes
    uint64_t sepbefore = 1, endbefore = 1;  // the byte before the piece: b follows a line end
    auto u = [](const char* q, int i) { return static_cast<unsigned char>(q[i]); };
    for (const char* p = b; p < e; p += 64) {
        size_t n = size_t(e - p);
        const char* q = p;
        char tail[64];
        uint64_t valid = ~uint64_t(0);
        if (n < 64) {
            memset(tail, 0, sizeof tail);
            memcpy(tail, p, n);
            q = tail;
            valid = (uint64_t(1) << n) - 1;
        }
        uint64_t ends = endmask(q);
        uint64_t starts = ((ends << 1) | endbefore) & valid;
        endbefore = ends >> 63;
        uint64_t tok = 0, sep = 0;  // token starts and separators, when a face needs them
        bool toks = false;
        auto tokens = [&] {
            if (!toks) {
                sep = bytemasks(q).sep;
                tok = ~sep & ((sep << 1) | sepbefore) & valid;
                toks = true;
            }
            return tok;
        };
        for (; starts; starts &= starts - 1) {
            int s = std::countr_zero(starts);
            const char* l = p + s;
            bool isface = l[0] == 'f' && l[1] == ' ' && u(l, 2) > 32;
            if (face || isface) {
                int64_t at = bitcount(tokens() & ((uint64_t(1) << s) - 1));
                if (face) c.nq += ftoks + at - 1;
                ftoks = -at;
            }
            face = isface;
            if (isface) {
                c.lines++;
                c.nf++;
            } else if (l[0] == 'v' && l[1] == ' ' && u(l, 2) > 32) {
                c.lines++;
                c.np++;
            } else if (l[0] == 'v' && (l[1] == 't' || l[1] == 'n') && l[2] == ' ' && u(l, 3) > 32) {
                c.lines++;
                (l[1] == 't' ? c.nt : c.nd)++;
            } else if (l[0] != '\n' && l[0] != '\r') {
                const char* le = lineend(l, e, true);
                countline(l, le ? le : e, c);
            }
        }
        if (face) ftoks += bitcount(tokens());
        // note: where the masks were not made, the piece's last byte alone
        sepbefore = toks ? sep >> 63 : uint64_t(issep(static_cast<unsigned char>(q[63])));
    }
    if (face) c.nq += ftoks - 1;
}

int64_t filesize(FILE* fp) {
    return plat::FileLength(fp);
}

// The counting pass over every block of the file, opened by pass. False
// after a failure.
bool countblocks(Pass& pass, Failures& said, const char* file, std::vector<Block>& blocks,
                 const char* shown = nullptr) {
    size_t bs = OBJBlockSize ? OBJBlockSize : 1;
    if (!pass.open(said, file, OBJWorkers > 0 ? OBJWorkers : int(plat::Cores()), shown)) return false;
    int64_t size = filesize(pass.f[0].fp);
    // note: measured, a second thread costs more than it saves below a few MB
    if (OBJWorkers <= 0 && size < PARALLELSIZE) pass.workers = 1;
    // note: a stream that cannot tell its size is read as one block
    int64_t nb = size < 0 ? 1 : std::max<int64_t>(1, (size + int64_t(bs) - 1) / int64_t(bs));
    if (nb > MOSTBLOCKS) {
        bs = size_t((size + MOSTBLOCKS - 1) / MOSTBLOCKS);
        nb = (size + int64_t(bs) - 1) / int64_t(bs);
    }
    // note: reading a block in pieces keeps the buffer in the cache
    pass.chunk = bs < PIECESIZE ? bs : PIECESIZE;
    if (size >= 0 && uint64_t(size) < pass.chunk) pass.chunk = size_t(size) + 1;  // a small file's buffer
    blocks = std::vector<Block>(size_t(nb));
    for (int64_t i = 0; i < nb; i++) {
        blocks[size_t(i)].from = i * int64_t(bs);
        blocks[size_t(i)].to = i + 1 < nb ? (i + 1) * int64_t(bs) : INT64_MAX;
    }
    // note: measured, mapping a block's pages at once saved a tenth of a
    // read on one worker over faulting them in as they are met
    auto ahead = [&pass, &blocks, bs](size_t b) {
        plat::ViewAhead(pass.view, size_t(blocks[b].from), bs + TAILPIECE);
    };
    Behind behind(pass.workers, blocks.size(), pass.view.data != nullptr, ahead);
    parallel(pass.workers, int(nb), [&](int w, int b) {
        Counts& c = blocks[size_t(b)].n;
        if (pass.view.data && behind.mine(size_t(b))) ahead(size_t(b));
        pass.runs(w, blocks[size_t(b)], [&c](const char* l, const char* e, int64_t) {
            countrun(l, e, c);
            return true;
        });
    });
    return pass.report();
}

void add(int32_t& c, int64_t n) { c = n > INT32_MAX - c ? INT32_MAX : static_cast<int32_t>(c + n); }

}  // namespace

int countOBJ(const char* file, int32_t& NF, int32_t& NQ, int32_t& NP, int32_t& NT, int32_t& ND,
             int32_t& NG, int32_t& NMAT, Failures& said) {
    std::vector<Block> blocks;
    Pass pass;
    if (!countblocks(pass, said, file, blocks)) return 0;
    for (const Block& k : blocks) {
        add(NF, k.n.nf);
        add(NQ, k.n.nq);
        add(NP, k.n.np);
        add(NT, k.n.nt);
        add(ND, k.n.nd);
        add(NG, k.n.ng);
        add(NMAT, k.n.nmat);
    }
    return 1;
}

namespace {

// Maps the pages of block b's stretch of each array of m at once.
void faultin(mesh& m, const Block& b) {
    plat::Prefault(m.point + b.first.np, size_t(b.n.np) * sizeof(Point));
    plat::Prefault(m.pts + b.first.nq, size_t(b.n.nq) * sizeof(fcinfo));
    plat::Prefault(m.fac + b.first.nf, size_t(b.n.nf) * sizeof(Face));
    plat::Prefault(m.t + b.first.nt, size_t(b.n.nt) * sizeof(xy));
    plat::Prefault(m.d + b.first.nd, size_t(b.n.nd) * sizeof(xyz));
}

// The reading pass over one block at a time: records go straight to their
// places in the reserved arrays. Faces take block-local group and material
// numbers (-1: the one current where the block starts) until the names are
// known in file order.
struct Parser {
    mesh& m;
    Block* k = nullptr;
    Counts c{};               // the block's records so far
    int16_t g = -1, mt = -1;  // the current group and material, block-local
    std::unordered_map<std::string, int> ids[2];  // block-local numbers of group and material names
    std::string name;

    explicit Parser(mesh& m_) : m(m_) {}

    // Starts block b; faulted: its records' pages are being mapped already.
    void start(Block& b, bool faulted) {
        k = &b;
        // note: measured, faulting the block's stretch of each array in at
        // once saved a sixth of a big read on one worker
        if (!faulted) faultin(m, b);
        c = Counts{};
        g = mt = -1;
        ids[0].clear();
        ids[1].clear();
    }

    // Ends the block: what it read must be what was counted.
    void finish() {
        k->got = c;
        k->endg = g;
        k->endmt = mt;
        const Counts& n = k->n;
        if (!k->bad && (c.lines != n.lines || c.np != n.np || c.nt != n.nt || c.nd != n.nd || c.nf != n.nf ||
                        c.nq != n.nq))
            changed();
    }

    bool fail(const char* why, const char* b, const char* e) {
        k->bad = why;
        k->shown = shownline(b, size_t(e - b));
        return false;
    }
    bool changed() {
        k->bad = "changed";
        k->changed = true;
        return false;
    }

    // Reads up to 'want' numbers from the arguments at a into v; returns how
    // many there were.
    static int numbers(const char* a, const char* e, double* v, int want) {
        int n = 0;
        for (; a < e && n < want; a = skipsep(a, e), n++) a = skiptoken(number(a, e, &v[n]), e);
        return n;
    }

    // The name of a "g", "usemtl" or "mtllib" line ending at end: from its
    // first argument to the last byte that is not a space, every separator a
    // space.
    const std::string& nameat(const char* a, const char* end) {
        while (end > a && end[-1] == ' ') --end;
        name.assign(a, end);
        for (char& ch : name)
            if (issep(static_cast<unsigned char>(ch))) ch = ' ';
        return name;
    }

    bool face(const char* b, const char* a, const char* e) {
        if (c.nf == k->n.nf) return changed();
        const int64_t np = k->first.np + c.np, nt = k->first.nt + c.nt, nd = k->first.nd + c.nd;
        const int64_t room = k->n.nq - c.nq;
        fcinfo* q = m.pts + (k->first.nq + c.nq);
        const char* why = nullptr;
        int64_t M = 0, good = 0;  // corners, and those before a bad one
        for (; a < e; a = skipsep(a, e), M++) {
            if (M == MAXCORNERS) return fail("too many corners", b, e);
            if (M == room) return changed();
            if (why) {  // only counted now: too many corners comes first
                a = skiptoken(a, e);
                continue;
            }
            long long cv[3];
            a = corner(a, e, cv);
            long long v = cv[0], t = cv[1], n = cv[2];
            if (v < 0) v = np + 1 + v;
            if (v < 1 || v > np) {
                why = "no such vertex";
                continue;
            }
            if (t < 0) t = nt + 1 + t;
            if (t < 0 || t > nt) t = 1;
            if (n < 0) n = nd + 1 + n;
            if (n < 0 || n > nd) {
                why = "no such normal";
                continue;
            }
            // note: texture 1 before any "vt" line points at the first one to
            // come; without one in the file there is none to point at.
            q[M] = fcinfo{int32_t(v), int32_t(n), t <= m.nt_ ? int32_t(t) : 0};
            good++;
        }
        for (int64_t i = good; i < M; i++) q[i] = fcinfo{0, 0, 0};
        if (k->namesbeforeface == SIZE_MAX) k->namesbeforeface = k->names.size();
        m.fac[k->first.nf + c.nf] = Face{q, static_cast<int16_t>(M), mt, g, 1};
        c.nf++;
        c.nq += M;
        return why ? fail(why, b, e) : true;
    }

    // A "g" or "usemtl" line: the name's block-local number becomes current.
    bool named(bool mat, const char* b, const char* e, const char* a, const char* end, int64_t offset) {
        const std::string& s = nameat(a, end);
        auto& known = ids[mat];
        auto i = known.find(s);
        int id;
        if (i != known.end()) {
            id = i->second;
        } else {
            // note: more names new to the block than the mesh can take
            if (known.size() == size_t(mat ? MAXMATS : MAXGROUPS))
                return fail(mat ? "too many materials" : "too many groups", b, e);
            id = int(known.size());
            known.emplace(s, id);
            k->names.push_back(Name{s, mat, k->first.lines + c.lines, offset, c});
        }
        (mat ? mt : g) = static_cast<int16_t>(id);
        return true;
    }

    bool line(const char* b, const char* e, int64_t offset) {
        const char* end = e;  // before its separators are cut off, for names
        while (e > b && issep(static_cast<unsigned char>(e[-1]))) --e;
        Keyword kw;
        const char* a = statement(b, e, &kw);
        if (!a) return true;
        c.lines++;
        double v[3];
        switch (kw) {
            case kwV:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                if (c.np == k->n.np) return changed();
                m.point[k->first.np + c.np++] = Point{xyz(v[0], v[1], v[2]), 0};
                return true;
            case kwVN:
                if (numbers(a, e, v, 3) < 3) return fail("<3 args", b, e);
                if (c.nd == k->n.nd) return changed();
                m.d[k->first.nd + c.nd++] = xyz(v[0], v[1], v[2]);
                return true;
            case kwVT:
                if (numbers(a, e, v, 2) < 2) return fail("<2 args", b, e);
                if (c.nt == k->n.nt) return changed();
                m.t[k->first.nt + c.nt++] = xy{static_cast<float>(v[0]), static_cast<float>(v[1])};
                return true;
            case kwF:
                return face(b, a, e);
            case kwG:
                return named(false, b, e, a, end, offset);
            case kwUsemtl:
                return named(true, b, e, a, end, offset);
            case kwMtllib:
                if (!k->hasmtllib) {
                    k->hasmtllib = true;
                    k->mtllib = nameat(a, end);
                    k->mtlline = k->first.lines + c.lines;
                }
                return true;
            default:
                return true;
        }
    }
};

// The line that starts at offset, as its failure shows it.
std::string lineat(Failures& said, const char* file, int64_t offset) {
    Pass pass;
    std::string s;
    if (!pass.open(said, file, 1)) return s;
    pass.chunk = TAILPIECE;
    Block k;
    k.from = offset;
    k.to = offset + 1;
    auto first = [&s](const char* b, const char* e, int64_t) {
        while (e > b && issep(static_cast<unsigned char>(e[-1]))) --e;
        s = shownline(b, size_t(e - b));
        return false;
    };
    pass.runs(0, k, [&first](const char* b, const char* e, int64_t off) { return eachline(b, e, off, first); });
    return s;
}

// Block-local name numbers to the mesh's, for one block's faces: entry 0
// for -1, the name current where the block starts.
struct Names {
    std::unordered_map<std::string, int> index[2];  // the mesh's groups and materials by name
    int16_t current[2] = {0, 0};

    // The mesh's index for name s of the given kind, appended when new.
    // -1 when the mesh has as many as it can take.
    int find(mesh& m, bool mat, const std::string& s) {
        auto i = index[mat].find(s);
        if (i != index[mat].end()) return i->second;
        int n = mat ? m.nmat : m.ng;
        if (n >= (mat ? MAXMATS : MAXGROUPS)) return -1;
        int r = mat ? m.addmat(s.c_str()) : m.addgroup(s.c_str());
        if ((mat ? m.nmat : m.ng) > n) index[mat].emplace(s, r);
        return r;
    }
    // The "default" group and material a face makes when the mesh has none.
    void defaults(mesh& m) {
        if (m.ng == 0 && m.addgroup("default") == 0 && m.ng) index[0].emplace("default", 0);
        if (m.nmat == 0 && m.addmat("default") == 0 && m.nmat) index[1].emplace("default", 0);
    }
};

// Gives each block the index of its first record of every kind, which
// follows from the counts before it; returns the whole file's counts.
Counts offsets(std::vector<Block>& blocks) {
    Counts all{};
    for (Block& k : blocks) {
        k.first = all;
        all.lines += k.n.lines;
        all.np += k.n.np;
        all.nt += k.n.nt;
        all.nd += k.n.nd;
        all.nf += k.n.nf;
        all.nq += k.n.nq;
        all.ng += k.n.ng;
        all.nmat += k.n.nmat;
    }
    return all;
}

// Gives every array of m room for its count in all, once. False after a
// failure, or when the records would take more than recordsfit allows:
// nothing is reserved then.
bool reserve(mesh& m, const Counts& all, Failures& said) {
    uint64_t bytes = uint64_t(all.nf) * sizeof(Face) + uint64_t(all.nq) * sizeof(fcinfo) +
                     uint64_t(all.np) * sizeof(Point) + uint64_t(all.nt) * sizeof(xy) + uint64_t(all.nd) * sizeof(xyz) +
                     uint64_t(all.ng) * sizeof(Group) + uint64_t(all.nmat) * sizeof(Mat);
    if (!recordsfit(bytes)) {
        said.push_back(nomemory("mesh"));
        return false;
    }
    struct {
        int64_t n;
        const char* label;
    } sizes[] = {{all.nf, "fac"}, {all.nq, "q"}, {all.np, "point"}, {all.nt, "t"},
                 {all.nd, "d"},   {all.ng, "group"}, {all.nmat, "mat"}};
    for (auto& s : sizes)
        if (s.n > INT32_MAX) {
            said.push_back(nomemory(s.label));
            return false;
        }
    return m.setnf_(int(all.nf), 0) && m.setnq_(int(all.nq), 0) && m.setnp_(int(all.np), 0) &&
           m.setnt_(int(all.nt), 0) && m.setnd_(int(all.nd), 0) && m.setng_(int(all.ng), 0) &&
           m.setnmat_(int(all.nmat), 0);
}

// Every array of m to exactly its count.
void fit(mesh& m) {
    m.setnf_(m.nf, 1);
    m.setnq_(m.nq, 1);
    m.setnp_(m.np, 1);
    m.setnt_(m.nt, 1);
    m.setnd_(m.nd, 1);
    m.setng_(m.ng, 1);
    m.setnmat_(m.nmat, 1);
}

// The reading pass, on the file opened again by pass. A block after one
// with a bad line is passed over: nothing past the first bad line is kept.
// False after a worker's fault.
bool readblocks(mesh& m, Pass& pass, std::vector<Block>& blocks) {
    std::vector<std::unique_ptr<Parser>> parsers;
    for (int w = 0; w < pass.workers; w++) parsers.emplace_back(new Parser(m));
    std::atomic<int> firstbad{int(blocks.size())};
    Behind behind(pass.workers, blocks.size(), true, [&m, &blocks](size_t b) { faultin(m, blocks[b]); });
    parallel(pass.workers, int(blocks.size()), [&](int w, int b) {
        if (b > firstbad.load(std::memory_order_relaxed)) return;
        Parser& p = *parsers[size_t(w)];
        Block& k = blocks[size_t(b)];
        p.start(k, !behind.mine(size_t(b)));
        auto line = [&p](const char* l, const char* e, int64_t off) { return p.line(l, e, off); };
        if (pass.runs(w, k, [&line](const char* l, const char* e, int64_t off) { return eachline(l, e, off, line); }) ==
            blockFailed)
            return;
        p.finish();
        if (k.bad) {
            int was = firstbad.load();
            while (b < was && !firstbad.compare_exchange_weak(was, b)) {
            }
        }
    });
    behind.join();  // before the arrays may move
    return pass.report();
}

// What the reading pass came to, the first bad line taken into account.
struct Outcome {
    const char* bad = nullptr;  // the first bad line's reason; null when none
    bool changed = false;       // the file no longer held what was counted
    int64_t badline = 0;        // the bad line's number
    std::string shown;          // the bad line as its failure shows it
    size_t last = 0;            // the last block with records kept
    Counts kept{};              // the records kept of that block
};

// Names the groups and materials in file order, up to the first bad line,
// and gives the faces the mesh's numbers; the name current at the end
// becomes the mesh's. A name past what the mesh can take is a bad line.
Outcome resolvenames(mesh& m, std::vector<Block>& blocks, const char* file, Failures& said) {
    Names names;
    Outcome o;
    o.last = blocks.size() - 1;
    for (size_t b = 0; b < blocks.size() && !o.bad; b++) {
        Block& k = blocks[b];
        std::vector<int16_t> map[2] = {{names.current[0]}, {names.current[1]}};
        o.kept = k.got;
        for (size_t j = 0; j <= k.names.size(); j++) {
            if (j == k.namesbeforeface) names.defaults(m);
            if (j == k.names.size()) break;
            const Name& nm = k.names[j];
            int i = names.find(m, nm.mat, nm.text);
            if (i < 0) {
                o.bad = nm.mat ? "too many materials" : "too many groups";
                o.badline = nm.line;
                o.shown = lineat(said, file, nm.offset);
                o.kept = nm.before;
                break;
            }
            names.current[nm.mat] = static_cast<int16_t>(i);
            map[nm.mat].push_back(static_cast<int16_t>(i));
        }
        // note: what is current after the block is its last "g" and "usemtl"
        // line's name, which may be one it met before, not its last new name
        if (!o.bad) {
            names.current[0] = map[0][size_t(k.endg + 1)];
            names.current[1] = map[1][size_t(k.endmt + 1)];
        }
        Face* f = m.fac + k.first.nf;
        for (int64_t i = 0; i < o.kept.nf; i++) {
            f[i].g = map[0][size_t(f[i].g + 1)];
            f[i].mat = map[1][size_t(f[i].mat + 1)];
        }
        if (!o.bad && k.bad) {
            o.bad = k.bad;
            o.changed = k.changed;
            o.badline = k.first.lines + k.got.lines;
            o.shown = k.shown;
        }
        o.last = b;
    }
    m.currentgroup = names.current[0];
    m.currentmat = names.current[1];
    return o;
}

// The first "mtllib" line before the bad line names the mesh's material
// library.
void materiallibrary(mesh& m, const std::vector<Block>& blocks, const Outcome& o) {
    for (size_t b = 0; b <= o.last; b++) {
        const Block& k = blocks[b];
        if (k.hasmtllib && (!o.bad || b < o.last || k.mtlline < o.badline)) {
            size_t n = k.mtllib.size();
            m.mtllib = static_cast<char*>(Farrealloc(nullptr, n + 1, "mtllib"));
            if (m.mtllib) memcpy(m.mtllib, k.mtllib.c_str(), n + 1);
            return;
        }
    }
}

// The mesh's counts: every record up to the bad line.
void keep(mesh& m, const std::vector<Block>& blocks, const Outcome& o) {
    const Counts& at = blocks[o.last].first;
    m.np = int(at.np + o.kept.np);
    m.nt = int(at.nt + o.kept.nt);
    m.nd = int(at.nd + o.kept.nd);
    m.nf = int(at.nf + o.kept.nf);
    m.nq = int(at.nq + o.kept.nq);
    assert(m.np <= m.np_ && m.nt <= m.nt_ && m.nd <= m.nd_ && m.nf <= m.nf_ && m.nq <= m.nq_);
}

// Tells a changed file or a bad line; returns readOBJ's result.
int report(const char* shown, const Outcome& o, Failures& said) {
    if (o.changed) {
        said.push_back(filefailure(shown, CHANGED));
    } else if (o.bad) {
        Failure f = filefailure(shown, o.bad);
        f.line = o.badline;
        f.text = o.shown;
        said.push_back(f);
    }
    return o.bad ? 0 : 1;
}

// Reads the OBJ text in file into m (emptied); shown names the file in the
// failures.
int readtext(mesh& m, const char* file, const char* shown, Failures& said) {
    std::vector<Block> blocks;
    Pass pass;
    if (!countblocks(pass, said, file, blocks, shown)) return 0;
    if (!reserve(m, offsets(blocks), said)) return 0;
    if (!pass.again()) return 0;
    if (!readblocks(m, pass, blocks)) {
        fit(m);
        return 0;
    }
    Outcome o = resolvenames(m, blocks, file, said);
    if (pass.changedunder()) o.bad = "changed", o.changed = true;
    materiallibrary(m, blocks, o);
    keep(m, blocks, o);
    int r = report(shown, o, said);
    // A fallback texture 1 that no "vt" line filled must not point anywhere.
    if (m.nt == 0)
        for (int i = 0; i < m.nq; i++) m.pts[i].t = 0;
    fit(m);
    return r;
}

// Whether file begins as a gzip stream does: compressed geometry (.obz).
bool packed(const char* file) {
    FILE* fp = plat::Fopen(file, "rb");
    if (!fp) return false;
    unsigned char b[2] = {};
    size_t n = fread(b, 1, 2, fp);
    fclose(fp);
    return n == 2 && b[0] == 0x1f && b[1] == 0x8b;
}

// Compressed geometry: its text unpacked into a scratch file in the
// temporary folder, read as any OBJ file (on every core), and removed.
int readpacked(mesh& m, const char* file, Failures& said) {
    std::string data;
    ReadResult got = readwhole(file, data);
    if (got == readNoMemory) {
        said.push_back(nomemory("file"));
        return 0;
    }
    if (got != readDone) {
        said.push_back(filefailure(file, got == readNotOpened ? "I can't open this file"
                                         : got == readChanged ? CHANGED
                                                              : "I can't read this file"));
        return 0;
    }
    tempfile scratch;
    if (!scratch.open(file)) {
        said.push_back(filefailure(file, "I can't unpack this file", writereason(errno | INTEMPFOLDER)));
        return 0;
    }
    GzipHeader h;
    int err = 0;
    Gunzip r = gunzip(
        data,
        [&](const char* p, size_t n) {
            if (fwrite(p, 1, n, scratch.f) == n) return true;
            err = errno;
            return false;
        },
        h, OBJUnpackLimit);
    data = std::string();
    if (!scratch.close() && r == gzOK) {
        err = errno;
        r = gzNoMemory;
    }
    int read = 0;
    switch (r) {
    case gzOK: read = readtext(m, scratch.name.c_str(), file, said); break;
    case gzDamaged: said.push_back(filefailure(file, "this compressed file is damaged")); break;
    case gzTooLarge: said.push_back(filefailure(file, "this compressed file is too large for me")); break;
    case gzNoMemory:
        said.push_back(err ? filefailure(file, "I can't unpack this file", writereason(err | INTEMPFOLDER))
                           : nomemory("file"));
        break;
    }
    return read;
}

}  // namespace

int mesh::readOBJ(const char* file, Failures& said) {
    Shortfalls growth(said);
    initialize(1);
    return packed(file) ? readpacked(*this, file, said) : readtext(*this, file, file, said);
}
