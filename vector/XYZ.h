// Position and normal types of the mesh and of the reference head.
#pragma once

// Three single-precision floats: a vertex position or a normal.
struct xyz {
    float x, y, z;
    xyz() = default;
    // Each double is rounded to the nearest float. Callers pass values that
    // are finite and within float range, or infinities (see number() in mesh/objnumbers.h).
    xyz(double X, double Y, double Z)
        : x(static_cast<float>(X)), y(static_cast<float>(Y)), z(static_cast<float>(Z)) {}
};

// Three doubles: the reference head's positions and the display's working positions.
struct XYZ {
    double x, y, z;
};
