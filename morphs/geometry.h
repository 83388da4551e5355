// The geometry a Poser character or scene is made of, as its text names it
// ("figureResFile :Runtime:Geometries:BusinessMan:blMilRez.obj"), and the
// head in it: with Poser's own Runtime on the disk, the Poser 4 man's own
// head, which a user may take as the reference.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "head/order.h"
#include "head/workflow.h"
#include "mesh/failure.h"

// The path of the first figureResFile statement of text that names one: the
// rest of its line, trimmed, quotes stripped; empty when there is none.
std::string figureresfile(std::string_view text);

// Where a Poser file's geometry was looked for.
struct FigureGeometry {
    std::string named;                // the path as the text gives it; empty when it names none
    std::vector<std::string> places;  // where it was looked for, first the one to use
    std::string file;                 // the first of places that is a file; empty when none is
};

// The geometry that text, of the Poser file named file, names, looked for as
// its binary morph file would be (see findpmd). When it names none or none
// of the places is a file, adds why to said, naming file ("it names no
// geometry (figureResFile)", "I can't find its geometry PATH, looked for at
// A or B").
FigureGeometry figuregeometry(std::string_view text, const char* file, Failures& said);

// Reads the text of the Poser file named file, plain or compressed, into
// text: false, after why to said, when it can't be read or unpacked.
bool readposertext(const char* file, std::string& text, Failures& said);

// Reads the geometry file geometry (OBJ, or compressed .obz) into the fresh
// L, finds its group "head" (told against ref) and checks it as realhead
// does. Its order
// (Business or Nude), with pos its Business positions, when the head is the
// Poser 4 man's own and not the built-in head; none otherwise (what reading
// found wrong is in L.said).
Order geometryhead(const Reference& ref, const char* geometry, LoadedHead& L, std::vector<XYZ>& pos);
