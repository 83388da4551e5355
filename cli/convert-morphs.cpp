// convert-morphs: the head's morphs in Poser's characters, poses (injection
// files among them), scenes and faces, plain or compressed, renumbered from
// one head order to the other, with the binary morph file (.pmd) they name,
// or a binary morph file alone.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "head/head.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/output.h"
#include "morphs/package.h"
#include "morphs/write.h"
#include "platform/files/files.h"


// "IN: error: WHY, so OUT was not written", and what else was said, a line each.
static bool notwritten(const char* in, const char* out, const std::vector<std::string>& says) {
    std::string first = says.empty() ? std::string("it can't be read") : says[0];
    fprintf(stderr, "%s: error: %s, so %s was not written\n", in, first.c_str(), out);
    for (size_t i = 1; i < says.size(); i++) fprintf(stderr, "%s: %s\n", in, says[i].c_str());
    return false;
}

// How many of the operands are files read: all of them with --out-dir,
// else IN.
static size_t inputsread(const Options& o) { return o.outdir ? o.files.size() : 1; }

// "N head morph(s) renumbered, M channel(s) left as it was / they were".
static void summary(FILE* say, const MorphCounts& c) {
    fprintf(say, "%d head morph%s renumbered, %d channel%s left as %s\n", c.renumbered,
            c.renumbered == 1 ? "" : "s", c.left, c.left == 1 ? "" : "s", c.left == 1 ? "it was" : "they were");
}

// A head morph's name, in the file it comes from.
static std::string nameof(const Package& p, const PackageMorph& m) {
    return morphname(p.files[size_t(m.file)].f, m.m.channel);
}

// Each head morph's order to renumber it from: one named by --order takes that
// order, one its deltas tell keeps its verdict, one they can't tell takes
// --from. The names of those left unsure go to unsure, of those mixed (which
// --from does not settle: it would spoil part of them) to mixed.
static void settle(const Options& o, const Package& p, std::vector<PackageMorph>& told, std::set<std::string>& named,
                   std::vector<std::string>& unsure, std::vector<std::string>& mixed) {
    for (PackageMorph& pm : told) {
        std::string name = nameof(p, pm);
        bool given = false;
        for (const auto& g : o.orders)
            if (g.first == name) {
                // note: as the window asks again, a word against a clear verdict is said
                if (isorder(pm.m.order) && pm.m.order != g.second)
                    fprintf(stderr, "%s: %s: its deltas say clearly it was made in %s order; taken as made in %s "
                                    "order, as you told me\n",
                            p.files[size_t(pm.file)].path.c_str(), name.c_str(), ordername(pm.m.order),
                            ordername(g.second));
                pm.m.order = g.second;
                named.insert(name);
                given = true;
            }
        if (!given && pm.m.order == Order::unsure) {
            if (o.from != Order::none) pm.m.order = o.from;
            else unsure.push_back(name);
        }
        if (!given && pm.m.order == Order::mixed) mixed.push_back(name);
    }
}

// "head:1 Smile", "head:1 Smile and head:1 Frown", "A, B and C", and past
// ten names "and N more".

// A head morph as --order's error names it: its name, and what tells it
// from another of that name (the name Poser shows, its identifier, the file).
static std::string described(const Package& p, const PackageMorph& m) {
    const Morphs& f = p.files[size_t(m.file)].f;
    const Channel& k = f.channels[size_t(m.m.channel)];
    std::string s = morphname(f, m.m.channel), shown = shownline(std::string(f.view().substr(k.shownat, k.shownlen))),
                id = shownline(std::string(f.view().substr(k.uuidat, k.uuidlen)));
    if (!shown.empty()) s += ", shown as " + shown;
    if (!id.empty()) s += ", identifier " + id;
    if (m.file > 0) s += ", in " + p.files[size_t(m.file)].path;
    return s;
}

// An --order that names more than one head morph (a morph set whose
// channels share one internal name): which one was meant can't be known.
// The error, or "" when there is none.
static std::string ambiguous(const Options& o, const Package& p, const std::vector<PackageMorph>& morphs) {
    for (const auto& g : o.orders) {
        std::vector<std::string> which;
        for (const PackageMorph& m : morphs)
            if (nameof(p, m) == g.first) which.push_back("(" + described(p, m) + ")");
        if (which.size() > 1)
            return "--order '" + g.first + "=...' names " + std::to_string(which.size()) + " head morphs of it, " +
                   listnames(which) + ", and I can't tell which one you mean";
    }
    return "";
}

