// Morph packages: a Poser file with the files its readScript lines name.
#include "morphs/package.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>

#include "head/head.h"
#include "mesh/wholefile.h"
#include "morphs/packing.h"
#include "platform/files/files.h"

namespace fs = std::filesystem;

// The file a name leads to, links and dots resolved, for telling two names
// of one file (or of one file still to be written) apart.
static fs::path where(const std::string& name) {
    // The path is made absolute first, so two names given relative to the current folder compare
    // equal to full ones.
    std::error_code ec;
    fs::path p = fs::absolute(plat::PathOf(name.c_str()), ec);
    // weakly_canonical resolves the part of the path that exists and only normalizes the rest, so
    // an output not written yet still gets a path to compare. When it fails, the fallback tidies
    // dots in the text alone and links stay unresolved.
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

static bool samefile(const std::string& a, const std::string& b) {
    return where(a) == where(b) || plat::SameFile(a.c_str(), b.c_str());
}

static std::string scripttext(const Morphs& f, size_t s) {
    // at and end are both offsets into the file's text, so the length is their difference: 11 and
    // 20 give 9 characters. Quotes inside that span come along, which planpackage relies on to
    // tell a quoted path.
    return std::string(f.view().substr(f.scripts[s].at, f.scripts[s].end - f.scripts[s].at));
}

// Walks the files breadth first, with p.files as its own queue: each file read is appended and its
// scripts are followed when i reaches it. A file named at several depths is therefore kept at the
// shallowest one.
int readpackage(Package& p, const char* file, Failures& said, bool inplace) {
    p = Package{};
    try {
        p.files.emplace_back();
        p.files[0].path = file;
        if (!(inplace ? readmorphsinplace : readmorphs)(p.files[0].f, file, said)) return 0;
        // seen[k] is the resolved path of p.files[k]. The two must grow together, because an index
        // found in seen is stored as an index into p.files.
        std::vector<fs::path> seen = {where(file)};
        // Files are reached by index throughout, as the push_back below may move the vector's
        // storage and leave a reference to an element dangling.
        for (size_t i = 0; i < p.files.size(); i++) {
            size_t n = p.files[i].f.scripts.size();
            p.files[i].reads.assign(n, -1);
            for (size_t s = 0; s < n; s++) {
                // With PACKAGEDEPTH 4, files at depth 0 to 3 have their scripts followed. One at
                // depth 4 is read, but each path it names goes to unfound with no places, which is
                // how unfoundtext tells "too deep" from "not there".
                if (p.files[i].depth >= PACKAGEDEPTH) {
                    p.unfound.push_back(Unfound{int(i), s, {}});
                    continue;
                }
                std::vector<std::string> places = findpmd(scripttext(p.files[i].f, s), p.files[i].path.c_str());
                std::string found;
                for (const std::string& at : places) {
                    std::error_code ec;
                    // note: only a regular file: a pipe or a device named here would hold the read for ever
                    if (fs::is_regular_file(plat::PathOf(at.c_str()), ec)) {
                        found = at;
                        break;
                    }
                }
                if (found.empty()) {
                    p.unfound.push_back(Unfound{int(i), s, places});
                    continue;
                }
                fs::path w = where(found);
                auto k = std::find(seen.begin(), seen.end(), w);
                // This also ends cycles: a file that names itself or one of its readers gets the
                // existing index, and nothing new is queued.
                if (k != seen.end()) {
                    p.files[i].reads[s] = int(k - seen.begin());
                    continue;
                }
                PackageFile next;
                next.path = found;
                next.parent = int(i);
                next.depth = p.files[i].depth + 1;
                if (!(inplace ? readmorphsinplace : readmorphs)(next.f, found.c_str(), said)) {
                    // One unreadable file drops the whole package, so a caller never goes on with
                    // part of it.
                    p = Package{};
                    return 0;
                }
                p.files[i].reads[s] = int(p.files.size());
                seen.push_back(w);
                p.files.push_back(std::move(next));
            }
        }
        return 1;
    } catch (const std::bad_alloc&) {
        p = Package{};
        said.push_back(nomemory("morphs"));
        return 0;
    }
}

bool tellpackage(const Reference& ref, const Package& p, std::vector<PackageMorph>& told, Failures& said) {
    told.clear();
    try {
        std::vector<MorphOrder> one;
        for (size_t i = 0; i < p.files.size(); i++) {
            if (!tellmorphs(ref, p.files[i].f, one, said)) return false;
            for (const MorphOrder& m : one) told.push_back(PackageMorph{int(i), m});
        }
    } catch (const std::bad_alloc&) {
        // Assigning a new vector gives the storage back, which clear() would keep, before the
        // failure message needs memory of its own.
        told = std::vector<PackageMorph>();
        said.push_back(nomemory("morphs"));
        return false;
    }
    return true;
}

// u must come from this same p, since its file and script are used as indexes unchecked.
std::string unfoundtext(const Package& p, const Unfound& u) {
    const PackageFile& by = p.files[size_t(u.file)];
    std::string ref = scripttext(by.f, u.script);
    if (u.places.empty())
        return ref + ", which " + by.path + " reads, lies more than " + std::to_string(PACKAGEDEPTH) +
               " files deep, so I didn't read it";
    std::string all;
    for (const std::string& at : u.places) all += (all.empty() ? "" : " or ") + at;
    return "I can't find " + ref + ", which " + by.path + " reads (looked for at " + all + ")";
}

// Picks the most telling reason there is: the actors that do carry morphs, else the files it
// reads, else what a head morph is.
std::string noheadmorph(const Package& p) {
    std::vector<std::string> actors;
    bool head = false;
    for (const PackageFile& pf : p.files)
        for (const Channel& c : pf.f.channels) {
            // note: a morph channel is one with deltas: numbDeltas, d lines or a binary target
            if (c.numbdeltas < 0 && !c.ndeltas && !c.binary && c.target < 0) continue;
            std::string a(pf.f.view().substr(c.actorat, c.actorlen));
            // A channel that exists only as a binary morph target has no actor name in the text,
            // so the name is taken from the target.
            if (c.target >= 0 && !c.actorlen) a = pf.f.pmd.targets[size_t(c.target)].actor;
            if (a.empty()) continue;
            head = head || c.head;
            // Turned into its shown form before the search, so that two names that look alike in
            // the message are listed once.
            a = shownline(a);
            if (std::find(actors.begin(), actors.end(), a) == actors.end()) actors.push_back(a);
        }
    std::string s = "this file has no head morph";
    if (!actors.empty())
        return s + ": its morphs are on " + listnames(actors) +
               (head ? ", but none of the head's has " + std::to_string(HEADSIZE) + " deltas" : ", none on the head");
    std::vector<std::string> read;
    for (const PackageFile& pf : p.files)
        for (size_t k = 0; k < pf.f.scripts.size(); k++) read.push_back(shownline(scripttext(pf.f, k)));
    if (!read.empty()) return s + ": it only reads other files: " + listnames(read);
    return s + " (a channel of the head with " + std::to_string(HEADSIZE) + " deltas)";
}

// Works in passes that depend on each other: which files are written, then every output name, then
// the paths to swap in each text, then collisions. A refusal returns midway with plan partly
// filled, so plan is to be used only when "" comes back.
std::string planpackage(const Package& p, Order to, const char* out, PackagePlan& plan) {
    size_t n = p.files.size();
    plan = PackagePlan{};
    plan.out.assign(n, ""), plan.pmdout.assign(n, ""), plan.pmdref.assign(n, "");
    plan.pmdhow.assign(n, pmdRuntime), plan.swaps.assign(n, {}), plan.refs.assign(n, "");
    // Which files are written: those with head morphs, and those that read them.
    std::vector<char> write(n, 0);
    // The file opened is written even when it carries no head morph itself.
    write[0] = 1;
    for (size_t i = 0; i < n; i++)
        for (const Channel& c : p.files[i].f.channels) write[i] = write[i] || headmorph(c);
    // A file that reads a written one must be written too, to give its new name, and this spreads
    // upward until a pass changes nothing. If 0 reads 1, 1 reads 2, 2 reads 3 and only 3 has head
    // morphs, the first pass marks 2, the second marks 1 and the third finds nothing. Flags are
    // only ever set, so cycles end as well.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < n; i++)
            for (int k : p.files[i].reads)
                if (k >= 0 && write[size_t(k)] && !write[i]) write[i] = 1, grew = true;
    }
    // note: the files it reads go beside the output, which must be a
    // file's name then: never /dev beside /dev/stdout
    std::error_code ec;
    // (a link is not followed: /dev/stdout may name a file)
    fs::file_status st = fs::symlink_status(plat::PathOf(out), ec);
    bool others = false;
    for (size_t i = 1; i < n; i++) others = others || write[i];
    // A name that does not exist yet passes. A link is refused here even when it leads to a plain
    // file, since the status is the link's own, but only when other files are to be written beside
    // it.
    if (others && fs::exists(st) && !fs::is_regular_file(st))
        return std::string("the files it reads go beside the output, but ") + out + " is not a plain file";
    // Empty when out is a bare file name; the other files then get bare names too and land in the
    // current folder.
    fs::path folder = plat::PathOf(out).parent_path();
    for (size_t i = 0; i < n; i++) {
        if (!write[i]) continue;
        // Only the file name of the source is kept, so a/smile.pz2 and b/smile.pz2 get the same
        // output. The check at the end refuses that.
        plan.out[i] = i == 0 ? std::string(out)
                             : plat::NameOf(folder / plat::PathOf(orderedname(plat::NameOf(
                                                         plat::PathOf(p.files[i].path.c_str()).filename()), to)
                                                                     .c_str()));
    }
    // Needs plan.out complete for all files, because a script may name a file that comes later in
    // the list.
    for (size_t i = 0; i < n; i++) {
        if (!write[i]) continue;
        const Morphs& f = p.files[i].f;
        std::vector<TextSwap>& swaps = plan.swaps[i];
        if (!f.pmdfile.empty() && !f.pmdonly) {
            plan.pmdhow[i] = pmdfor(f, plan.out[i].c_str(), plan.pmdout[i], plan.pmdref[i]);
            if (plan.pmdhow[i] == pmdUnfound)
                return "Poser would not find the binary morph file " + plan.pmdout[i] + " by the name " +
                       plan.pmdref[i];
            if (f.pmdrefend) swaps.push_back(TextSwap{f.pmdrefat, f.pmdrefend, plan.pmdref[i]});
        }
        for (size_t s = 0; s < f.scripts.size(); s++) {
            int k = p.files[i].reads[s];
            // A path that led to no file read keeps its text as it was.
            if (k < 0) continue;
            std::string was = scripttext(f, s);
            bool quoted = was.size() >= 2 && was.front() == '"';
            const std::string& target = write[size_t(k)] ? plan.out[size_t(k)] : p.files[size_t(k)].path;
            // note: a file not written keeps its name where Poser still finds it by it
            if (!write[size_t(k)]) {
                std::string at = poserplace(was, plan.out[i].c_str());
                if (!at.empty() && samefile(at, target)) continue;
            }
            bool found;
            std::string ref = posername(target, plan.out[i].c_str(), quoted, found);
            if (!found) return "Poser would not find " + target + " by any name from " + plan.out[i];
            // Several files may name the same one differently; the first name made for it is the
            // one kept in refs.
            if (plan.refs[size_t(k)].empty()) plan.refs[size_t(k)] = ref;
            swaps.push_back(TextSwap{f.scripts[s].at, f.scripts[s].end, ref});
        }
        // The binary morph file's swap was pushed first wherever it stands in the text, so the
        // swaps are put in text order here.
        std::sort(swaps.begin(), swaps.end(), [](const TextSwap& a, const TextSwap& b) { return a.at < b.at; });
    }
    // Nothing written twice, nor over a file read.
    std::vector<std::string> made;
    for (size_t i = 0; i < n; i++)
        for (const std::string* o : {&plan.out[i], &plan.pmdout[i]})
            if (!o->empty()) made.push_back(*o);
    for (size_t a = 0; a < made.size(); a++) {
        for (size_t b = 0; b < a; b++)
            if (where(made[a]) == where(made[b])) return "two of its files would both be written as " + made[a];
        // Checks against all files of the package, those not written included, since they are
        // still read by the new ones.
        for (const PackageFile& pf : p.files)
            for (const std::string* in : {&pf.path, &pf.f.pmdfile})
                if (!in->empty() && samefile(made[a], *in))
                    return made[a] == out ? "the output is a file it reads, " + *in
                                          : "one of its files would be written over " + *in;
    }
    return "";
}

