// ResetState: every piece of the shell's state back at its start-up value,
// and what the state owned (mesh, PH, Poser file) released: the sanitizer
// build finds what is not.
#include <cstring>
#include <string>

#include "app/tests/apptest.h"

using namespace apptest;

namespace {

const ShellState start;

struct Piece {
    const char* name;
    bool (*atStart)();
};

#define PIECE(m) {#m, [] { return std::memcmp(&shell.m, &start.m, sizeof start.m) == 0; }}
const Piece pieces[] = {
    PIECE(mode), PIECE(axis),   PIECE(headtype), PIECE(wanted), PIECE(file), PIECE(chosen), PIECE(lastfolder),
    PIECE(KEYS), PIECE(OB),     PIECE(HP),       PIECE(PH),     PIECE(head), PIECE(model),  PIECE(PZ),
    PIECE(busy),
};
#undef PIECE

}  // namespace

TEST_F(App, ResetStateStartsEveryPieceOver) {
    read(std::string(SAMPLES_DIR) + "/nude-morphs.cr2");
    ASSERT_NE(shell.PZ, nullptr);
    shell.mode = ViewMode::business;
    shell.axis = ViewAxis::z;
    shell.headtype = Order::nude;
    shell.wanted = Order::nude;
    std::strcpy(shell.lastfolder, "/m/");
    shell.KEYS['X'] = 255;
    shell.model = 1;
    shell.busy = 1;
    for (const Piece& p : pieces) EXPECT_FALSE(p.atStart()) << p.name << " was not set away from its start";
    ResetState();
    for (const Piece& p : pieces) EXPECT_TRUE(p.atStart()) << p.name;
}