// "its binary morph file written as X, named in OUT as REF".
static void saypmd(FILE* say, const char* prefix, const std::string& pmdout, const std::string& out,
                   const std::string& ref, PmdNamed how) {
    if (how == pmdFullPath)
        fprintf(say, "%sits binary morph file written as %s, named in %s by its full path, %s, as %s lies in no Runtime folder\n",
                prefix, pmdout.c_str(), out.c_str(), ref.c_str(), out.c_str());
    else
        fprintf(say, "%sits binary morph file written as %s, named in %s as %s\n", prefix, pmdout.c_str(), out.c_str(),
                ref.c_str());
}

// What stops writing the file read from in as out, in a line; "" when
// nothing does.
static std::string stopwords(const Package& p, const PoserPlan& plan, const PoserWritten* W, const char* out) {
    switch (W ? W->stop : plan.stop) {
    case poserGoes:
    case poserMixed:
    case poserUnsure:
    case poserNoMemory:
    case poserNotMade:
    case poserFailed: return "";
    case poserUnfound: return unfoundtext(p, p.unfound[0]);
    case poserSubdivided:
        return "the head morph " + morphname(p.files[size_t(plan.file)].f, plan.morph) +
               " has subdivision deltas, which I can't renumber";
    case poserRefused: return W->refusal;
    case poserPmdUnfound: return "Poser would not find its binary morph file " + W->pmdout + " by the name " + W->ref;
    case poserOverRead:
        if (W->pmdover) return "its binary morph file would be written over " + W->over;
        if (W->over == out && W->readpmd) return W->over + " would be written over its binary morph file " + W->read;
        return W->over + " would be written over " + W->read + ", which it reads";
    }
    return "";
}

// Where each file of what was written went, after its summary line.
static void saywhere(FILE* say, const std::string& prefix, const Package& p, const PoserWritten& W, const char* out) {
    if (!p.many()) {
        if (!W.pmdout.empty()) saypmd(say, prefix.c_str(), W.pmdout, out, W.ref, W.how);
        return;
    }
    const PackagePlan& plan = W.plan;
    for (size_t i = 0; i < p.files.size(); i++) {
        if (plan.out[i].empty()) continue;
        if (i > 0)
            fprintf(say, "%sits file %s written as %s, named in %s as %s\n", prefix.c_str(), p.files[i].path.c_str(),
                    plan.out[i].c_str(), plan.out[size_t(p.files[i].parent)].c_str(), plan.refs[i].c_str());
        if (!plan.pmdout[i].empty())
            saypmd(say, (prefix + (i > 0 ? plan.out[i] + ": " : "")).c_str(), plan.pmdout[i], plan.out[i],
                   plan.pmdref[i], plan.pmdhow[i]);
    }
}

