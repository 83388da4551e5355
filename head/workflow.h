// The steps from a read mesh to a head ready to identify, draw and write,
// shared by the window's read and output commands and the command-line
// companion. The questions and boxes stay with the callers.
#pragma once

#include <cstdio>
#include <vector>

#include "head/faces.h"
#include "head/identify.h"
#include "head/placement.h"

// What became of the search for a mesh's head.
enum HeadResult { headFound, badMesh, noHeadGroup, not3502 };

// The read command's message for a result ("" for headFound).
const char* headmessage(HeadResult r);

// After readOBJ returned read: badMesh when the read failed or the mesh has
// no faces or no points; else the first group named "head" in g (headFound),
// or noHeadGroup with g = -1.
HeadResult findheadgroup(const mesh& m, int read, int& g);

// Marks the head (group g, or every point for g == -1) and counts it into
// marked; with exactly HEADSIZE points builds HP (HEADSIZE entries) and PH
// (np entries) and gives headFound, else not3502 with the maps untouched.
HeadResult maphead(mesh& m, int g, int* HP, int* PH, int& marked);

// A mesh read from a file, with its head found as the read command finds it.
struct LoadedHead {
    OwnedMesh m;
    std::vector<int> HP;  // HEADSIZE entries once the head is found
    std::vector<int> PH;  // np entries, -1 off the head
    int head = -1;        // the head group, -1 when the whole object is the head
    int marked = 0;       // points of the head group (HEADSIZE when found)
    Order type = Order::none;     // Business, Nude or none: the order by position
    FaceFit fit;          // how its faces fit the reference's, in each order
    Order byfaces = Order::none;  // Business, Nude or none: the order by faces
    Failures said;                // what the reader found wrong, in order
};

// Reads file into L (which must be fresh) and finds, maps and classifies its
// head, by position and by faces: the group named "head", or, when
// wholeobject is set, a HEADSIZE-point object without one. What the reader
// found wrong is in L.said.
HeadResult loadhead(LoadedHead& L, const char* file, bool wholeobject);

// What became of writing a mesh in an order.
enum WriteResult {
    writeDone,      // written; the mesh is as it came
    writeFailed,    // the stream or the file could not be written
    writeNoMemory,  // nothing written: no memory for the snapshot (the allocator's box has said so)
};

// Writes m to the stream out with its head (maps HP, PH) in order want, the
// head being in order have (each Business or Nude), as packing says (see
// writeOBJ), and leaves the mesh as it came. With back, every point and
// normal is written mapped by the inverse of that placement, so that the head
// lies on the reference.
WriteResult writeinorder(mesh& m, const int* HP, const int* PH, Order have, Order want, FILE* out, int packing,
                         const Placement* back = nullptr);
// The same into the file name, written whole (see writeOBJ), compressed
// when the name ends in ".obz": writeFailed leaves an existing file as it
// was.
WriteResult writeinorder(mesh& m, const int* HP, const int* PH, Order have, Order want, const char* name,
                         const Placement* back = nullptr);
