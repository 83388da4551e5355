// The shell's state.
#include "app/state.h"

#include "app/commands.h"

ShellState shell;

void PoserFile::tell() {
    morphs = tellmorphs(f);
    verdict.clear();
    for (const MorphOrder& m : morphs) verdict.push_back(m.order);
    given.assign(morphs.size(), 0);
}

Order PoserFile::shownorder() const { return orderonly(morphs[size_t(shown)].order); }

void ResetState() {
    ReleaseMesh();
    shell = ShellState{};
}
