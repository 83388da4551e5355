// Writing a loaded head's mesh in the order asked for, as the window's output
// command and zembrako-cli's convert both write it: renumbered into a scratch
// file, read back and checked, and only then put in the target's place, with
// the material library it names beside it.
#pragma once

#include <string>

#include "head/workflow.h"

// What an output is to be.
struct HeadOutput {
    Order have = Order::none;         // the head's order as loaded: Business or Nude
    Order want = Order::none;         // the order to write it in: Business or Nude
    const Placement* back = nullptr;  // when set, the head is put back in place as written (see writeinorder)
    // Whether the head must read back in order want. A caller passes false
    // when have is the user's word against the order the head was told in
    // (see checksorder): the output is then taken on trust.
    bool check = true;
    bool wholeobject = false;         // the head read back may be a whole object without a head group
    const char* input = nullptr;      // the file read, beside which lies the material library the mesh names; null for none
};

// Whether an output of L from order have can be checked: the order have is
// the one L's head was told in, by position or else by its faces.
bool checksorder(const LoadedHead& L, Order have);

// What became of an output.
enum OutputStop {
    outputWritten,      // written and checked; R holds it as read back
    outputNotWritten,   // not written (the file, or memory): the last of said says why
    outputNotReadBack,  // what was written does not read back as a head (readback, and R.said, say why)
    outputOtherOrder,   // its head reads back in another order than want (told)
    outputOutOfPlace,   // the head put back still lies out of place
};

struct OutputResult {
    OutputStop stop = outputNotWritten;
    HeadResult readback = headFound;  // what reading the output back found
    Order told = Order::none;         // the order its head reads back in (none when it can't be told)
    // The material library written beside the output: its name there, "" when
    // none was needed (the mesh names none, it is there already, or the one
    // beside the input is missing); materialcopied says whether it could be.
    std::string material;
    bool materialcopied = false;
};

// Writes L's mesh to out as o says, whole, its head told on ref; the mesh
// is left as it came. The output is read back into R (which must be fresh)
// before it takes out's place: it must hold the head, in order want when
// o.check, and in place when o.back; else out is left as it was. Once out is
// written, a mesh that names a material library (mtllib) by a relative name
// that is not beside out gets the one beside o.input copied there, never
// over an existing file; should that fail, out stays written and the last
// of said says why. Memory that runs out is a failure in said, never an
// exception.
OutputResult writehead(const Reference& ref, LoadedHead& L, const HeadOutput& o, const char* out, LoadedHead& R,
                       Failures& said);
