// A drawing surface that collects SVG elements: black one-pixel lines on a
// white page, text as text elements, the title as the document's title.
#pragma once

#include <string>

#include "platform/platform.h"

struct Svg {
    std::string body;  // the elements drawn so far
    int x = 0, y = 0;  // the pen
    int lines = 0;     // line elements drawn
};

// A surface drawing into s; s must outlive it.
plat::Surface svgsurface(Svg& s);

// The whole document: a w by h page, white, with the title and s's elements.
std::string svgdocument(const Svg& s, int w, int h, const char* title);
