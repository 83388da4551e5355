// A reference head as a value.
#include "head/reference.h"

#include <cassert>

#include "head/kepthead.h"

#ifdef ZEMBRAKO_BUILTIN_REAL
const int builtinreal = 1;
#else
const int builtinreal = 0;
#endif

Reference makereference(const std::vector<XYZ>& pos, const FaceList& faces, ReferenceKind kind,
                        const std::string& file) {
    assert(pos.size() == size_t(HEADSIZE));
    Reference r;
    r.bv.assign(pos.begin(), pos.begin() + HEADSIZE);
    r.nv.resize(HEADSIZE);
    for (int k = 0; k < HEADSIZE; k++) r.nv[size_t(k)] = r.bv[size_t(n2b[k] - 1)];
    r.faces = headonlyfaces(faces);
    r.edges = edgesoffaces(r.faces);
    r.kind = kind;
    r.file = file;
    return r;
}

Reference builtinreference() {
    return makereference(std::vector<XYZ>(builtinbv, builtinbv + HEADSIZE),
                         FaceList(builtinfaces, builtinfaces + builtinfacelen), refBuiltin, "");
}

std::vector<std::string> referencefiles(const Reference& ref) {
    std::vector<std::string> files;
    if (ref.kind != refBuiltin) files.push_back(ref.file);
    // note: read at every start, used or not; writing over it would lose
    // the head the user kept
    std::string kept = keptheadfile();
    if (!kept.empty() && kept != ref.file) files.push_back(kept);
    return files;
}

// note: the problems joined on one line, for the one message that names them
static std::string join(const std::vector<std::string>& why) {
    std::string s;
    for (const std::string& w : why) s += (s.empty() ? "" : "; ") + w;
    return s;
}

Reference startreference(std::string& trouble) {
    trouble.clear();
    std::string file = keptheadfile();
    if (file.empty()) return builtinreference();
    std::vector<XYZ> pos;
    FaceList faces;
    bool missing;
    std::vector<std::string> why = readkepthead(file, pos, faces, missing);
    if (missing) return builtinreference();
    if (!why.empty()) {
        trouble = "I can't use the reference head kept in " + file + " (" + join(why) +
                  "), so I use my built-in head instead";
        return builtinreference();
    }
    return makereference(pos, faces, refKept, file);
}
