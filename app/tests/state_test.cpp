// ResetState: every piece of the shell's state back at its start-up value,
// and what the state owned (the loaded head, the Poser file) released: the sanitizer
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
    PIECE(KEYS), PIECE(loaded), PIECE(model),    PIECE(PZ),     PIECE(busy),
    // the reference: the built-in head, by what it is and holds
    {"ref", [] { return shell.ref.kind == start.ref.kind && shell.ref.file == start.ref.file &&
                        shell.ref.faces == start.ref.faces; }},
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
    shell.ref = makereference(shell.ref.bv, {}, refGiven, "given.obj");
    for (const Piece& p : pieces) EXPECT_FALSE(p.atStart()) << p.name << " was not set away from its start";
    ResetState();
    for (const Piece& p : pieces) EXPECT_TRUE(p.atStart()) << p.name;
}
