// The rewrite command: read a file and write it back as ZEMBRAKO writes OBJ files.
#include "cli/cli.h"

int rewrite(const Options& o, const Reference& ref) {
    if (int s = notinput(o, ref)) return s;
    const char* in = o.files[0];
    if (!readable(stderr, in)) return exitFile;
    Loaded L;
    int read = L.m.readOBJ(in, L.said);
    std::vector<std::string> says;
    tell(in, L.said, says);
    if (!read && says.empty()) says.push_back(headmessage(badMesh));
    saynamed(stderr, in, says, !read);
    if (!read) return exitFile;
    Failures said;
    int written;
    {
        Shortfalls growth(said);
        written = L.m.writeOBJ(o.files[1], objpacking(o.files[1]), said);
    }
    if (!written) {
        cantwrite(in, o.files[1], said);
        return exitFile;
    }
    return exitOK;
}
