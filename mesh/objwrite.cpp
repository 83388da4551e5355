// The OBJ writer: the whole mesh as OBJ text with CR LF line ends, numbers
// as printf's "%6g" would print them.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "mesh/gzip.h"
#include "mesh/mesh.h"
#include "mesh/names.h"
#include "mesh/wholefile.h"

namespace {

// Output gathered in a block and handed to the stream (or its compressor)
// when full.
struct Out {
    FILE* fp;
    GzipWriter* gz;
    char buf[1 << 16];
    size_t n = 0;
    bool ok = true;

    Out(FILE* f, GzipWriter* g) : fp(f), gz(g) {}
    void write(const char* s, size_t k) {
        if (gz ? !gz->put(s, k) : fwrite(s, 1, k, fp) != k) ok = false;
    }
    void flush() {
        if (n) write(buf, n);
        n = 0;
    }
    // Room for at least k more bytes.
    char* room(size_t k) {
        if (n + k > sizeof buf) flush();
        return buf + n;
    }
    void put(const char* s, size_t k) {
        if (k > sizeof buf / 2) {  // a long name: straight to the stream
            flush();
            write(s, k);
            return;
        }
        memcpy(room(k), s, k);
        n += k;
    }
    void put(const char* s) { put(s, strlen(s)); }
    void eol() { put("\r\n", 2); }
    // " %6g" less the blank: the value right-aligned in six characters.
    void g6(double v) {
        char* o = room(40);
        char tmp[32];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::general, 6);
        size_t k = size_t(r.ptr - tmp);
        size_t pad = k < 6 ? 6 - k : 0;
        memset(o, ' ', pad);
        memcpy(o + pad, tmp, k);
        n += pad + k;
    }
    void num(long long v) {
        char* o = room(24);
        n += size_t(std::to_chars(o, o + 24, v).ptr - o);
    }
};

}  // namespace

int mesh::write_OBJ(FILE* H, int packing) {
    std::unique_ptr<GzipWriter> gz;
    if (packing == objGzip) {
        gz.reset(new (std::nothrow) GzipWriter(H));
        if (!gz || !gz->ok) return 0;
    }
    Out o(H, gz.get());
    if (mtllib && *mtllib) {
        o.put("mtllib ");
        o.put(mtllib);
        o.eol();
    }
    for (int i = 0; i < np; i++) {
        o.put("v ", 2);
        o.g6(point[i].a.x);
        o.put(" ", 1);
        o.g6(point[i].a.y);
        o.put(" ", 1);
        o.g6(point[i].a.z);
        o.eol();
    }
    for (int i = 0; i < nt; i++) {
        o.put("vt ", 3);
        o.g6(t[i].x);
        o.put(" ", 1);
        o.g6(t[i].y);
        o.eol();
    }
    for (int i = 0; i < nd; i++) {
        o.put("vn ", 3);
        o.g6(d[i].x);
        o.put(" ", 1);
        o.g6(d[i].y);
        o.put(" ", 1);
        o.g6(d[i].z);
        o.eol();
    }

    // Which faces: when any face with corners is unselected, only the
    // selected ones.
    bool all = true;
    for (int i = 0; i < nf; i++)
        if (fac[i].q && !fac[i].s) all = false;
    auto written = [&](const Face& f) { return f.q && (all || f.s) && f.g >= 0 && f.g < ng; };

    // Faces group by group, each group's in table order: a counting sort
    // gives that order in one pass instead of one pass per group.
    int* first = static_cast<int*>(Farrealloc(nullptr, (size_t(ng) + 1) * sizeof(int), "fac"));
    int* order = static_cast<int*>(Farrealloc(nullptr, (size_t(nf) + 1) * sizeof(int), "fac"));
    if (!first || !order) {
        Farrealloc(first, 0, "fac");
        Farrealloc(order, 0, "fac");
        return 0;
    }
    memset(first, 0, (size_t(ng) + 1) * sizeof(int));
    for (int i = 0; i < nf; i++)
        if (written(fac[i])) first[fac[i].g + 1]++;
    for (int k = 0; k < ng; k++) first[k + 1] += first[k];
    for (int i = 0; i < nf; i++)
        if (written(fac[i])) order[first[fac[i].g]++] = i;
    // first[k] now ends group k; each group's faces lie before it

    int lastmat = -1;
    int j = 0;
    for (int k = 0; k < ng; k++) {
        if (j == first[k]) continue;  // a group without written faces
        o.put("g ", 2);
        o.put(nameof(group[k].name));
        o.eol();
        for (; j < first[k]; j++) {
            const Face& f = fac[order[j]];
            if (f.mat != lastmat) {
                o.put("usemtl ");
                o.put(f.mat >= 0 && f.mat < nmat ? nameof(mat[f.mat].name) : "");
                o.eol();
                lastmat = f.mat;
            }
            o.put("f", 1);
            for (int c = 0; c < f.n; c++) {
                const fcinfo& q = f.q[c];
                if (!q.p) continue;  // a corner a bad line left empty
                o.put(" ", 1);
                o.num(q.p);
                if (q.t && !q.d) {
                    o.put("/", 1);
                    o.num(q.t);
                } else if (!q.t && q.d) {
                    o.put("//", 2);
                    o.num(q.d);
                } else if (q.t && q.d) {
                    o.put("/", 1);
                    o.num(q.t);
                    o.put("/", 1);
                    o.num(q.d);
                }
            }
            o.eol();
        }
    }
    Farrealloc(first, 0, "fac");
    Farrealloc(order, 0, "fac");
    o.flush();
    if (gz && o.ok) o.ok = gz->finish();
    return o.ok && !ferror(H) ? 1 : 0;
}

int mesh::writeOBJ(const char* fn, int packing, Failures& said) {
    return writewhole(fn, [&](FILE* f) { return write_OBJ(f, packing) == 1; }, said);
}

int mesh::writeOBJ(const char* fn, int packing) {
    Failures said;
    return writeOBJ(fn, packing, said);
}

int objpacking(const char* name) {
    return endsnocase(name, ".obz") ? objGzip : objText;
}
