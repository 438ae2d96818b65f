// The axis-aligned bounds of a rectangle turned about a pivot (UI layer elements).
#pragma once

struct RectBounds {
    float left, top, right, bottom;
};

// The bounds of the rectangle (0, 0)-(right, bottom) rotated by angle degrees about the pivot; the
// input's left and top are not read. An angle within the comparison epsilon of 0 returns the input.
RectBounds RotateRectBounds(const RectBounds& bounds, float pivotX, float pivotY, float angle);
