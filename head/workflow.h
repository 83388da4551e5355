// The steps from a read mesh to a head ready to identify, draw and write,
// shared by the window's read and output commands and the command-line
// companion. The questions and boxes stay with the callers.
#pragma once

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "head/faces.h"
#include "head/identify.h"
#include "head/match.h"
#include "head/placement.h"
#include "head/reference.h"

// What became of the search for a mesh's head.
enum HeadResult { headFound, badMesh, noHeadGroup, not3502, noMapMemory };

// The read command's message for a result ("" for headFound and
// noMapMemory, whose failure is in the loaded head's said).
const char* headmessage(HeadResult r);

// An allocator for the head's maps through the mesh module's (Farrealloc),
// so that a block it can't get is a memory failure for "farmalloc" to the
// live Shortfalls, then std::bad_alloc.
template <class T>
struct FarAllocator {
    using value_type = T;
    FarAllocator() = default;
    template <class U>
    FarAllocator(const FarAllocator<U>&) {}
    T* allocate(size_t n) {
        void* p = Farrealloc(nullptr, n * sizeof(T), "farmalloc");
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { Farrealloc(p, 0, "farmalloc"); }
    template <class U>
    bool operator==(const FarAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const FarAllocator<U>&) const { return false; }
};
using HeadMap = std::vector<int, FarAllocator<int>>;

// A mesh read from a file, with its head found, mapped and told: what the
// window holds while a file is open, and what zembrako-cli works on.
struct LoadedHead {
    OwnedMesh m;
    HeadMap HP;                   // HEADSIZE entries once the head is found
    HeadMap PH;                   // np entries, -1 off the head
    int head = -1;                // the head group, -1 when the whole object is the head
    int marked = 0;               // points of the head group (HEADSIZE when found)
    Order type = Order::none;     // Business, Nude or none: the order by position
    FaceFit fit;                  // how its faces fit the reference's, in each order
    Order byfaces = Order::none;  // Business, Nude or none: the order by faces
    // A head numbered some other way, matched to the reference by its
    // positions and faces: then put in Business order in memory, so that
    // type and byfaces tell that; not matched otherwise (why says why).
    HeadMatch match;
    int welded = 0;               // vertexes split at seams welded: copies of another's position
    // Its faces fit one order and its positions the other (by the threshold,
    // or by where its renumbered vertexes lie nearer, near[0] Business and
    // near[1] Nude): then told neither, type and byfaces none.
    bool disagree = false;
    Order facessay = Order::none, positionssay = Order::none;
    int near[2] = {0, 0};
    int onref = 0;                // in neither order: its vertexes lying where some reference vertex lies,
    int inplace = 0;              //   and of them the most in place in one order (at their own number)
    Failures said;                // what the reader found wrong, in order
};

// Asked, when the object has no group named "head" but HEADSIZE points,
// whether the whole object is the head. It may take what is in L.said so far
// (to show it before asking).
using WholeObject = std::function<bool(LoadedHead& L)>;

// Reads file into L (which must be fresh) and finds, maps and classifies its
// head against ref, by position and by faces: the group named "head", or,
// when wholeobject says so, a HEADSIZE-point object without one. What went
// wrong is in L.said: the reader's failures, and the maps' memory
// (noMapMemory).
HeadResult loadhead(const Reference& ref, LoadedHead& L, const char* file, const WholeObject& wholeobject);
HeadResult loadhead(const Reference& ref, LoadedHead& L, const char* file, bool wholeobject);

// Whether renumbering L's head by the tables would scramble it: it is in
// neither order by position or by faces and was not matched, yet half its
// vertexes or more lie where the reference's do, most of them not at their
// own number in either order: the reference's head numbered some other way
// (with faces changed too), not a head the reference can't tell.
bool tablesscramble(const LoadedHead& L);

// How L's head was numbered and mended, in both programs' words: "numbered
// some other way: N of 3502 vertexes matched by position, the rest by their
// faces", "M vertexes split at seams welded", both, or "".
std::string numberingwords(const LoadedHead& L);

// Welds the head of m (group g, -1 the whole object) where an exporter split
// it at texture seams: when it has more than HEADSIZE points and exactly
// HEADSIZE distinct positions, every copy's corners go to the first point
// at its position (keeping their texture coordinates and normals) and the
// copies leave the mesh. The count welded; 0, with m as it was, otherwise.
int weldseams(mesh& m, int g);

// Builds ref into the fresh L, mapped to itself, the whole object its head.
// Returns false, with the memory failure in said, when memory runs out.
bool loadreference(const Reference& ref, LoadedHead& L, Failures& said);

// What became of writing a mesh in an order.
enum WriteResult {
    writeDone,      // written; the mesh is as it came
    writeFailed,    // the stream or the file could not be written
    writeNoMemory,  // nothing written: no memory for the snapshot (the allocator's box has said so)
};

// Writes L's mesh to the stream out with its head in order want, the head
// being in order have (each Business or Nude), as packing says (see
// writeOBJ), and leaves the mesh as it came. With back, every point and
// normal is written mapped by the inverse of that placement, so that the head
// lies on the reference; with onto as well (the reference's positions in
// order want), a head vertex that lands within PUTBACKNEAR of its reference
// position is written at it exactly, as the vertexes the sculpt did not move
// do but for the file's rounding and the fit's.
WriteResult writeinorder(LoadedHead& L, Order have, Order want, FILE* out, int packing,
                         const Placement* back = nullptr, const XYZ* onto = nullptr);
// Half the reference head's last decimal: nearer than this, a vertex put
// back is its reference position.
inline constexpr double PUTBACKNEAR = 5e-7;
// The same into the file name, written whole (see writeOBJ), compressed
// when the name ends in ".obz": writeFailed leaves an existing file as it
// was.
WriteResult writeinorder(LoadedHead& L, Order have, Order want, const char* name, const Placement* back = nullptr,
                         const XYZ* onto = nullptr);
