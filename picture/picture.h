// The picture of a head: the window's title for it, and the help screen or
// the head's wireframe seen along one axis, drawn on any surface (the window,
// the tests' recording, zembrako-cli's SVG page).
#pragma once

#include <string>
#include <vector>

#include "head/head.h"
#include "head/order.h"
#include "mesh/mesh.h"
#include "picture/view.h"
#include "platform/platform.h"

struct LoadedHead;  // head/workflow.h
struct Reference;   // head/reference.h

// What a picture shows: a loaded head, the reference it is drawn against,
// and how to show it.
struct PaintView {
    const LoadedHead* loaded;  // null: no mesh
    const Reference* ref;      // the reference's positions for the Business and Nude modes and a morph
    ViewMode mode;
    ViewAxis axis;
    Order headtype;    // the head's order: Business, Nude, or none when untold
    const char* file;  // the name shown in the title
    const char* help = nullptr;  // the help screen's text (null: none)
    // A Poser file's head morph drawn on the reference head (loaded): its deltas
    // in Business numbering (HEADSIZE entries), read as mode says, drawn
    // morphscale times their size; empty for a mesh.
    std::vector<XYZ> morph = {};
    std::string morphname = {};          // "head:1 Smile, 1 of 3"
    Order morphorder = Order::none;      // its order: Business, Nude, either, mixed or unsure
    bool morphgiven = false;             // the order is the user's (key C), not what the deltas told
    bool morphjust = false;              // the deltas told it with little to spare
    // How a mesh head's order was told, where not by its positions, said
    // after it in the title: "by its faces", "as you told me"; empty otherwise.
    std::string told = {};
    bool frame = false;                  // fit the view to what the morph moves, not the whole head
};

// How many times their size a Poser morph's deltas are drawn, so that a
// morph of a few millimetres shows.
const double morphscale = 10;

// The bytes of a window title, its NUL included; a longer one is cut.
const int titlecap = 512;

// The numbering a morph made in order is read in under mode: Business or
// Nude. Own positions read it in its own order, Business when renumbering
// changes nothing or the order is not known.
Order reading(ViewMode mode, Order order);

// The window title for view V: "ZEMBRAKO" with nothing loaded, else
// "ZEMBRAKO: FILE: " and the two parts below, ": " between them. Not cut to
// titlecap.
std::string picturetitle(const PaintView& V);
// The title's verdict ("head  is Business type", "head morph head:1 Smile,
// 1 of 3: made in Nude order") and what is shown ("shown with its own head
// vertexes", "deltas read as ..."); empty with nothing loaded.
std::string verdictwords(const PaintView& V);
std::string viewwords(const PaintView& V);

// Draws the help screen or the head's wireframe for view V into the client
// rectangle r (rectok: nonzero when getting r succeeded) on s (null: nothing
// is drawn), and composes the window title in title (titlecap chars).
// Returns 1 when the title is to be set, 0 when it stays as it is (no mesh
// and not the help screen: only the background shows).
int PaintPicture(const PaintView& V, const plat::Rect& r, int rectok, plat::Surface* s, char* title);
