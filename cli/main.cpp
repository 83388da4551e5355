// zembrako-cli: the command-line companion of ZEMBRAKO. It reads, identifies,
// renumbers and draws with the same core as the window; results go to
// standard output, messages to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "cli/cli.h"

static const char usage[] =
    "usage: zembrako-cli COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  rewrite IN OUT\n"
    "      read IN and write it back to OUT as ZEMBRAKO writes OBJ files\n"
    "  identify [--morph-target] [--verbose] FILE...\n"
    "      print \"FILE: business\", \"FILE: nude\" or \"FILE: neither\" for each file\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] IN OUT\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] --out-dir DIR IN...\n"
    "      write the mesh with its head in the order asked for; the head's own order\n"
    "      is found by position unless --from tells it\n"
    "  render [--mode v|b|n] [--view x|y|z] [--size WxH] [--from business|nude]\n"
    "         [--morph-target] IN OUT.svg\n"
    "      draw the head's wireframe as the window would, as an SVG picture\n"
    "\n"
    "Options:\n"
    "  --morph-target  an object of 3502 vertexes without a group named \"head\"\n"
    "                  is a head morph target, and the whole object is the head\n"
    "  --verbose       also print the distance to each order, the vertexes exactly\n"
    "                  in place, and what the head looks like otherwise\n"
    "  --to, --from    the head order wanted, and the head's own order\n"
    "  --out-dir DIR   write each IN to DIR under its own name\n"
    "  --mode          the head's own positions (v), Business (b) or Nude (n) ones\n"
    "  --view          the axis the head is seen along; --size the picture in pixels\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read, identified or written,\n"
    "2 a usage error.\n";

static int usageerror(const char* what, const char* arg = nullptr) {
    fprintf(stderr, "zembrako-cli: %s%s%s\nTry 'zembrako-cli --help'.\n", what, arg ? ": " : "",
            arg ? arg : "");
    return exitUsage;
}

static const char* orderword(char t) { return t == 'b' ? "business" : t == 'n' ? "nude" : "neither"; }

static int rewrite(const Options& o) {
    Loaded L;
    if (!L.m.readOBJ(o.files[0], 0)) return exitFile;
    if (!L.m.writeOBJ(o.files[1], 0)) {
        cantwrite(o.files[1]);
        return exitFile;
    }
    return exitOK;
}

static int identify(const Options& o) {
    int status = exitOK;
    for (const char* file : o.files) {
        Loaded L;
        Failure f = readhead(L, file, o.morph);
        if (f != headFound) {
            printf("%s: error: %s\n", file, failuretext(f));
            printfailure(stdout, L, f);
            status = exitFile;
        } else {
            printf("%s: %s\n", file, orderword(L.type));
            if (o.verbose) printevidence(stdout, L);
            if (!L.type) printneither(stdout, L);
        }
        fflush(stdout);
    }
    if (ferror(stdout)) {
        fprintf(stderr, "I can't write the results\n");
        return exitFile;
    }
    return status;
}

// Converts one file. The result is written to a scratch file first, read
// back and checked, and only then put in out's place, so a failure leaves an
// existing out untouched.
static bool convertone(const Options& o, const char* in, const char* out) {
    Loaded L;
    Failure f = readhead(L, in, o.morph);
    if (f != headFound) {
        fprintf(stderr, "%s: error: %s\n", in, failuretext(f));
        printfailure(stderr, L, f);
        return false;
    }
    char have = o.from ? o.from : L.type;
    if (o.from && L.type && L.type != o.from)
        fprintf(stderr, "%s: warning: by position this head is %s, not %s; converting it as told\n", in,
                orderword(L.type), orderword(o.from));
    if (!have) {
        fprintf(stderr, "%s: neither\n", in);
        printneither(stderr, L);
        fprintf(stderr, "error: you haven't told me what sort of head it is\n");
        return false;
    }
    char as = o.to;
#ifdef ZEMBRAKO_FAULT_HOOK
    // Only in the tests' own build: a renumbering that does nothing, to
    // show that the check below catches it.
    const char* fault = getenv("ZEMBRAKO_CLI_FAULT");
    if (fault && strcmp(fault, "skip-renumbering") == 0) as = have;
#endif
    std::string tmp = scratchname(out);
    if (!writeordered(L, have, as, tmp.c_str())) {
        cantwrite(out);
        return false;
    }
    // note: checked by position whenever the head was identified by position
    // as the order converted from; a contradicting --from is taken on trust.
    Loaded R;
    Failure g = readhead(R, tmp.c_str(), o.morph);
    if (g != headFound || (L.type == have && R.type != o.to)) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        if (g != headFound)
            fprintf(stderr, "error: the converted mesh does not read back (%s), so %s was not written\n",
                    failuretext(g), out);
        else
            fprintf(stderr, "error: the converted head reads back as %s, not %s, so %s was not written\n",
                    orderword(R.type), orderword(o.to), out);
        return false;
    }
    if (!putinplace(tmp, out)) {
        cantwrite(out);
        return false;
    }
    return true;
}

