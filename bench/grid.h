// The benchmarks' input: a grid of N x N vertexes with a texture coordinate
// and a normal each; cells as quads or as two triangles, in groups of 100000
// faces cycling through four materials. N = 1000 gives about 178 MB.
#pragma once

#include <cstdio>

inline bool makegrid(const char* file, int N) {
    FILE* f = fopen(file, "wb");
    if (!f) return false;
    fprintf(f, "# benchmark grid\nmtllib grid.mtl\n");
    unsigned seed = 12345;
    auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) % 1000000 / 1e6; };
    for (int i = 0; i < N * N; i++)
        fprintf(f, "v %.6f %.6f %.6f\n", (i % N) / 100.0 + rnd() / 100, (i / N) / 100.0, rnd() - 0.5);
    for (int i = 0; i < N * N; i++) fprintf(f, "vt %.6f %.6f\n", (i % N) / double(N), (i / N) / double(N));
    for (int i = 0; i < N * N; i++) fprintf(f, "vn %.6f %.6f %.6f\n", rnd() * 0.1, rnd() * 0.1, 0.99);
    long faces = 0;
    for (int y = 0; y + 1 < N; y++)
        for (int x = 0; x + 1 < N; x++) {
            if (faces % 100000 < 2) fprintf(f, "g part%ld\nusemtl m%ld\n", faces / 100000, faces / 100000 % 4);
            int a = y * N + x + 1, b = a + 1, c = a + N + 1, d = a + N;
            if ((x + y) % 10 < 7) {
                fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c, d, d, d);
                faces++;
            } else {
                fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
                fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d);
                faces += 2;
            }
        }
    return fclose(f) == 0;
}