// Binary morph files are made in memory first, so a failure there returns before anything is
// written. Texts are made only while writewholeall runs the parts, so their failures and counts
// come back through made and each.
MorphsWritten writepackage(Package& p, const std::vector<std::vector<const int16_t*>>& tables,
                           const PackagePlan& plan, MorphCounts& counts, Failures& said, std::string& failed) {
    size_t n = p.files.size();
    counts = MorphCounts{};
    std::vector<WholePart> parts;
    // Both vectors get their full size now because the parts keep references into them; growing
    // them later would leave those dangling.
    std::vector<std::string> pmds(n);
    std::vector<MorphCounts> each(n);
    bool made = true;
    try {
        // note: the files read first, the file opened last, so that it never
        // names files that are not there
        for (size_t i = n; i-- > 0;) {
            Morphs& f = p.files[i].f;
            if (plan.out[i].empty()) {
                counts.left += int(f.channels.size());
                continue;
            }
            if (f.pmdonly || !plan.pmdout[i].empty()) {
                if (!renumberbinary(f, tables[i], pmds[i], said)) return morphsNotMade;
                if (f.pmdonly) {
                    // The text made here is thrown away: this call is for the counts only. The
                    // file gets no text part, so each[i] stays zero and nothing is counted twice.
                    MorphCounts c;
                    std::string text;
                    if (!renumbermorphs(f, tables[i], text, c, said)) return morphsNotMade;
                    counts.renumbered += c.renumbered, counts.left += c.left;
                }
                const std::string& bytes = pmds[i];
                parts.push_back(WholePart{f.pmdonly ? plan.out[i] : plan.pmdout[i],
                                          [&bytes](FILE* fp) { return fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size(); }});
                if (f.pmdonly) continue;
            }
            GzipHeader h;
            bool packs = packsfor(f, plan.out[i].c_str(), h);
            // i, packs and h are copied because they are gone by the time the part runs; what is
            // taken by reference outlives writewholeall.
            parts.push_back(WholePart{plan.out[i], [&, i, packs, h](FILE* fp) {
                                          std::optional<GzipWriter> gz;
                                          if (packs) gz.emplace(fp, h);
                                          if (gz && !gz->ok) {
                                              said.push_back(nomemory("morphs"));
                                              made = false;
                                              return false;
                                          }
                                          TextPut put = [&](const char* b, size_t k) {
                                              return gz ? gz->put(b, k) : fwrite(b, 1, k, fp) == k;
                                          };
                                          int r = renumbermorphs(p.files[i].f, tables[i], put, each[i], said,
                                                                 plan.swaps[i]);
                                          // A result of 0 means the text could not be made; any
                                          // other result but 1 is left to count as a failed write.
                                          made = made && r != 0;
                                          // A compressed file is complete only after finish, so
                                          // its result decides too.
                                          return r == 1 && (!gz || gz->finish());
                                      }});
        }
    } catch (const std::bad_alloc&) {
        said.push_back(nomemory("morphs"));
        return morphsNotMade;
    }
    Failures wrote;
    int bad = writewholeall(parts, wrote);
    for (const MorphCounts& c : each) counts.renumbered += c.renumbered, counts.left += c.left;
    // Tested before bad, because a part whose bytes could not be made also returns false and would
    // otherwise be reported as a file that could not be written.
    if (!made) return morphsNotMade;
    if (bad < 0) return morphsWritten;
    said.insert(said.end(), wrote.begin(), wrote.end());
    failed = parts[size_t(bad)].name;
    return morphsFailed;
}
