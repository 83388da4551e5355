// The convert command: write each mesh with its head in the order asked for.
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "head/output.h"

// Converts one file, written and checked as writehead does, so a failure
// leaves an existing out untouched.
static bool convertone(const Options& o, const Reference& ref, const char* in, const char* out) {
    Loaded L;
    // loadorsay has already put the reason on standard error, so nothing is added here.
    if (!loadorsay(ref, L, in, o.morph)) return false;
    // note: by position when it can be told so, else by its faces
    Order found = foundorder(L);
    // A head matched by its faces is put back from that match, so --from is dropped with a warning
    // and the conversion goes on.
    if (L.match.matched && o.from != Order::none)
        fprintf(stderr, "%s: warning: its numbering is neither order's, so I put it back by its faces, not as --from says\n",
                in);
    // Refused before writehead is called, so out stays as it was.
    if (!L.match.matched && o.from != Order::none && tablesscramble(L)) {
        fprintf(stderr, "%s: error: its faces fit neither order and it could not be matched by them (%s), so "
                        "renumbering it as --from says would scramble it; %s was not written\n",
                in, L.match.why, out);
        return false;
    }
    // --from beats what the head itself says, except on a matched head. With --from business, an
    // unmatched head found nude gets business here and a warning below; a matched one keeps found.
    Order have = o.from != Order::none && !L.match.matched ? o.from : found;
    if (L.match.matched || L.welded)
        fprintf(stderr, "%s: %s; written in %s order\n", in, numberingwords(L).c_str(), ordername(o.to));
    if (o.from != Order::none && !L.match.matched && found != Order::none && found != o.from)
        fprintf(stderr, "%s: warning: by %s this head is %s, not %s; converting it as told\n", in,
                L.type != Order::none ? "position" : "its faces", orderword(found), orderword(o.from));
    if (o.from == Order::none && L.type == Order::none && have != Order::none && !L.match.matched)
        fprintf(stderr, "%s: its positions are not the reference head's, but its faces are in %s numbering\n", in,
                ordername(have));
    // The placement and the renumbering below both start from have, so a head still without an
    // order ends here.
    if (have == Order::none) {
        fprintf(stderr, "%s: error: you haven't told me what sort of head it is: "
                        "say --from business or --from nude\n", in);
        printneither(stderr, ref, L);
        return false;
    }
    // Measured against the order settled above, so it must come after have is known.
    Placement placed = placehead(ref, L, have);
    if (misplaced(placed))
        fprintf(stderr, o.align ? "%s: this head is %s; putting it back in place\n"
                                : "%s: this head is %s; --align puts it back in place\n",
                in, placementwords(placed).c_str());
    // Points at placed, which has to outlive the writehead call; null when --align is not given or
    // the head is not misplaced.
    const Placement* back = o.align && misplaced(placed) ? &placed : nullptr;
    // note: a contradicting --from is taken on trust
    HeadOutput plan{.have = have, .want = o.to, .back = back, .check = found == have, .wholeobject = o.morph, .input = in};
#ifdef ZEMBRAKO_FAULT_HOOK
    // Only in the tests' own build: a renumbering that does nothing, to
    // show that the check catches it.
    const char* fault = getenv("ZEMBRAKO_CLI_FAULT");
    // Only have changes, after check was worked out from the real one, so check keeps its value.
    if (fault && strcmp(fault, "skip-renumbering") == 0) plan.have = o.to;
#endif
    Failures said;
    Loaded R;
    OutputResult r = writehead(ref, L, plan, out, R, said);
    switch (r.stop) {
    case outputWritten: break;
    case outputNotWritten:
        cantwrite(in, out, said);
        return false;
    case outputNotReadBack:
        // The reader's own first complaint is preferred; the general message for r.readback stands
        // in when R.said is empty.
        fprintf(stderr, "%s: error: the converted mesh does not read back (%s), so %s was not written\n", in,
                R.said.empty() ? headmessage(r.readback) : failureline(R.said[0].file.c_str(), R.said[0]).c_str(),
                out);
        return false;
    case outputOtherOrder:
        fprintf(stderr, "%s: error: the converted head reads back as %s, not %s, so %s was not written\n", in,
                orderword(r.told), orderword(o.to), out);
        return false;
    case outputOutOfPlace:
        fprintf(stderr, "%s: error: the head put back still lies out of place, so %s was not written\n", in, out);
        return false;
    }
    // The mesh is written by now; an empty name means there is no material library to report on.
    if (r.material.empty()) return true;
    if (r.materialcopied) {
        fprintf(stderr, "%s: its material library copied beside %s, as %s\n", in, out, r.material.c_str());
        return true;
    }
    // The last entry in said is taken as the copy's failure. Out of memory is named first, then
    // the system's words, then why when sys is empty. The mesh stays written, yet false makes the
    // command exit with exitFile.
    const Failure& f = said.back();
    fprintf(stderr, "%s: error: I can't copy its material library to %s: %s; %s is written without it\n", in,
            r.material.c_str(), f.memory() ? NOMEMORY : f.sys.empty() ? f.why.c_str() : f.sys.c_str(), out);
    return false;
}

int convert(const Options& o, const Reference& ref) {
    size_t n = o.files.size();
    if (o.to == Order::none) return usageerror("convert needs --to business or --to nude");
    // main lets any number of operands through for this command, so the count is checked here.
    if (o.outdir ? n < 1 : n != 2) return usageerror("convert takes IN and OUT, or --out-dir DIR and IN...");
    if (!o.outdir) {
        if (int s = notinput(o, ref)) return s;
        return convertone(o, ref, o.files[0], o.files[1]) ? exitOK : exitFile;
    }
    std::vector<std::string> outs;
    // outs is paired with o.files by index in the loop below.
    if (int s = outdirnames(o, ref, outs)) return s;
    // One failed file doesn't stop the rest: if the second of three fails, the third is still
    // converted and status stays exitFile.
    int status = exitOK;
    for (size_t i = 0; i < o.files.size(); i++)
        if (!convertone(o, ref, o.files[i], outs[i].c_str())) status = exitFile;
    return status;
}
