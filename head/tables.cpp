// b2n and n2b, built from the renumbering lists while compiling.
#include "head/head.h"
#include "head/renumber.h"

namespace {

constexpr Renumbering R = makerenumbering();

// Every number once in each table, and the tables inverse to each other.
constexpr bool consistent() {
    bool seen[HEADSIZE] = {};
    for (int k = 0; k < HEADSIZE; k++) {
        int b = R.b2n[k];
        if (b < 1 || b > HEADSIZE || seen[b - 1] || R.n2b[b - 1] != k + 1) return false;
        seen[b - 1] = true;
    }
    return true;
}
static_assert(consistent(), "the renumbering lists overlap or leave a gap");

}  // namespace

// note: a C array cannot be initialised from another, so the constant tables
// are spelled out element by element by these macros.
#define E1(t, i) R.t[i],
#define E10(t, i) \
    E1(t, i) E1(t, i + 1) E1(t, i + 2) E1(t, i + 3) E1(t, i + 4) E1(t, i + 5) E1(t, i + 6) \
        E1(t, i + 7) E1(t, i + 8) E1(t, i + 9)
#define E100(t, i)                                                                              \
    E10(t, i) E10(t, i + 10) E10(t, i + 20) E10(t, i + 30) E10(t, i + 40) E10(t, i + 50)        \
        E10(t, i + 60) E10(t, i + 70) E10(t, i + 80) E10(t, i + 90)
#define E1000(t, i)                                                                             \
    E100(t, i) E100(t, i + 100) E100(t, i + 200) E100(t, i + 300) E100(t, i + 400)              \
        E100(t, i + 500) E100(t, i + 600) E100(t, i + 700) E100(t, i + 800) E100(t, i + 900)
#define ALL(t)                                                                                  \
    E1000(t, 0) E1000(t, 1000) E1000(t, 2000) E100(t, 3000) E100(t, 3100) E100(t, 3200)         \
        E100(t, 3300) E100(t, 3400) E1(t, 3500) E1(t, 3501)

static_assert(HEADSIZE == 3502, "the table spelling below covers 3502 entries");

const int16_t b2n[HEADSIZE] = {ALL(b2n)};
const int16_t n2b[HEADSIZE] = {ALL(n2b)};
