// The shell's state.
#include "app/state.h"

#include <new>

#include "app/commands.h"
#include "app/farmalloc.h"
#include "head/workflow.h"

ShellState shell;

void PoserFile::tell() {
    morphs = tellmorphs(f);
    verdict.clear();
    for (const MorphOrder& m : morphs) verdict.push_back(m.order);
    given.assign(morphs.size(), 0);
}

Order PoserFile::shownorder() const { return orderonly(morphs[size_t(shown)].order); }

void FreeLoaded::operator()(LoadedHead* L) const {
    L->~LoadedHead();
    Farfree(L);
}

LoadedPtr LoadHead() {
    void* p = Farmalloc(sizeof(LoadedHead));
    return LoadedPtr(p ? new (p) LoadedHead : nullptr);
}

void HoldLoaded(LoadedPtr L) {
    shell.loaded = std::move(L);
    shell.OB = &shell.loaded->m;
    shell.HP = shell.loaded->HP.data();
    shell.PH = shell.loaded->PH.data();
    shell.head = shell.loaded->head;
}

void ReleaseMesh() {
    shell.PZ.reset();
    shell.OB = nullptr;
    shell.HP = nullptr;
    shell.PH = nullptr;
    shell.loaded.reset();
}

void ResetState() {
    ReleaseMesh();
    shell = ShellState{};
}
