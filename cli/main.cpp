// zembrako-cli: the command-line companion of ZEMBRAKO. It reads, identifies,
// renumbers and draws with the same core as the window; results go to
// standard output, messages to standard error.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "cli/cli.h"
#include "head/reference.h"
#include "mesh/wholefile.h"
#include "platform/files/files.h"

static bool order(const char* s, Order& t) {
    t = orderofword(s);
    return t != Order::none;
}

// "CHANNEL=business" or "CHANNEL=nude", CHANNEL as identify names it.
static bool morphorder(const char* s, std::vector<std::pair<std::string, Order>>& orders) {
    const char* eq = strrchr(s, '=');
    Order t;
    if (!eq || eq == s || !order(eq + 1, t)) return false;
    orders.emplace_back(std::string(s, size_t(eq - s)), t);
    return true;
}

// --mode: the head's own positions, or the reference's in either order.
static bool mode(const char* s, ViewMode& m) {
    return s[0] && !s[1] && modeofletter(s[0], m) && m != ViewMode::help;
}

static bool axis(const char* s, ViewAxis& a) { return s[0] && !s[1] && axisofletter(s[0], a); }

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

// Every option: its name, and what it sets from its value (null for a flag,
// which takes none); false for a value it can't take.
struct Option {
    const char* name;
    bool flag;
    bool (*take)(Options& o, const char* value);
};
static const Option optiontable[] = {
    {"morph-target", true, [](Options& o, const char*) { return o.morph = true; }},
    {"verbose", true, [](Options& o, const char*) { return o.verbose = true; }},
    {"align", true, [](Options& o, const char*) { return o.align = true; }},
    {"to", false, [](Options& o, const char* v) { return order(v, o.to); }},
    {"from", false, [](Options& o, const char* v) { return order(v, o.from); }},
    {"mode", false, [](Options& o, const char* v) { return mode(v, o.mode); }},
    {"view", false, [](Options& o, const char* v) { return axis(v, o.view); }},
    {"size", false, [](Options& o, const char* v) { return size(v, o.width, o.height); }},
    {"reference", false, [](Options& o, const char* v) { return *(o.reference = v) != 0; }},
    {"order", false, [](Options& o, const char* v) { return morphorder(v, o.orders); }},
    {"out-dir", false, [](Options& o, const char* v) { return *(o.outdir = v) != 0; }},
    {"morph", false, [](Options& o, const char* v) { return *(o.morphname = v) != 0; }},
};

int main(int argc, char** argv) {
    argv = plat::Arguments(argc, argv);
    plat::RemoveScratchOnSignals();
#ifdef ZEMBRAKO_FAULT_HOOK
    // Only in the tests' own build: scratch files with names, as on a file
    // system that makes none without; a signal between the renames of files
    // written together.
    if (const char* fault = getenv("ZEMBRAKO_CLI_FAULT")) {
        if (strcmp(fault, "named-scratch") == 0) UnnamedScratch = false;
        if (strcmp(fault, "term-between-renames") == 0)
            FolderSync = [](const char* dir) {
                plat::FlushFolder(dir);
                raise(SIGTERM);
            };
    }
#endif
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
        int (*run)(const Options&, const Reference&);
        int least, most;
        const char* operands;
    };
    static const Command commands[] = {
        {"rewrite", "", rewrite, 2, 2, "rewrite takes IN and OUT"},
        {"identify", " morph-target verbose reference ", identify, 1, -1, "identify takes at least one FILE"},
        {"convert", " to from morph-target align out-dir reference ", convert, 0, -1, ""},
        {"render", " mode view size from morph-target morph reference ", render, 2, 2,
         "render takes IN and OUT.svg or OUT.png"},
        {"convert-morphs", " to from order out-dir ", convertmorphs, 0, -1, ""},
        {"reference", "", referencecmd, 0, 2, "reference takes nothing, use FILE, or forget"},
    };
    const Command* c = nullptr;
    for (const Command& k : commands)
        if (strcmp(cmd, k.name) == 0) c = &k;
    if (!c) return usageerror(std::string("unknown command ") + cmd);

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
        if (strncmp(a, "--", 2) != 0) return usageerror(std::string("unknown option ") + a);
        std::string name(a + 2);
        const char* value = nullptr;
        size_t eq = name.find('=');
        if (eq != std::string::npos) {
            value = a + 2 + eq + 1;
            name.resize(eq);
        }
        const Option* opt = nullptr;
        for (const Option& k : optiontable)
            if (name == k.name) opt = &k;
        if (!opt) return usageerror("unknown option --" + name);
        if (!strstr(c->options, (" " + name + " ").c_str()))
            return usageerror(std::string(c->name) + " takes no --" + name);
        // note: the last of two would win silently, and one of them is a mistake;
        // --order names a morph each time
        if (!given.insert(name).second && name != "order") return usageerror("--" + name + " is given twice");
        if (opt->flag && value) return usageerror("--" + name + " takes no value");
        if (!opt->flag && !value) {
            if (i + 1 >= argc) return usageerror("--" + name + " needs a value");
            value = argv[++i];
        }
        if (!opt->take(o, value)) return usageerror("bad value for --" + name + ": " + value);
        // note: two orders for one morph, and one of them is a mistake
        for (size_t k = 0; name == "order" && k + 1 < o.orders.size(); k++)
            if (o.orders[k].first == o.orders.back().first)
                return usageerror("the order of " + o.orders.back().first + " is given twice");
    }

    int n = int(o.files.size());
    if (n < c->least || (c->most >= 0 && n > c->most)) return usageerror(c->operands);

    std::string trouble;
    Reference ref = startreference(trouble);
    if (!trouble.empty()) fprintf(stderr, "zembrako-cli: %s\n", trouble.c_str());
    if (o.reference) {
        std::vector<XYZ> pos;
        Loaded R;
        Order order = takereference(ref, R, o.reference, pos);
        if (order == Order::none) return exitFile;
        ref = makereference(pos, headfaces(R, order), refGiven, o.reference);
    }
    return c->run(o, ref);
}
