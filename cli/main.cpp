// zembrako-cli: the command-line companion of ZEMBRAKO. It reads, identifies,
// renumbers and draws with the same core as the window; results go to
// standard output, messages to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "cli/cli.h"
#include "head/reference.h"
#include "platform/files/files.h"

static const char usage[] =
    "usage: zembrako-cli COMMAND [OPTIONS] FILE...\n"
    "\n"
    "Commands:\n"
    "  rewrite IN OUT\n"
    "      read IN and write it back to OUT as ZEMBRAKO writes OBJ files\n"
    "  identify [--morph-target] [--verbose] [--reference FILE] FILE...\n"
    "      print \"FILE: business\", \"FILE: nude\" or \"FILE: neither\" for each OBJ file,\n"
    "      by its head's positions or else by its faces; for each head morph of a Poser\n"
    "      file \"FILE: ACTOR CHANNEL: business\", \"nude\", \"either\" (renumbering\n"
    "      changes nothing) or \"unsure\", by its deltas\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] IN OUT\n"
    "  convert --to business|nude [--from business|nude] [--morph-target] --out-dir DIR IN...\n"
    "      write the mesh with its head in the order asked for; the head's own order\n"
    "      is found by position, or else by its faces, unless --from tells it\n"
    "  render [--mode v|b|n] [--view x|y|z] [--size WxH] [--from business|nude]\n"
    "         [--morph-target] IN OUT.svg\n"
    "      draw the head's wireframe as the window would, as an SVG picture\n"
    "  convert-morphs --to business|nude [--from business|nude] IN OUT\n"
    "  convert-morphs --to business|nude [--from business|nude] --out-dir DIR IN...\n"
    "      renumber the head's morphs in Poser character and pose files (.cr2, .pz2,\n"
    "      and the compressed .crz, .pzz) to the --to order, each from the order its\n"
    "      deltas say or from the --from order; every other line is kept as it was\n"
    "  reference\n"
    "      say which head the orders are told by: the built-in one, or your own\n"
    "  reference use FILE\n"
    "      take your own Poser 4 Business Man's or Nude Man's head (the group\n"
    "      \"head\" of FILE, or a 3502-vertex object) as the reference from now on;\n"
    "      it must meet every published fact about that head, in either order\n"
    "  reference forget\n"
    "      go back to the built-in head\n"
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
    "  --reference FILE  identify, convert, render: tell the orders by the head in\n"
    "                  FILE for this run (checked as by 'reference use'), keeping nothing\n"
    "  --help, --version\n"
    "\n"
    "The reference head is kept in $XDG_CONFIG_HOME/zembrako (else ~/.config/zembrako),\n"
    "or in %APPDATA%\\ZEMBRAKO on Windows.\n"
    "\n"
    "Exit status: 0 success, 1 a file could not be read, identified or written,\n"
    "2 a usage error.\n";

int usageerror(const char* what, const char* arg) {
    fprintf(stderr, "zembrako-cli: %s%s%s\nTry 'zembrako-cli --help'.\n", what, arg ? ": " : "",
            arg ? arg : "");
    return exitUsage;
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
    argv = plat::Arguments(argc, argv);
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
    // Each command: its options, its function, and how many operands it takes
    // (most < 0: no upper bound), with the complaint when the count is wrong.
    struct Command {
        const char* name;
        const char* options;
        int (*run)(const Options&);
        int least, most;
        const char* operands;
    };
    static const Command commands[] = {
        {"rewrite", "", rewrite, 2, 2, "rewrite takes IN and OUT"},
        {"identify", " morph-target verbose reference ", identify, 1, -1, "identify takes at least one FILE"},
        {"convert", " to from morph-target out-dir reference ", convert, 0, -1, ""},
        {"render", " mode view size from morph-target reference ", render, 2, 2, "render takes IN and OUT.svg"},
        {"convert-morphs", " to from out-dir ", convertmorphs, 0, -1, ""},
        {"reference", "", referencecmd, 0, 2, "reference takes nothing, use FILE, or forget"},
    };
    const Command* c = nullptr;
    for (const Command& k : commands)
        if (strcmp(cmd, k.name) == 0) c = &k;
    if (!c) return usageerror("unknown command", cmd);

    Options o;
    bool options = true;
    std::set<std::string> given;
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
        // note: the last of two would win silently, and one of them is a mistake
        if (!given.insert(name).second) return usageerror("this option is given twice", a);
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
        else if (name == "reference") ok = *(o.reference = value) != 0;
        else ok = *(o.outdir = value) != 0;
        if (!ok) return usageerror("bad value", a);
    }

    int n = int(o.files.size());
    if (n < c->least || (c->most >= 0 && n > c->most)) return usageerror(c->operands);

    std::string trouble = setupreference();
    if (!trouble.empty()) fprintf(stderr, "zembrako-cli: %s\n", trouble.c_str());
    if (o.reference) {
        std::vector<XYZ> pos;
        Loaded R;
        char order = takereference(R, o.reference, pos);
        if (!order) return exitFile;
        usereference(pos, headfaces(R.m, R.PH.data(), R.head, order), refGiven, o.reference);
    }
    return c->run(o);
}
