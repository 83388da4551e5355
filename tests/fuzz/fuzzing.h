// What the fuzz targets share: a scratch folder and the check that stops
// the run.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzing {

// A folder of this process's own for the files a target writes: in memory
// (/dev/shm) where there is one, as the target writes at every input.
inline std::string folder(const char* target) {
    const char* shm = "/dev/shm";
    std::string base = access(shm, W_OK) == 0 ? shm : P_tmpdir;
    std::string d = base + "/zembrako-" + target + "-" + std::to_string(getpid());
    mkdir(d.c_str(), 0700);
    return d;
}

// Stops the run, naming the broken property, so that libFuzzer keeps the input.
inline void check(bool ok, const char* target, const char* what) {
    if (ok) return;
    fprintf(stderr, "%s: %s\n", target, what);
    abort();
}

}  // namespace fuzzing