// Converts in to out, written whole or not at all, and prints the summary
// line, after "IN: " when named. Returns false when out was not written.
static bool convertmorphsone(const Options& o, const Reference& reference, const char* in, const char* out, bool named,
                             std::set<std::string>& orders) {
    Package p;
    std::vector<std::string> says;
    // note: anything parses when it has no braces; a file without an actor
    // is no character or pose file, and writing a copy of it helps nobody
    if (std::string why = unreadable(in); !why.empty()) return notwritten(in, out, {why});
    Failures said;
    bool read = readpackage(p, in, said, true);
    tell(in, said, says);
    bool poser = read && (p.files[0].f.actors || p.files[0].f.pmdonly || p.many());
    if (read && !poser) says.insert(says.begin(), "this is not a Poser character or pose file");
    if (!poser) return notwritten(in, out, says);
    if (!p.unfound.empty()) {
        for (const Unfound& u : p.unfound) says.push_back(unfoundtext(p, u));
        return notwritten(in, out, says);
    }
    std::vector<PackageMorph> told;
    said.clear();
    if (!tellpackage(reference, p, told, said)) {
        says.clear();
        tell(in, said, says);
        return notwritten(in, out, says);
    }
    if (std::string twice = ambiguous(o, p, told); !twice.empty()) return notwritten(in, out, {twice});
    std::vector<std::string> unsure, mixed;
    settle(o, p, told, orders, unsure, mixed);
    if (!o.outdir)
        for (const auto& g : o.orders)
            if (!orders.count(g.first))
                return notwritten(in, out, {"no head morph of it is named " + g.first});
    if (!mixed.empty()) {
        bool one = mixed.size() == 1;
        fprintf(stderr,
                "%s: error: the head morph%s %s %s made from morphs of both heads: renumbering either way spoils part "
                "of %s, so %s was not written; to renumber %s all the same, give its order as --order '%s=business' "
                "or --order '%s=nude'\n",
                in, one ? "" : "s", listnames(mixed).c_str(), one ? "was" : "were", one ? "it" : "each", out,
                one ? "it" : "one", mixed[0].c_str(), mixed[0].c_str());
        return false;
    }
    if (!unsure.empty()) {
        bool one = unsure.size() == 1;
        fprintf(stderr,
                "%s: error: I can't tell which order the head morph%s %s %s made in, so %s was not written; say "
                "--from business or --from nude for %s, or give one morph's order as --order '%s=business' or "
                "--order '%s=nude'\n",
                in, one ? "" : "s", listnames(unsure).c_str(), one ? "was" : "were", out, one ? "it" : "all of them",
                unsure[0].c_str(), unsure[0].c_str());
        return false;
    }
    said.clear();
    PoserPlan plan = planposer(p, told, o.to, said);
    if (plan.stop != poserGoes) {
        says.clear();
        tell(in, said, says);
        if (std::string why = stopwords(p, plan, nullptr, out); !why.empty()) says.insert(says.begin(), why);
        return notwritten(in, out, says);
    }
    std::vector<std::string> inputs(o.files.begin(), o.files.begin() + long(inputsread(o)));
    // note: the summary must not land in the file when the file is the output
    FILE* say = plat::IsStandardOutput(out) ? stderr : stdout;
    PoserWritten W = writeposer(reference, p, plan, o.to, out, inputs, said, true);
    if (W.stop == poserFailed) {
        std::string why = said.back().sys;
        fprintf(stderr, "%s: error: I can't write %s%s%s", in, W.failed.c_str(), why.empty() ? "" : ": ", why.c_str());
        if (p.many()) fprintf(stderr, ", so none of its files was written");
        else if (!W.pmdout.empty()) fprintf(stderr, ", so neither %s nor %s was written", out, W.pmdout.c_str());
        fprintf(stderr, "\n");
        return false;
    }
    if (W.stop != poserGoes) {
        says.clear();
        tell(in, said, says);
        if (std::string why = stopwords(p, plan, &W, out); !why.empty()) says.insert(says.begin(), why);
        return notwritten(in, out, says);
    }
    std::string prefix = named ? std::string(in) + ": " : "";
    fprintf(say, "%s", prefix.c_str());
    summary(say, W.counts);
    saywhere(say, prefix, p, W, out);
    fflush(say);
    return true;
}

// An --order that named no head morph of any input: a mistyped name would
// otherwise convert that morph against the user's word, silently.
static bool allnamed(const Options& o, const std::set<std::string>& named) {
    bool all = true;
    for (const auto& g : o.orders)
        if (!named.count(g.first)) {
            fprintf(stderr, "zembrako-cli: error: --order names no head morph of the files given: %s\n",
                    g.first.c_str());
            all = false;
        }
    return all;
}

int convertmorphs(const Options& o, const Reference& ref) {
    size_t n = o.files.size();
    if (o.to == Order::none) return usageerror("convert-morphs needs --to business or --to nude");
    if (o.outdir ? n < 1 : n != 2)
        return usageerror("convert-morphs takes IN and OUT, or --out-dir DIR and IN...");
    std::set<std::string> named;
    if (!o.outdir) {
        if (int s = notinput(o, ref)) return s;
        return convertmorphsone(o, ref, o.files[0], o.files[1], false, named) ? exitOK : exitFile;
    }
    std::vector<std::string> outs;
    if (int s = outdirnames(o, ref, outs)) return s;
    int status = exitOK;
    for (size_t i = 0; i < n; i++)
        if (!convertmorphsone(o, ref, o.files[i], outs[i].c_str(), true, named)) status = exitFile;
    if (!allnamed(o, named)) status = exitFile;
    if (ferror(stdout)) {
        fprintf(stderr, "zembrako-cli: error: I can't write the results\n");
        return exitFile;
    }
    return status;
}
