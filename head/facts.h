// What is published about the Poser 4 Business Man head, in Business
// numbering: the checker holds a head to these facts, and the stand-in
// generator builds its head to them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace facts {

// Coordinates are in millionths (micro-units): the head's files carry six
// decimals.
const int64_t LO[3] = {-38560, 653770, -41811};  // smallest x, y, z
const int64_t HI[3] = {38560, 752517, 49581};    // largest x, y, z

// Vertexes on the plane x = 0.
const int ONPLANE = 108;

// Published vertexes: number (1-based) and position.
struct Row {
    int number;
    int64_t p[3];
};
const Row ROWS[] = {
    {1, {-20263, 704144, 32351}},     {120, {0, 670083, 23926}},        {121, {-2013, 670083, 23926}},
    {514, {-754, 678742, 38516}},     {515, {0, 678744, 38291}},        {516, {0, 678578, 37572}},
    {1754, {-22990, 662758, -13855}}, {1755, {-22960, 669718, -13784}}, {1756, {-22777, 670219, -15493}},
    {1757, {-23175, 663672, -16423}}, {1973, {0, 653770, 14186}},       {2097, {0, 752517, -101}},
    {3502, {29812, 686433, -1040}},
};

// The sum over Business vertexes b of the squared distance between b's
// position and that of the vertex the Nude order numbers b, in 1e-12, and as
// the checker prints it (eight significant digits).
const int64_t ORDERS_APART = 3335828800;
const char ORDERS_APART_TEXT[] = "0.0033358288";

// Millionths as the shortest decimal: "-0.02299", "0", "12.5".
inline std::string decimal(int64_t m) {
    char buf[32];
    uint64_t a = m < 0 ? 0 - uint64_t(m) : uint64_t(m);
    std::snprintf(buf, sizeof buf, "%s%llu.%06llu", m < 0 ? "-" : "", (unsigned long long)(a / 1000000),
                  (unsigned long long)(a % 1000000));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace facts
