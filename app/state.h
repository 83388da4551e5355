// The shell's state for the whole run: what is loaded, what is shown, and
// the key table. One record, shell, read and set by the window procedure,
// the commands and the paint; ResetState puts it back whole, so that a piece
// added here starts every run (and every test) at its start-up value.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "app/filename.h"
#include "head/head.h"
#include "head/placement.h"
#include "head/reference.h"
#include "mesh/mesh.h"
#include "morphs/morphs.h"
#include "morphs/order.h"
#include "morphs/package.h"
#include "picture/view.h"

// A Poser file read instead of an OBJ mesh: the loaded head is then the
// reference head mapped to itself, on which the shown head morph is drawn.
struct PoserFile {
    Package pkg;                     // the file read, with the files it reads (a morph package)
    std::vector<MorphOrder> morphs;  // its head morphs, told by their deltas; key C sets the shown one's order
    std::vector<int> file;           // for each of morphs: its file, in pkg.files
    std::vector<Order> verdict;      // for each of morphs: the order its deltas told
    std::vector<char> given;         // for each of morphs: 1 when its order is the user's (key C)
    int shown = 0;                   // index in morphs

    // Tells the package's head morphs on ref (morphs and their verdicts, none
    // given yet). Returns false, the morphs as they were and the memory
    // failure in said, when memory runs out.
    bool tell(const Reference& ref, Failures& said);
    // The shown morph's order as a head's: Business, Nude or none.
    Order shownorder() const;
    // The file morph k is in.
    const Morphs& of(size_t k) const { return pkg.files[size_t(file[k])].f; }
    // Morph k as the window names it: "head:1 Smile", and for a morph of a
    // file the one read reads, "head:1 Smile (in Blink.pz2)".
    std::string name(size_t k) const;
};

struct LoadedHead;  // head/workflow.h

// Frees a loaded head that LoadHead made.
struct FreeLoaded {
    void operator()(LoadedHead* L) const;
};
// A loaded head on the heap, through the allocator hook.
using LoadedPtr = std::unique_ptr<LoadedHead, FreeLoaded>;
// A fresh loaded head, or null after the box "I can't get enough memory".
LoadedPtr LoadHead();

// The key codes a key message carries in its low byte.
const int keycodes = 256;

// Each member's initialiser is its start-up value.
struct ShellState {
    // What is shown: the help screen, or the head at which positions.
    ViewMode mode = ViewMode::unset;
    // The axis the head is seen along.
    ViewAxis axis = ViewAxis::x;
    // A Poser file's view fits what the shown morph moves (key F), not the whole head.
    bool frame = false;
    // The head's order: Business, Nude, or none while untold.
    Order headtype = Order::none;
    // The order the file itself told, by its positions or (byfaces) by its
    // faces: key C asks again before going against it, and the title says
    // how headtype was told when it was not by positions.
    Order verdict = Order::none;
    bool byfaces = false;
    // Order asked for by the last output command: Business or Nude (none before one).
    Order wanted = Order::none;
    // The current file name as shown (titles, boxes; see ShownName); empty when
    // no mesh is loaded.
    char file[PATHCAP] = {};
    // The same name exactly as the user chose it: files are opened and written
    // under this one.
    char chosen[PATHCAP] = {};
    // The folder of the last file named in a dialog or opened from outside in
    // this run, separator included; empty for the working folder.
    char lastfolder[PATHCAP] = {};
    // Last seen state of each key code: 0 up, 255 down.
    unsigned char KEYS[keycodes] = {};

    // The reference head in use: the built-in head until start-up reads the
    // kept one, or the user keeps their own.
    Reference ref = builtinreference();
    // The file loaded: its mesh, with the head found and mapped (for a Poser
    // file, the reference head mapped to itself); null when none. Set by
    // HoldLoaded; while it is set, model describes it.
    LoadedPtr loaded;
    // 1 model, 0 head morph target.
    char model = 0;
    // Where the head lies against the reference when TellPlacement found it
    // out of place, and whether the output commands put it back (1) or write
    // it where it lies (0).
    Placement placed;
    char putback = 0;
    // The Poser file loaded, null when none (no mesh, or an OBJ mesh).
    std::unique_ptr<PoserFile> PZ;

    // Nonzero while a command waits on a box or dialog: menu commands, keys and
    // closing are then ignored. Held by Busy.
    int busy = 0;
    // A read is under way: file names the file being read, while the loaded
    // head is still the one open before (or none), so the paint leaves the
    // title as the read set it and the status line says what is read.
    bool reading = false;
    // The help screen's first line shown (keys Page Down, Page Up, Home).
    int helptop = 0;
};

extern ShellState shell;

// Holds shell.busy up for its lifetime: a command's boxes and dialogs are up.
struct Busy {
    Busy() { shell.busy++; }
    ~Busy() { shell.busy--; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// Makes L the loaded file.
void HoldLoaded(LoadedPtr L);

// Releases any mesh and Poser file, then puts the whole state back to its
// start-up value.
void ResetState();
