// The user's own head, kept in a file of its own between runs: where it
// is, writing it, reading it back and checking it, and removing it.
#pragma once

#include <string>
#include <vector>

#include "head/faces.h"
#include "head/head.h"
#include "mesh/mesh.h"

// The file a user's own head is kept in: zembrako/reference-head.obj in
// $XDG_CONFIG_HOME, else in ~/.config; ZEMBRAKO\reference-head.obj in
// %APPDATA% on Windows. Empty when the system names no such place.
std::string keptheadfile();

// Reads a head file written by keephead and checks it. Returns the problems
// (empty when pos holds the head's Business positions and faces its faces);
// missing is set, with no problem, when there is no such file.
std::vector<std::string> readkepthead(const std::string& file, std::vector<XYZ>& pos, FaceList& faces,
                                      bool& missing);

// Keeps a head in the kept file: pos (Business positions, as from realhead),
// and the faces of L's head, which is in order have, renumbered to Business
// vertex numbers. Written whole or not at all. Returns "" on success, else
// what went wrong.
std::string keephead(const LoadedHead& L, Order have, const std::vector<XYZ>& pos);

// Removes the kept head. Returns "" on success or when none was kept.
std::string forgethead();
