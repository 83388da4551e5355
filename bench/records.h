// The size of a mesh's records, against which the benchmarks weigh the
// reader's peak memory.
#pragma once

#include <cstring>

#include "mesh/mesh.h"

inline size_t recordbytes(const mesh& m) {
    size_t names = m.mtllib ? strlen(m.mtllib) + 1 : 0;
    for (int i = 0; i < m.ng; i++) names += strlen(nameof(m.group[i].name)) + 1;
    for (int i = 0; i < m.nmat; i++) names += strlen(nameof(m.mat[i].name)) + 1;
    return size_t(m.np_) * sizeof(Point) + size_t(m.nq_) * sizeof(fcinfo) + size_t(m.nf_) * sizeof(Face) +
           size_t(m.nt_) * sizeof(xy) + size_t(m.nd_) * sizeof(xyz) + size_t(m.ng_) * sizeof(Group) +
           size_t(m.nmat_) * sizeof(Mat) + names;
}
