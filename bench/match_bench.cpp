// Matching a head numbered some other way, against reading the head's OBJ
// file: a stand-in head in a random numbering, in place and sculpted, and the
// same placed (2.54 times, Y and Z swapped, moved), so that the 48
// quarter-turn placements are searched.
//
//   build/bench/match_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "head/faces.h"
#include "head/match.h"
#include "head/workflow.h"

// The stand-in shuffled: head vertex h is Business vertex order[h] + 1,
// the faces in a random order, each from a random corner; with a bump
// moving 200 vertexes by up to 4 mm; placed when asked.
struct Shuffled {
    std::vector<XYZ> P;
    FaceList F;
};

static Shuffled shuffled(bool place) {
    std::mt19937 rng(5);
    std::vector<int> order(HEADSIZE), inv(HEADSIZE);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    Shuffled S;
    for (int h = 0; h < HEADSIZE; h++) S.P.push_back(builtinbv[order[size_t(h)]]), inv[size_t(order[size_t(h)])] = h;
    std::vector<std::vector<int32_t>> faces;
    for (int i = 0; i < builtinfacelen; i += builtinfaces[i] + 1) {
        std::vector<int32_t> f;
        for (int k = 1; k <= builtinfaces[i]; k++) f.push_back(inv[size_t(builtinfaces[i + k])]);
        std::rotate(f.begin(), f.begin() + long(rng() % f.size()), f.end());
        faces.push_back(f);
    }
    std::shuffle(faces.begin(), faces.end(), rng);
    for (const auto& f : faces) {
        S.F.push_back(int32_t(f.size()));
        S.F.insert(S.F.end(), f.begin(), f.end());
    }
    XYZ c = S.P[0];
    std::vector<std::pair<double, int>> by;
    for (int h = 0; h < HEADSIZE; h++)
        by.push_back({std::hypot(S.P[size_t(h)].x - c.x, S.P[size_t(h)].y - c.y, S.P[size_t(h)].z - c.z), h});
    std::nth_element(by.begin(), by.begin() + 200, by.end());
    for (int k = 0; k < 200; k++) {
        double u = by[size_t(k)].first / by[200].first;
        S.P[size_t(by[size_t(k)].second)].z += 0.004 * (1 - u * u) * (1 - u * u);
    }
    if (place)
        for (XYZ& p : S.P)
            p = xyzzy(xyz(std::round((2.54 * p.x + 0.1) * 1e6) / 1e6, std::round((2.54 * p.z + 0.2) * 1e6) / 1e6,
                          std::round((2.54 * p.y - 0.3) * 1e6) / 1e6));
    return S;
}

static void Match(benchmark::State& state, bool place) {
    Shuffled S = shuffled(place);
    FaceList reff(builtinfaces, builtinfaces + builtinfacelen);
    for (auto _ : state) {
        HeadMatch m = matchhead(S.P.data(), S.F, builtinbv, reff);
        if (!m.matched) state.SkipWithError(m.why);
        benchmark::DoNotOptimize(m.business.data());
    }
}
static void MatchInPlace(benchmark::State& state) { Match(state, false); }
static void MatchPlaced(benchmark::State& state) { Match(state, true); }

// Reading the stand-in head's OBJ file, as the program reads a head.
static void ReadHeadObj(benchmark::State& state) {
    const Reference ref = builtinreference();
    for (auto _ : state) {
        LoadedHead L;
        if (loadhead(ref, L, STANDIN_HEAD, true) != headFound) state.SkipWithError("no head");
        benchmark::DoNotOptimize(L.HP.data());
    }
}

BENCHMARK(MatchInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchPlaced)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadHeadObj)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
