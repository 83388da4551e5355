// One read of one OBJ file per process, for comparing readers in
// interleaved rounds of fresh processes (see compare.sh):
//
//   obj_once grid N FILE          writes the N x N benchmark grid
//   obj_once read FILE [WORKERS]  the program's reader (0: every core)
//   obj_once peer FILE            tinyobjloader, polygons kept
//   obj_once memchr FILE          counting lines with memchr
//
// Prints: what, milliseconds, MB/s, peak resident growth in MB, for the
// program's reader the size of the mesh's records in MB (else 0), and the
// processor time in milliseconds (all threads).
#include <sys/resource.h>
#include <tiny_obj_loader.h>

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

static Failures said;  // what went wrong, not looked at

static double cpums() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

static double maxrssMB() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && !strcmp(argv[1], "grid")) return makegrid(argv[3], atoi(argv[2])) ? 0 : 1;
    if (argc < 3) {
        fprintf(stderr, "usage: obj_once grid N FILE | read FILE [WORKERS] | peer FILE | memchr FILE\n");
        return 2;
    }
    std::string what = argv[1];
    const char* file = argv[2];
    double mb = double(std::filesystem::file_size(file)) / 1e6;
    double rss0 = maxrssMB(), records = 0;
    auto t0 = std::chrono::steady_clock::now();
    double ms = 0, cpu0 = cpums(), cpu = 0;
    // the clocks stop before anything is released
    auto stop = [&] {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        cpu = cpums() - cpu0;
    };
    if (what == "read") {
        if (argc > 3) OBJWorkers = atoi(argv[3]);
        mesh m;
        m.initialize(0);
        t0 = std::chrono::steady_clock::now();
        if (m.readOBJ(file, said) != 1) return 1;
        stop();
        records = double(recordbytes(m)) / 1e6;
    } else if (what == "peer") {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, file, nullptr, false)) return 1;
        stop();
    } else if (what == "memchr") {
        static char buf[1 << 20];
        FILE* f = fopen(file, "rb");
        if (!f) return 1;
        size_t lines = 0, n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            for (const char* p = buf; (p = static_cast<const char*>(memchr(p, '\n', size_t(buf + n - p)))); ++p)
                lines++;
        fclose(f);
        stop();
        if (lines == 0) return 1;
    } else {
        return 2;
    }
    printf("%s %.1f %.0f %.1f %.1f %.1f\n", what.c_str(), ms, mb / ms * 1e3, maxrssMB() - rss0, records, cpu);
    return 0;
}
