// File names in the window: the dialogs that ask for them, the names
// offered, the ".obj" check and lower-casing.
#pragma once

#include "head/order.h"
#include "platform/platform.h"

// The dialogs' filter lists, each label in words with the endings it
// shows. OBJ files, plain and compressed (.obj, .obz), for writing a mesh.
extern const char filterOBJ[];
// The read command's: first every file it reads, then the OBJ files, then
// the Poser files (characters, poses, scenes and faces, plain and
// compressed, and binary morph files).
extern const char filterRead[];
// The Poser files that hold text, for writing one.
extern const char filterPoser[];

// The bytes a whole path may take, its NUL included: as long as the systems
// allow (Linux's 4096; Windows's dialogs give less).
const int PATHCAP = 4096;

// Runs the open (write == 0) or save dialog owned by wn, titled t, with
// filter list f. name (PATHCAP chars) offers its contents first and, when the
// user confirms, receives the path exactly as chosen. Either way shown
// (PATHCAP chars) then holds name as ShownName shows it, for titles and boxes. The dialog starts
// in the folder of name when name is set, else in the folder last used (see
// UseFolder), else in the working folder. Returns 1 when a name was
// confirmed, 0 when the dialog was cancelled, and -1, after the box "this
// file name is too long for me", when the path chosen does not fit in name.
int GetFileName(plat::Window wn, char* name, char* shown, const char* t, const char* f, int write);

// The name to offer for writing name with the head in order (Business or Nude):
// the same folder and extension, the bare name ending in "-business" or
// "-nude" (in place of either that it ends in already), so that accepting
// it does not replace the file read. name itself when that would not fit
// in cap bytes.
void OrderedName(const char* name, Order order, char* out, int cap);

// The folder part of name, separator included, into folder (cap bytes):
// empty for a bare name, or when it does not fit.
void FolderOf(const char* name, char* folder, int cap);
// Remembers the folder of name as the one last used in this run.
void UseFolder(const char* name);

// Whether file ends in ".obj" or ".obz" in any case (names shorter than
// four characters do not).
bool IsOBJName(const char* file);
// Warns, in a box owned by wn, when file is no IsOBJName. The caller goes on
// either way.
void CheckOBJName(plat::Window wn, const char* file);

// Lower-cases the ASCII capitals of s in place; other bytes stay.
void LC(char* s);
// A chosen name as titles and boxes show it, in place: lower-cased on
// Windows, whose names are the same in any case; as it is elsewhere, where
// the lower-cased name would be another file.
void ShownName(char* s);
