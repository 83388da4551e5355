// Writing a Poser file with its head morphs in an order: planned, checked
// against the files read, written.
#include "morphs/output.h"

#include <new>

#include "head/reference.h"
#include "morphs/order.h"
#include "platform/files/files.h"

PoserPlan planposer(const Package& p, const std::vector<PackageMorph>& morphs, Order to, Failures& said) {
    PoserPlan plan;
    if (!p.unfound.empty()) {
        plan.stop = poserUnfound;
        return plan;
    }
    for (Order bad : {Order::mixed, Order::unsure}) {
        for (size_t k = 0; k < morphs.size(); k++)
            if (morphs[k].m.order == bad) plan.which.push_back(k);
        if (!plan.which.empty()) {
            plan.stop = bad == Order::mixed ? poserMixed : poserUnsure;
            return plan;
        }
    }
    bool made = true;
    try {
        plan.tables.resize(p.files.size());
        for (size_t i = 0; made && i < p.files.size(); i++) {
            std::vector<MorphOrder> mine;
            for (const PackageMorph& m : morphs)
                if (m.file == int(i)) mine.push_back(m.m);
            made = tablesto(p.files[i].f, mine, to, plan.tables[i], said);
        }
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        made = false;
    }
    if (!made) {
        plan.tables.clear();
        plan.stop = poserNoMemory;
        return plan;
    }
    for (size_t i = 0; i < p.files.size(); i++)
        if (int32_t k = subdividedmorph(p.files[i].f, plan.tables[i]); k >= 0) {
            plan.stop = poserSubdivided;
            plan.file = int(i);
            plan.morph = k;
            return plan;
        }
    return plan;
}

namespace {

// A file read, by any of its names.
struct ReadFile {
    std::string name;
    bool pmd;  // a binary morph file
};

// Every file read for p: inputs, p's files and their binary morph files,
// the reference head's files.
std::vector<ReadFile> filesread(const Reference& ref, const Package& p, const std::vector<std::string>& inputs) {
    std::vector<ReadFile> read;
    for (const std::string& i : inputs) read.push_back({i, false});
    for (const PackageFile& pf : p.files) {
        read.push_back({pf.path, pf.f.pmdonly});
        if (!pf.f.pmdfile.empty()) read.push_back({pf.f.pmdfile, true});
    }
    for (const std::string& r : referencefiles(ref)) read.push_back({r, false});
    return read;
}

// Whether the file w would be written over a file read; then says which in W.
bool overread(const std::string& w, bool pmd, const std::vector<ReadFile>& read, PoserWritten& W) {
    if (w.empty()) return false;
    for (const ReadFile& r : read)
        if (plat::SameFile(w.c_str(), r.name.c_str())) {
            W.stop = poserOverRead;
            W.over = w, W.read = r.name;
            W.pmdover = pmd, W.readpmd = r.pmd;
            return true;
        }
    return false;
}

// The stop for what writemorphs or writepackage gave.
PoserStop stopfor(MorphsWritten w) {
    return w == morphsWritten ? poserGoes : w == morphsNotMade ? poserNotMade : poserFailed;
}

}  // namespace

PoserWritten writeposer(const Reference& ref, Package& p, const PoserPlan& plan, Order to, const char* out,
                        const std::vector<std::string>& inputs, Failures& said, bool spend) {
    PoserWritten W;
    std::vector<ReadFile> read = filesread(ref, p, inputs);
    // note: planpackage refuses an output over a file of the package itself
    if (!p.many() && overread(out, false, read, W)) return W;
    if (p.many()) {
        W.refusal = planpackage(p, to, out, W.plan);
        if (!W.refusal.empty()) {
            W.stop = poserRefused;
            return W;
        }
        for (size_t i = 0; i < W.plan.out.size(); i++)
            if (overread(W.plan.out[i], false, read, W) || overread(W.plan.pmdout[i], true, read, W)) return W;
        W.stop = stopfor(writepackage(p, plan.tables, W.plan, W.counts, said, W.failed));
        return W;
    }
    Morphs& f = p.files[0].f;
    // The binary morph file goes beside the output, under its name.
    if (!f.pmdfile.empty() && !f.pmdonly) {
        W.how = pmdfor(f, out, W.pmdout, W.ref);
        if (W.how == pmdUnfound) {
            W.stop = poserPmdUnfound;
            return W;
        }
        if (W.pmdout == out) {
            W.stop = poserOverRead;
            W.over = W.pmdout, W.read = out, W.pmdover = true;
            return W;
        }
        if (overread(W.pmdout, true, read, W)) return W;
    }
    MorphsWritten w = writemorphs(f, plan.tables[0], out, W.pmdout, W.ref, W.counts, said, spend);
    W.stop = stopfor(w);
    if (w == morphsPmdFailed) W.failed = W.pmdout;
    if (w == morphsFailed) W.failed = out;
    return W;
}