static int convert(const Options& o) {
    if (!o.outdir) return convertone(o, o.files[0], o.files[1]) ? exitOK : exitFile;
    std::vector<std::string> outs;
    std::set<std::string> seen;
    for (const char* in : o.files) {
        std::string out = (std::filesystem::path(o.outdir) / std::filesystem::path(in).filename()).string();
        if (!seen.insert(out).second) return usageerror("two inputs would be written to one file", out.c_str());
        outs.push_back(out);
    }
    int status = exitOK;
    for (size_t i = 0; i < o.files.size(); i++)
        if (!convertone(o, o.files[i], outs[i].c_str())) status = exitFile;
    return status;
}

// ---- The command line -----------------------------------------------------

static bool order(const char* s, char& t) {
    if (strcmp(s, "business") == 0) t = 'b';
    else if (strcmp(s, "nude") == 0) t = 'n';
    else return false;
    return true;
}

static bool letter(const char* s, const char* allowed, char& c) {
    if (!s[0] || s[1] || !strchr(allowed, s[0])) return false;
    c = s[0];
    return true;
}

static bool size(const char* s, int& w, int& h) {
    char* e;
    long W = strtol(s, &e, 10);
    if (e == s || *e != 'x') return false;
    const char* t = e + 1;
    long H = strtol(t, &e, 10);
    if (e == t || *e || W < 1 || H < 1 || W > 20000 || H > 20000) return false;
    w = int(W), h = int(H);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) return usageerror("no command given");
    const char* cmd = argv[1];
    if (strcmp(cmd, "--help") == 0 || strcmp(cmd, "-h") == 0) {
        fputs(usage, stdout);
        return exitOK;
    }
    if (strcmp(cmd, "--version") == 0) {
        printf("zembrako-cli %s\n", ZEMBRAKO_VERSION);
        return exitOK;
    }
    // Which options each command takes.
    struct Command {
        const char* name;
        const char* options;
    };
    static const Command commands[] = {
        {"rewrite", ""},
        {"identify", " morph-target verbose "},
        {"convert", " to from morph-target out-dir "},
        {"render", " mode view size from morph-target "},
    };
    const Command* c = nullptr;
    for (const Command& k : commands)
        if (strcmp(cmd, k.name) == 0) c = &k;
    if (!c) return usageerror("unknown command", cmd);

    Options o;
    bool options = true;
    for (int i = 2; i < argc; i++) {
        const char* a = argv[i];
        if (!options || a[0] != '-' || !a[1]) {
            o.files.push_back(a);
            continue;
        }
        if (strcmp(a, "--") == 0) {
            options = false;
            continue;
        }
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(usage, stdout);
            return exitOK;
        }
        if (strncmp(a, "--", 2) != 0) return usageerror("unknown option", a);
        std::string name(a + 2);
        const char* value = nullptr;
        size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = a + 2 + eq + 1;
            name.resize(eq);
        }
        if (!strstr(c->options, (" " + name + " ").c_str())) return usageerror("unknown option", a);
        bool flag = name == "morph-target" || name == "verbose";
        if (flag) {
            if (value) return usageerror("this option takes no value", a);
            (name == "verbose" ? o.verbose : o.morph) = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= argc) return usageerror("this option needs a value", a);
            value = argv[++i];
        }
        bool ok;
        if (name == "to") ok = order(value, o.to);
        else if (name == "from") ok = order(value, o.from);
        else if (name == "mode") ok = letter(value, "vbn", o.mode);
        else if (name == "view") ok = letter(value, "xyz", o.view);
        else if (name == "size") ok = size(value, o.width, o.height);
        else ok = *(o.outdir = value) != 0;
        if (!ok) return usageerror("bad value", a);
    }

    size_t n = o.files.size();
    if (c == &commands[0] && n != 2) return usageerror("rewrite takes IN and OUT");
    if (c == &commands[1] && n < 1) return usageerror("identify takes at least one FILE");
    if (c == &commands[2]) {
        if (!o.to) return usageerror("convert needs --to business or --to nude");
        if (o.outdir ? n < 1 : n != 2) return usageerror("convert takes IN and OUT, or --out-dir DIR and IN...");
    }
    if (c == &commands[3] && n != 2) return usageerror("render takes IN and OUT.svg");

    makenv();
    switch (c - commands) {
    case 0: return rewrite(o);
    case 1: return identify(o);
    case 2: return convert(o);
    default: return render(o);
    }
}
