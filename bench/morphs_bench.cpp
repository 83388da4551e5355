// Reading and renumbering a large Poser character file in memory: 300 head
// morphs of 3502 d lines each (about 41 MB), against a memchr line count
// over the same bytes; and reading the same morphs from files, inline and
// kept in a binary morph file. Also telling every head morph's order by its
// deltas, and compressing the result as a .crz is written.
//
//   build/bench/morphs_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "head/head.h"
#include "head/reference.h"
#include "morphs/morphs.h"
#include "morphs/packing.h"

static Failures said;  // what went wrong, not looked at
#include "morphs/order.h"
#include "morphs/tests/pmdfixture.h"

// The file, made once: 300 head morphs of every head vertex, each a smooth
// field of a few bumps over the reference head, made in Business order (even
// morphs) or Nude order (odd ones), so that telling weighs every one.
static const std::string& text() {
    static std::string t = [] {
        const Reference ref = builtinreference();
        XYZ lo = ref.bv[0], hi = ref.bv[0];
        for (const XYZ& p : ref.bv) {
            lo = XYZ{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = XYZ{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        double size = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
        std::string s = "{\nactor head:1\n\t{\n\tchannels\n\t\t{\n";
        unsigned seed = 12345;
        auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return ((seed >> 8) % 20001) / 1e4 - 1; };
        std::vector<XYZ> D(HEADSIZE);
        char line[128];
        for (int m = 0; m < 300; m++) {
            snprintf(line, sizeof line,
                     "\t\ttargetGeom M%d\n\t\t\t{\n\t\t\tname M%d\n\t\t\tindexes 3502\n\t\t\tnumbDeltas 3502\n"
                     "\t\t\tdeltas\n\t\t\t\t{\n", m, m);
            s += line;
            for (XYZ& d : D) d = XYZ{0, 0, 0};
            for (int k = 0; k < 3; k++) {
                const XYZ& c = ref.bv[size_t(std::fabs(rnd()) * (HEADSIZE - 1))];
                double r = size * (0.15 + 0.2 * std::fabs(rnd()));
                XYZ a{0.01 * rnd(), 0.01 * rnd(), 0.01 * rnd()};
                for (int v = 0; v < HEADSIZE; v++) {
                    XYZ p = ref.bv[size_t(v)];
                    double q = ((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) + (p.z - c.z) * (p.z - c.z)) / (r * r);
                    double g = std::exp(-q);
                    D[size_t(v)].x += a.x * g, D[size_t(v)].y += a.y * g, D[size_t(v)].z += a.z * g;
                }
            }
            for (int v = 0; v < HEADSIZE; v++) {
                // note: d v of a morph made in Nude order moves Nude vertex v + 1
                const XYZ& d = m % 2 ? D[size_t(n2b[v] - 1)] : D[size_t(v)];
                snprintf(line, sizeof line, "\t\t\t\td %d %.6f %.6f %.6f\n", v, d.x, d.y, d.z);
                s += line;
            }
            s += "\t\t\t\t}\n\t\t\t}\n";
        }
        return s + "\t\t}\n\t}\n}\n";
    }();
    return t;
}

static void LineCount(benchmark::State& state) {
    const std::string& t = text();
    for (auto _ : state) {
        size_t n = 0;
        for (const char *p = t.data(), *e = p + t.size(); (p = static_cast<const char*>(memchr(p, '\n', size_t(e - p))));
             p++)
            n++;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * t.size()));
}

// Into a new record each time, as the program reads a file.
static void Parse(benchmark::State& state) {
    size_t d = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Morphs f;
        f.text = text();
        state.ResumeTiming();
        if (!parsemorphs(f, said)) state.SkipWithError("the file does not parse");
        d = f.deltas.size();
        state.PauseTiming();
        f = Morphs{};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text().size()));
    state.counters["d_lines"] = double(d);
    state.counters["record_bytes_per_d"] = double(sizeof(Delta));
}

// The same morphs read from files: inline in the character file, and kept
// in a binary morph file that it names (made by the tests' generator).
static const std::string& files() {
    static std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "zembrako-morphs-bench").string();
        std::filesystem::create_directories(d);
        std::ofstream(d + "/inline.cr2", std::ios::binary) << text();
        std::ofstream(d + "/binary.cr2", std::ios::binary) << pmdfix::text(text(), "morphBinaryFile", "binary.pmd", false);
        std::ofstream(d + "/binary.pmd", std::ios::binary) << pmdfix::pmd(pmdfix::targets(text()), false);
        return d;
    }();
    return dir;
}

static void Read(benchmark::State& state, const char* name) {
    std::string file = files() + "/" + name;
    size_t d = 0;
    for (auto _ : state) {
        Morphs f;
        if (!readmorphs(f, file.c_str(), said)) state.SkipWithError("the file does not read");
        d = f.deltas.size();
        state.PauseTiming();
        f = Morphs{};
        state.ResumeTiming();
    }
    state.counters["deltas"] = double(d);
}
static void ReadInline(benchmark::State& state) { Read(state, "inline.cr2"); }
static void ReadBinary(benchmark::State& state) { Read(state, "binary.cr2"); }

static void Renumber(benchmark::State& state) {
    Morphs f;
    f.text = text();
    parsemorphs(f, said);
    std::string out;
    MorphCounts c;
    for (auto _ : state) {
        if (!renumbermorphs(f, b2n, out, c, said)) state.SkipWithError("renumbering failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.text.size()));
}

// The order of all 300 head morphs, as identify and convert-morphs without
// --from tell them after reading.
static void Tell(benchmark::State& state) {
    Morphs f;
    f.text = text();
    parsemorphs(f, said);
    size_t n = 0;
    const Reference ref = builtinreference();
    std::vector<MorphOrder> told;
    for (auto _ : state) n = tellmorphs(ref, f, told, said) ? told.size() : 0;
    if (n != 300) state.SkipWithError("not every head morph was told");
    state.SetBytesProcessed(int64_t(state.iterations() * f.text.size()));
}

static void Compress(benchmark::State& state) {
    Morphs f;
    f.compressed = true;
    MorphCounts c;  // a text that changed
    std::string out;
    for (auto _ : state) {
        out = text();
        if (!packmorphs(f, c, out, said)) state.SkipWithError("compressing failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text().size()));
    state.counters["ratio"] = double(text().size()) / double(out.size());
}

BENCHMARK(LineCount)->Unit(benchmark::kMillisecond);
BENCHMARK(Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadInline)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(Renumber)->Unit(benchmark::kMillisecond);
BENCHMARK(Tell)->Unit(benchmark::kMillisecond);
BENCHMARK(Compress)->Unit(benchmark::kMillisecond)->Iterations(3);
// "morphs_bench write FILE" writes the character file to FILE, for timing
// the programs on it; anything else runs the benchmarks.
int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "write") == 0) {
        std::ofstream out(argv[2], std::ios::binary);
        out << text();
        return out.good() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
