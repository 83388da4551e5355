// What the published facts pin: the published vertexes where they belong,
// and the groups of Business numbers that the other order moves.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "head/standin/standin.h"

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "standin: %s\n", what);
    std::exit(1);
}

const std::vector<Pin> PINS = [] {
    std::vector<Pin> v;
    for (const facts::Row& r : facts::ROWS) v.push_back({r.number, {r.p[0] * 1e-6, r.p[1] * 1e-6, r.p[2] * 1e-6}});
    return v;
}();

V pin(int number) {
    for (const Pin& p : PINS)
        if (p.number == number) return p.at;
    fail("no such pin");
}

std::vector<int> groupof() {
    std::vector<int> gid(HEADSIZE + 2, -1);
    int n = 0;
    for (int k : SWAPS) gid[k] = gid[k + 1] = n++;
    for (const auto& r : ROTATIONS) {
        for (int i = 0; i < (r[3] ? 4 : 3); i++) gid[r[i]] = n;
        n++;
    }
    return gid;
}
