// Makes the stand-in reference head and the sample files made from it.
//
//   standin HEAD.obj SAMPLEDIR
//
// The real Business Man head cannot be shipped, so the program carries this
// stand-in, built to every published fact about the real one: 3502 distinct
// positions with six decimals, the exact ranges, 108 vertexes on the plane
// x = 0, the published vertexes, and the distance 0.0033358288 between the
// two orders.
//
// The parts: what the published facts pin (facts.cpp), the surface
// (surface.cpp), its exact positions (exact.cpp), the files (samples.cpp).
// Everything is deterministic.
#include <cstdio>
#include <string>
#include <vector>

#include "head/standin/standin.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: standin HEAD.obj SAMPLEDIR [OTHERHEADDIR]\n");
        return 2;
    }
    const std::string headfile = argv[1], dir = argv[2];

    Report rep{};
    Head h = makesurface(rep);
    std::vector<I3> u = finish(h, rep);
    int apart = groupsapart(h);
    std::vector<std::string> why = checkfacts(u);

    std::fprintf(stderr, "rings: top %d, pairs", rep.rings[0]);
    for (size_t q = 1; q < rep.rings.size(); q++) std::fprintf(stderr, " %d", rep.rings[q]);
    std::fprintf(stderr, "\nstrips of 1, 120, 514, 1754, 3502: pairs %d %d %d %d %d\n", rep.strips[0],
                 rep.strips[1], rep.strips[2], rep.strips[3], rep.strips[4]);
    std::fprintf(stderr, "faces %zu; pins moved by at most %.6f; group spacing scaled by %.4f\n",
                 h.faces.size(), rep.pinworst, rep.lambda);
    std::fprintf(stderr, "tuned swaps %d %d %d %d by %lld %lld %lld %lld um in y; %d coordinates clamped\n",
                 rep.tuned[0], rep.tuned[1], rep.tuned[2], rep.tuned[3], (long long)rep.tune[0],
                 (long long)rep.tune[1], (long long)rep.tune[2], (long long)rep.tune[3], rep.clamped);
    std::fprintf(stderr, "group members apart: %d\n", apart);
    for (const std::string& w : why) std::fprintf(stderr, "checker: %s\n", w.c_str());
    if (!why.empty() || apart) fail("the head does not meet the published facts");

    writesamples(headfile, dir, u, h);

    if (argc == 4) {
        std::vector<I3> v = otherhead(u);
        std::vector<std::string> vwhy = checkfacts(v);
        for (const std::string& w : vwhy) std::fprintf(stderr, "checker, other head: %s\n", w.c_str());
        if (!vwhy.empty()) fail("the other head does not meet the published facts");
        writeotherhead(argv[3], v, h);
    }
    return 0;
}
