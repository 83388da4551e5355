// Appending records to a mesh, and the lookups of groups and materials by name.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mesh/mesh.h"

static int copyname(char*& name, const char* s, const char* label) {
    if (!s) s = "";
    size_t n = strlen(s);
    char* c = static_cast<char*>(Farrealloc(nullptr, n + 1, label));
    if (!c) return 0;
    memcpy(c, s, n + 1);
    Farrealloc(name, 0, label);
    name = c;
    return 1;
}

int Group::rename(const char* s) { return copyname(name, s, "group"); }
int Mat::rename(const char* s) { return copyname(name, s, "mat"); }

int mesh::addpoint(xyz P) {
    if (np == INT_MAX || !setnp_(np + 1, 0)) return 0;
    point[np] = Point{P, 0};
    return np++;
}

int mesh::addd(xyz v) {
    if (nd == INT_MAX || !setnd_(nd + 1, 0)) return 0;
    d[nd] = v;
    return nd++;
}

int mesh::addt(xy v) {
    if (nt == INT_MAX || !setnt_(nt + 1, 0)) return 0;
    t[nt] = v;
    return nt++;
}

int mesh::addmat(const char* s) {
    if (nmat == INT_MAX || !setnmat_(nmat + 1, 0)) return 0;
    mat[nmat].name = nullptr;
    if (!mat[nmat].rename(s)) return 0;
    return nmat++;
}

int mesh::addgroup(const char* s) {
    if (ng == INT_MAX || !setng_(ng + 1, 0)) return 0;
    group[ng].name = nullptr;
    if (!group[ng].rename(s)) return 0;
    return ng++;
}

int mesh::findaddmat(const char* s) {
    if (s)
        for (int i = 0; i < nmat; i++)
            if (!strcmp(nameof(mat[i].name), s)) return i;
    return addmat(s);
}

int mesh::findaddgroup(const char* s) {
    if (s)
        for (int i = 0; i < ng; i++)
            if (!strcmp(nameof(group[i].name), s)) return i;
    return addgroup(s);
}

Face* mesh::addface(int n) {
    if (currentgroup < 0 || currentgroup >= ng) currentgroup = 0;
    if (ng == 0) addgroup("default");
    if (currentmat < 0 || currentmat >= nmat) currentmat = 0;
    if (nmat == 0) addmat("default");
    if (n < 1 || n > MAXCORNERS || nq > INT_MAX - n || nf == INT_MAX) return nullptr;
    if (!setnq_(nq + n, 0) || !setnf_(nf + 1, 0)) return nullptr;
    Face* f = &fac[nf++];
    f->q = &pts[nq];
    nq += n;
    f->n = static_cast<int16_t>(n);
    f->setprops(*this);
    return f;
}

void Face::setprops(mesh& m) {
    s = 1;
    mat = m.currentmat < 0 ? 0 : m.currentmat;
    g = m.currentgroup < 0 ? 0 : m.currentgroup;
    for (int i = 0; i < n; i++) q[i] = fcinfo{0, 0, 0};
}
