// The renumbering between the Business and Nude head orders, as the lists
// it is made of, and the builder of b2n and n2b from them. Shared by the
// compiled tables, the reference-head checker and the stand-in generator.
#pragma once

#include <cstdint>

#include "head/head.h"

// Neighbouring swaps: for each k, Business k is Nude k+1 and Business k+1 is
// Nude k. Ascending.
inline constexpr int NSWAPS = 180;
inline constexpr int16_t SWAPS[NSWAPS] = {
    120,  138,  141,  160,  179,  194,  224,  232,  234,  236,  257,  259,  261,  264,  268,
    270,  275,  279,  286,  373,  375,  393,  395,  397,  400,  406,  408,  411,  418,  425,
    495,  506,  510,  512,  520,  522,  624,  639,  643,  768,  795,  797,  803,  809,  839,
    853,  904,  932,  939,  985,  1012, 1014, 1016, 1022, 1081, 1152, 1246, 1257, 1259, 1262,
    1305, 1357, 1359, 1361, 1363, 1369, 1397, 1401, 1404, 1408, 1476, 1482, 1506, 1508, 1512,
    1534, 1541, 1545, 1549, 1553, 1565, 1575, 1578, 1598, 1604, 1620, 1661, 1663, 1677, 1687,
    1695, 1716, 1734, 1752, 1768, 1780, 1795, 1820, 1823, 1853, 1865, 1877, 1880, 1886, 1925,
    1945, 1969, 2032, 2043, 2051, 2073, 2147, 2161, 2188, 2194, 2212, 2227, 2262, 2265, 2270,
    2274, 2292, 2305, 2314, 2316, 2332, 2351, 2458, 2483, 2496, 2499, 2543, 2596, 2598, 2600,
    2602, 2608, 2634, 2708, 2724, 2745, 2748, 2751, 2762, 2790, 2800, 2814, 2853, 2855, 2869,
    2879, 2886, 2908, 2924, 2938, 2942, 2994, 3010, 3020, 3056, 3076, 3124, 3133, 3143, 3206,
    3220, 3245, 3256, 3272, 3286, 3321, 3323, 3329, 3333, 3351, 3364, 3372, 3375, 3390, 3410,
};

// Rotations a -> b -> c (-> d): Business a is Nude b, Business b is Nude c,
// and so on, the last Business vertex being Nude a. Rotations of three end
// with 0.
inline constexpr int NROTATIONS = 9;
inline constexpr int16_t ROTATIONS[NROTATIONS][4] = {
    {514, 516, 515, 0},     {1649, 1651, 1650, 0}, {1754, 1755, 1756, 1757},
    {2068, 2070, 2069, 0},  {2250, 2252, 2251, 0}, {2841, 2842, 2843, 0},
    {2944, 2947, 2946, 2945}, {3160, 3161, 3162, 0}, {3309, 3310, 3311, 0},
};

// Both directions of the renumbering, 1-based numbers as in b2n and n2b.
struct Renumbering {
    int16_t b2n[HEADSIZE], n2b[HEADSIZE];
};

// Builds the renumbering from SWAPS and ROTATIONS.
constexpr Renumbering makerenumbering() {
    Renumbering r{};
    for (int k = 0; k < HEADSIZE; k++) r.b2n[k] = int16_t(k + 1);
    for (int16_t k : SWAPS) {
        r.b2n[k - 1] = int16_t(k + 1);
        r.b2n[k] = k;
    }
    for (const auto& c : ROTATIONS) {
        int n = c[3] ? 4 : 3;
        for (int i = 0; i < n; i++) r.b2n[c[i] - 1] = c[(i + 1) % n];
    }
    for (int k = 0; k < HEADSIZE; k++) r.n2b[r.b2n[k] - 1] = int16_t(k + 1);
    return r;
}
