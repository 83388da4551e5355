// headcheck: checks a head OBJ against the published facts of the Poser 4
// Business Man head and, when it passes, writes the source of bv from it.
//
//   headcheck HEAD.obj [BV.cpp]
//
// The build runs it on the stand-in head, or on the user's real head when
// ZEMBRAKO_REAL_HEAD names one. Exit status 0 when the head passes, 1 when
// it does not (nothing is written then), 2 on a usage or writing error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "head/check/check.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

int main(int argc, char** argv) {
    argv = plat::Arguments(argc, argv);
    if (argc != 2 && argc != 3) {
        fprintf(stderr, "usage: headcheck HEAD.obj [BV.cpp]\n");
        return 2;
    }
    const char* file = argv[1];
    const char* out = argc == 3 ? argv[2] : nullptr;
    if (out) {  // no stale positions survive a refusal
        std::error_code ec;
        std::filesystem::remove(plat::PathOf(out), ec);
    }

    std::vector<xyz> a;
    std::vector<XYZ> pos;
    std::vector<int32_t> faces;
    Failures said;
    std::vector<std::string> why = takehead(file, a, &faces, &said);
    for (const Failure& f : said) fprintf(stderr, "%s\n%s\n", failurecaption(f).c_str(), failuretext(f).c_str());
    if (why.empty()) why = checkhead(a, pos);
    if (!why.empty()) {
        fprintf(stderr, "headcheck: %s is not the Poser 4 Business Man head:\n", file);
        for (const std::string& w : why) fprintf(stderr, "  %s\n", w.c_str());
        return 1;
    }
    if (!out) {
        printf("headcheck: %s passes every check\n", file);
        return 0;
    }
    std::string src = bvsource(pos, faces, file);
    Failures wrote;
    if (!writewhole(out, src.data(), src.size(), wrote)) {
        fprintf(stderr, "headcheck: cannot write %s\n", out);
        return 2;
    }
    return 0;
}
