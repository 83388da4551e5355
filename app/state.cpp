// The shell's state.
#include "app/state.h"

#include "app/commands.h"

ShellState shell;

void ResetState() {
    ReleaseMesh();
    shell = ShellState{};
}
