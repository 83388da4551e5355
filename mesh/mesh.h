// The mesh store: one polygon mesh in seven growable arrays, the operations
// that build it, and the OBJ reader and writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "mesh/failure.h"
#include "vector/XY.h"
#include "vector/XYZ.h"

struct mesh;

// One vertex: its position, and s, the head mark (1 for the head's points),
// set before it is read.
struct Point {
    xyz a;
    int8_t s;
};

// One corner of one face: the numbers of its vertex, normal and texture
// coordinate as the OBJ text gives them, counted from 1 (point[p - 1]); 0
// when the corner has none. Nothing more: a big mesh has millions of
// corners, and their fresh pages cost more than reading them, so they are
// 12 bytes, not three pointers' 24, and stay right when an array moves.
struct fcinfo {
    int32_t p, d, t;
};

// One polygon: n consecutive corner records from q.
struct Face {
    fcinfo* q;
    int16_t n;    // corners
    int16_t mat;  // material index
    int16_t g;    // group index
    uint8_t s;    // output selection: 1 when built
    // Sets a new face's properties from the mesh and clears its n corners.
    void setprops(mesh& m);
};

// The most corners a face may have, and the most groups and materials a
// mesh read from a file may have: a face holds its count and their indexes
// in 16 bits.
constexpr int MAXCORNERS = 32767;
constexpr int MAXGROUPS = 32767;
constexpr int MAXMATS = 32767;
static_assert(MAXCORNERS <= std::numeric_limits<decltype(Face::n)>::max(), "a face's corner count");
static_assert(MAXGROUPS - 1 <= std::numeric_limits<decltype(Face::g)>::max(), "a face's group index");
static_assert(MAXMATS - 1 <= std::numeric_limits<decltype(Face::mat)>::max(), "a face's material index");

// A named group or material. The name is held whole (null means empty) and
// is owned by the record; the mesh releases it with delarrays.
struct Group {
    char* name;
    // Replaces the name with a copy of s (null: empty). Returns 0 when the
    // copy cannot be made (see Farrealloc); the old name then stays.
    int rename(const char* s);
};
struct Mat {
    char* name;
    int rename(const char* s);
};

// Reads the name of a group or material: never null.
inline const char* nameof(const char* n) { return n ? n : ""; }

// The mesh. Every array is resized only by its growth function, to exactly
// the capacity asked for; faces point into the corners and are moved along
// whenever that array moves.
struct mesh {
    char* mtllib;  // material library name, whole; null when empty
    Point* point;
    int32_t np, np_;
    fcinfo* pts;
    int32_t nq, nq_;
    Face* fac;
    int32_t nf, nf_;
    Group* group;
    int32_t ng, ng_;
    int16_t currentgroup;
    Mat* mat;
    int32_t nmat, nmat_;
    int16_t currentmat;
    xyz* d;
    int32_t nd, nd_;
    xy* t;
    int32_t nt, nt_;

    // Makes the mesh empty. j != 0 releases the arrays first; j == 0 is for a
    // record whose fields hold nothing yet.
    void initialize(int j);
    // Releases the arrays (and the names); changes no field.
    void delarrays();

    // Growth: capacity x records; k == 0 grows only, k != 0 sets exactly x.
    // Returns 1 when the array has the capacity asked for, 0 when no block
    // could be had (see Farrealloc) or when an exact resize to 0
    // released the array.
    int setnp_(int x, int k);
    int setnt_(int x, int k);
    int setnd_(int x, int k);
    int setnq_(int x, int k);
    int setnf_(int x, int k);
    int setng_(int x, int k);
    int setnmat_(int x, int k);

    // Appending. Each returns the new record's index, 0 when it cannot grow
    // (indistinguishable from a first record: see Farrealloc).
    int addpoint(xyz P);
    int addd(xyz v);
    int addt(xy v);
    int addmat(const char* s);
    int findaddmat(const char* s);  // index of the material named s, appended if none
    int addgroup(const char* s);
    int findaddgroup(const char* s);
    // A new face of n corners (1..MAXCORNERS), all cleared, in the current group
    // and material ("default" ones are made when the mesh has none). Null
    // when the corner or face array cannot grow.
    Face* addface(int n);

    // Reads an OBJ file into this mesh, emptied first. A gzip
    // stream (compressed geometry, .obz, known by its first bytes) is read
    // as the OBJ text it unpacks to, up to OBJUnpackLimit bytes. Returns 1 when
    // the file was read to its end, 0 when not; what went wrong (memory that
    // could not be had among it) is added to said, in the order it happened.
    int readOBJ(const char* file, Failures& said);
    // Writes the mesh as an OBJ file, as packing says (objText, or objGzip
    // for compressed geometry: see objpacking). Returns 0, showing nothing,
    // when the file cannot be written whole; an existing file of that name
    // is then left untouched.
    int writeOBJ(const char* fn, int packing);
    // The same, with why it could not be written (writefailure) in said.
    int writeOBJ(const char* fn, int packing, Failures& said);
    // Writes the mesh to an open stream as packing says; returns 0 when the
    // stream failed (or no compressor could be had).
    int write_OBJ(FILE* H, int packing);
};

// How an OBJ file is written: its text, or a gzip stream of the same text
// (compressed geometry, .obz), under a header with no name and no time.
enum : int { objText = 0, objGzip = 1 };
// objGzip for a name that ends in ".obz" (any case), else objText.
int objpacking(const char* name);

// A mesh that releases its arrays when it goes: for code that holds a mesh
// for a while outside the window's own state (the command-line companion, the
// head checker, tests).
struct OwnedMesh : mesh {
    OwnedMesh() { initialize(0); }
    ~OwnedMesh() { delarrays(); }
    OwnedMesh(const OwnedMesh&) = delete;
    OwnedMesh& operator=(const OwnedMesh&) = delete;
};

// Resizes block p to n bytes (null p: a new block; n == 0: releases p and
// yields null). On failure with n != 0 returns null, after a memory failure
// for name to the live Shortfalls (see failure.h).
void* Farrealloc(void* p, size_t n, const char* name);

// The most bytes of records a file's reader reserves, whatever the text
// that asks for them: a few MB of compressed text can unpack to a GiB that
// would ask for 17 GiB of records. Tests lower it.
extern uint64_t RecordLimit;
// Whether a reader may reserve bytes of records: no more than RecordLimit
// nor than the memory the machine can give now (plat::AvailableMemory).
bool recordsfit(uint64_t bytes);

// The allocator behind Farrealloc and Farmalloc, with realloc's contract.
// Tests replace it to make allocations fail.
extern void* (*MemRealloc)(void* p, size_t n);
