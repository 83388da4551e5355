// Reading and writing a large OBJ file, against two baselines over the same
// bytes: a memchr line count and an fprintf writer of the same lines. Also
// the heap's peak during a read against the size of the mesh's records.
//
//   build/bench/obj_bench [--keep FILE]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/grid.h"
#include "mesh/mesh.h"

namespace fs = std::filesystem;

static fs::path dir;
static fs::path input;
static size_t inputsize;

// The heap in use, and its highest value seen at any of the mesh's
// allocations.
static size_t heapnow() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}
static size_t peak;
static void* tracking(void* p, size_t n) {
    void* r = realloc(p, n);
    size_t h = heapnow();
    if (h > peak) peak = h;
    return r;
}

static size_t recordbytes(const mesh& m) {
    size_t names = m.mtllib ? strlen(m.mtllib) + 1 : 0;
    for (int i = 0; i < m.ng; i++) names += strlen(nameof(m.group[i].name)) + 1;
    for (int i = 0; i < m.nmat; i++) names += strlen(nameof(m.mat[i].name)) + 1;
    return size_t(m.np_) * sizeof(Point) + size_t(m.nq_) * sizeof(fcinfo) + size_t(m.nf_) * sizeof(Face) +
           size_t(m.nt_) * sizeof(xy) + size_t(m.nd_) * sizeof(xyz) + size_t(m.ng_) * sizeof(Group) +
           size_t(m.nmat_) * sizeof(Mat) + names;
}

static void BM_memchr_line_count(benchmark::State& st) {
    static char buf[1 << 20];
    for (auto _ : st) {
        FILE* f = fopen(input.string().c_str(), "rb");
        size_t lines = 0, n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            for (const char* p = buf; (p = static_cast<const char*>(memchr(p, '\n', size_t(buf + n - p))));
                 ++p)
                lines++;
        fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
}

static void BM_readOBJ(benchmark::State& st) {
    double ratio = 0;
    for (auto _ : st) {
        mesh m;
        m.initialize(0);
        size_t before = heapnow();
        peak = before;
        MemRealloc = tracking;
        int r = m.readOBJ(input.string().c_str(), 0);
        MemRealloc = realloc;
        if (r != 1) st.SkipWithError("read failed");
        ratio = double(peak - before) / double(recordbytes(m));
        st.counters["records_MB"] = double(recordbytes(m)) / 1e6;
        st.counters["peak_MB"] = double(peak - before) / 1e6;
        m.delarrays();
    }
    st.counters["peak_over_records"] = ratio;
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
}

static mesh* loaded;

static void BM_writeOBJ(benchmark::State& st) {
    fs::path out = dir / "written.obj";
    size_t bytes = 0;
    for (auto _ : st) {
        if (loaded->writeOBJ(out.string().c_str(), 0) != 1) st.SkipWithError("write failed");
        bytes = fs::file_size(out);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * bytes));
}

// The same lines through fprintf, the obvious way to write them.
static void BM_fprintf_writer(benchmark::State& st) {
    fs::path out = dir / "fprintf.obj";
    const mesh& m = *loaded;
    size_t bytes = 0;
    for (auto _ : st) {
        FILE* f = fopen(out.string().c_str(), "wb");
        if (m.mtllib) fprintf(f, "mtllib %s\r\n", m.mtllib);
        for (int i = 0; i < m.np; i++)
            fprintf(f, "v %6g %6g %6g\r\n", m.point[i].a.x, m.point[i].a.y, m.point[i].a.z);
        for (int i = 0; i < m.nt; i++) fprintf(f, "vt %6g %6g\r\n", m.t[i].x, m.t[i].y);
        for (int i = 0; i < m.nd; i++) fprintf(f, "vn %6g %6g %6g\r\n", m.d[i].x, m.d[i].y, m.d[i].z);
        int last = -1;
        for (int g = 0; g < m.ng; g++) {
            bool named = false;
            for (int i = 0; i < m.nf; i++) {
                const Face& fc = m.fac[i];
                if (fc.g != g) continue;
                if (!named) fprintf(f, "g %s\r\n", nameof(m.group[g].name));
                named = true;
                if (fc.mat != last) fprintf(f, "usemtl %s\r\n", nameof(m.mat[fc.mat].name));
                last = fc.mat;
                fputc('f', f);
                for (int c = 0; c < fc.n; c++)
                    fprintf(f, " %ld/%ld/%ld", long(fc.q[c].p - m.point + 1), long(fc.q[c].t - m.t + 1),
                            long(fc.q[c].d - m.d + 1));
                fputs("\r\n", f);
            }
        }
        fclose(f);
        bytes = fs::file_size(out);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * bytes));
}

BENCHMARK(BM_memchr_line_count)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_readOBJ)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_writeOBJ)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_fprintf_writer)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    dir = fs::temp_directory_path() / "zembrako-bench";
    fs::create_directories(dir);
    input = dir / "grid.obj";
    if (!fs::exists(input) && !makegrid(input.string().c_str(), 1000)) return 1;
    inputsize = fs::file_size(input);
    printf("input: %s, %.1f MB\n", input.string().c_str(), inputsize / 1e6);

    mesh m;
    m.initialize(0);
    if (m.readOBJ(input.string().c_str(), 0) != 1) return 1;
    loaded = &m;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::path w = dir / "written.obj", p = dir / "fprintf.obj";
    bool same = fs::exists(w) && fs::exists(p) && fs::file_size(w) == fs::file_size(p);
    if (same) {
        FILE *a = fopen(w.string().c_str(), "rb"), *b = fopen(p.string().c_str(), "rb");
        static char x[1 << 16], y[1 << 16];
        size_t n;
        while (same && (n = fread(x, 1, sizeof x, a)) > 0) same = fread(y, 1, n, b) == n && !memcmp(x, y, n);
        fclose(a);
        fclose(b);
    }
    printf("writer output %s the fprintf writer's byte for byte\n", same ? "equals" : "DIFFERS FROM");
    m.delarrays();
    return same ? 0 : 1;
}
