// The shell's state.
#include "app/state.h"

#include <new>

#include "app/commands.h"
#include "app/farmalloc.h"
#include "head/workflow.h"
#include "platform/files/files.h"

ShellState shell;

bool PoserFile::tell(const Reference& ref, Failures& said) {
    std::vector<PackageMorph> told;
    if (!tellpackage(ref, pkg, told, said)) return false;
    morphs.clear(), file.clear();
    for (const PackageMorph& m : told) morphs.push_back(m.m), file.push_back(m.file);
    verdict.clear();
    for (const MorphOrder& m : morphs) verdict.push_back(m.order);
    given.assign(morphs.size(), 0);
    return true;
}

std::string PoserFile::name(size_t k) const {
    std::string s = morphname(of(k), morphs[k].channel);
    if (file[k] > 0) s += " (in " + plat::NameOf(plat::PathOf(pkg.files[size_t(file[k])].path.c_str()).filename()) + ")";
    return s;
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

void HoldLoaded(LoadedPtr L) { shell.loaded = std::move(L); }

void ReleaseMesh() {
    shell.PZ.reset();
    shell.loaded.reset();
}

void ResetState() {
    ReleaseMesh();
    shell = ShellState{};
}
