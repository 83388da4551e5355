// Reading and writing a large OBJ file, against baselines over the same
// bytes: a memchr line count, tinyobjloader reading the same file (a peer),
// fast_obj reading it when the build has it (-DZEMBRAKO_PEERS), and an
// fprintf writer of the same lines. The reader runs with one worker
// and with one per core; a summary at the end gives, for each, its speed,
// how many times faster than the peer and than the memchr count it is, and
// the heap's peak during a read against the size of the mesh's records.
//
//   build/bench/obj_bench [FILE]   (FILE: another file to read than the grid)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tiny_obj_loader.h>

#include <thread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/grid.h"
#include "bench/records.h"
#include "mesh/mesh.h"
#include "mesh/objread.h"
#include "platform/files/files.h"

#ifdef ZEMBRAKO_FAST_OBJ
extern "C" {
#include "fast_obj.h"
}
#endif

static Failures said;  // what went wrong, not looked at

namespace fs = std::filesystem;

// Set by main before the benchmarks run. The benchmark functions take only a State, so paths and
// sizes reach them through these.
static fs::path dir;
static fs::path input;
static size_t inputsize;

// The heap in use, and its highest value seen at any of the mesh's
// allocations.
static size_t heapnow() {
    // uordblks counts bytes in use in the allocator's arenas, hblkhd those in blocks mapped on
    // their own. Large arrays usually land in the second, so leaving it out would miss most of a
    // big mesh.
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}
static size_t peak;
// Stands in for realloc through MemRealloc while a read is measured. The heap is sampled after the
// call, so the new block is counted; memory got by other means shows only if it is still held at
// one of these samples.
static void* tracking(void* p, size_t n) {
    void* r = realloc(p, n);
    size_t h = heapnow();
    if (h > peak) peak = h;
    return r;
}

// Seconds per read of each reader, for the summary.
static double memchrsecs, peersecs, fastsecs, readsecs[2], peakratio[2];

// Mean wall time of a pass since t0, to be called once the loop is over: 3 passes in 0.6 s give
// 0.2. Whatever the loop does, opening and closing files included, is in it.
static double secs(benchmark::State& st, std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / double(st.iterations());
}

static void BM_memchr_line_count(benchmark::State& st) {
    static char buf[1 << 20];
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) {
        FILE* f = fopen(input.string().c_str(), "rb");
        size_t lines = 0, n;
        // The search is bounded by n, not the buffer's size, so a short last block never counts
        // newlines left from the block before. With p at the block's end the length is 0 and
        // memchr returns null, which ends the inner loop.
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            for (const char* p = buf; (p = static_cast<const char*>(memchr(p, '\n', size_t(buf + n - p))));
                 ++p)
                lines++;
        fclose(f);
        benchmark::DoNotOptimize(lines);
    }
    memchrsecs = secs(st, t0);
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
}

// The peer: tinyobjloader, keeping polygons as they are.
static void BM_tinyobjloader(benchmark::State& st) {
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, input.string().c_str(), nullptr, false))
            st.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    peersecs = secs(st, t0);
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
}

#ifdef ZEMBRAKO_FAST_OBJ
// fast_obj: one thread, one pass.
static void BM_fast_obj(benchmark::State& st) {
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : st) {
        fastObjMesh* m = fast_obj_read(input.string().c_str());
        if (!m) st.SkipWithError("fast_obj failed");
        benchmark::DoNotOptimize(m);
        if (m) fast_obj_destroy(m);
    }
    fastsecs = secs(st, t0);
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
}
BENCHMARK(BM_fast_obj)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

// Argument: the workers (0: one per core).
static void BM_readOBJ(benchmark::State& st) {
    double ratio = 0;
    OBJWorkers = int(st.range(0));
    // Adds up the readOBJ calls alone. The framework's own time also covers setting up, measuring
    // and releasing the mesh, so the summary uses this one.
    std::chrono::steady_clock::duration t{};
    for (auto _ : st) {
        mesh m;
        m.initialize(0);
        // Taken after initialize, so only what the read itself adds is charged to it. Starting
        // peak at the same value keeps the unsigned peak - before from wrapping below zero.
        size_t before = heapnow();
        peak = before;
        MemRealloc = tracking;
        auto t0 = std::chrono::steady_clock::now();
        int r = m.readOBJ(input.string().c_str(), said);
        t += std::chrono::steady_clock::now() - t0;
        MemRealloc = realloc;
        if (r != 1) st.SkipWithError("read failed");
        // With 10 MB in use before, a peak of 130 MB and 100 MB of records this is 1.2. The last
        // pass's value is the one kept.
        ratio = double(peak - before) / double(recordbytes(m));
        st.counters["records_MB"] = double(recordbytes(m)) / 1e6;
        st.counters["peak_MB"] = double(peak - before) / 1e6;
        m.delarrays();
    }
    st.counters["peak_over_records"] = ratio;
    st.SetBytesProcessed(int64_t(st.iterations() * inputsize));
    // Slot 0 holds the one-worker run and slot 1 the run with one per core; main's summary counts
    // on this order.
    int k = st.range(0) == 1 ? 0 : 1;
    readsecs[k] = std::chrono::duration<double>(t).count() / double(st.iterations());
    peakratio[k] = ratio;
    OBJWorkers = 0;
}

// Points at main's own mesh, set before the benchmarks run and released only after the last of
// them. Both writers take their data from it.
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
                    fprintf(f, " %ld/%ld/%ld", long(fc.q[c].p), long(fc.q[c].t), long(fc.q[c].d));
                fputs("\r\n", f);
            }
        }
        fclose(f);
        bytes = fs::file_size(out);
    }
    st.SetBytesProcessed(int64_t(st.iterations() * bytes));
}

BENCHMARK(BM_memchr_line_count)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_tinyobjloader)->Unit(benchmark::kMillisecond)->Iterations(2);
// Arg(1) fills the summary's first slot and Arg(0) its second.
BENCHMARK(BM_readOBJ)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(0)->ArgName("workers");
BENCHMARK(BM_writeOBJ)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_fprintf_writer)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    dir = fs::temp_directory_path() / "zembrako-bench";
    fs::create_directories(dir);
    benchmark::Initialize(&argc, argv);
    input = argc > 1 ? fs::path(argv[1]) : dir / "grid.obj";
    if (argc <= 1 && !fs::exists(input) && !makegrid(input.string().c_str(), 1000)) return 1;
    inputsize = fs::file_size(input);
    printf("input: %s, %.1f MB\n", input.string().c_str(), inputsize / 1e6);

    mesh m;
    m.initialize(0);
    if (m.readOBJ(input.string().c_str(), said) != 1) return 1;
    loaded = &m;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int k = 0; k < 2; k++) {
        if (readsecs[k] <= 0) continue;
        // note: the processors this process may use, as the reader counts them
        unsigned cores = plat::Cores();
        printf("reader, %u worker%s: %.0f MB/s", k ? cores : 1, k && cores != 1 ? "s" : "",
               double(inputsize) / readsecs[k] / 1e6);
        if (peersecs > 0) printf(", %.2fx tinyobjloader's speed", peersecs / readsecs[k]);
        if (fastsecs > 0) printf(", %.2fx fast_obj's speed", fastsecs / readsecs[k]);
        if (memchrsecs > 0) printf(", %.2fx the memchr count's time", readsecs[k] / memchrsecs);
        printf(", peak %.2fx the records\n", peakratio[k]);
    }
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
