// A drawing surface that paints pixels: black one-pixel lines and red marks
// on a white page, written as a PNG picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Raster {
    int w = 0, h = 0;              // the page in pixels
    std::vector<uint8_t> rgb;      // w * h pixels, three bytes each, row by row from the top
    int x = 0, y = 0;              // the pen
    int lines = 0;                 // lines drawn

    Raster(int width, int height);
};

// A surface drawing into r; r must outlive it. It draws no text: only the
// help screen has any, and render does not draw that.
plat::Surface rastersurface(Raster& r);

// The whole PNG file of r: 8-bit RGB, the title in an iTXt chunk ("Title",
// UTF-8). Empty when zlib can't get the memory to pack it.
std::string pngfile(const Raster& r, const char* title);
