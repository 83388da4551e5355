// The reference head in use.
#include "head/reference.h"

#include "head/kepthead.h"

ReferenceInUse reference;

#ifdef ZEMBRAKO_BUILTIN_REAL
const int builtinreal = 1;
#else
const int builtinreal = 0;
#endif

void usereference(const std::vector<XYZ>& pos, const FaceList& faces, ReferenceKind kind, const std::string& file) {
    for (int k = 0; k < HEADSIZE; k++) bv[k] = pos[size_t(k)];
    makenv();
    usefaces(faces);
    reference.kind = kind;
    reference.file = file;
}

std::vector<std::string> referencefiles() {
    std::vector<std::string> files;
    if (reference.kind != refBuiltin) files.push_back(reference.file);
    // note: read at every start, used or not; writing over it would lose
    // the head the user kept
    std::string kept = keptheadfile();
    if (!kept.empty() && kept != reference.file) files.push_back(kept);
    return files;
}

void usebuiltin() {
    usereference(std::vector<XYZ>(builtinbv, builtinbv + HEADSIZE),
                 FaceList(builtinfaces, builtinfaces + builtinfacelen), refBuiltin, "");
}

// note: the problems joined on one line, for the one message that names them
static std::string join(const std::vector<std::string>& why) {
    std::string s;
    for (const std::string& w : why) s += (s.empty() ? "" : "; ") + w;
    return s;
}

std::string setupreference() {
    usebuiltin();
    std::string file = keptheadfile();
    if (file.empty()) return "";
    std::vector<XYZ> pos;
    FaceList faces;
    bool missing;
    std::vector<std::string> why = readkepthead(file, pos, faces, missing);
    if (missing) return "";
    if (!why.empty())
        return "I can't use the reference head kept in " + file + " (" + join(why) +
               "), so I use my built-in head instead";
    usereference(pos, faces, refKept, file);
    return "";
}
