// Texture coordinate type of the mesh.
#pragma once

// Two single-precision floats: a texture coordinate.
struct xy {
    float x, y;
};
