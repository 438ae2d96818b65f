#include "draw/rect_bounds.h"

#include <algorithm>
#include <cmath>

#include "runtime/operators.h"

RectBounds RotateRectBounds(const RectBounds& bounds, float pivotX, float pivotY, float angle) {
    if (std::fabs(angle) <= Compare_GetEpsilon()) return bounds;
    // The single-precision pi, widened: the radians are those of a float pi.
    const double radians = angle * 3.1415927410125732 / 180.0;
    const double s = std::sin(radians), c = std::cos(radians);
    const float corners[4][2] = {
        {0, 0}, {bounds.right, 0}, {0, bounds.bottom}, {bounds.right, bounds.bottom}};
    RectBounds out{};
    for (int i = 0; i < 4; ++i) {
        const double rx = corners[i][0] - pivotX, ry = corners[i][1] - pivotY;
        const float x = static_cast<float>(pivotX + rx * c - ry * s);
        const float y = static_cast<float>(pivotY + rx * s + ry * c);
        if (i == 0) {
            out = {x, y, x, y};
        } else {
            out.left = std::min(out.left, x), out.right = std::max(out.right, x);
            out.top = std::min(out.top, y), out.bottom = std::max(out.bottom, y);
        }
    }
    return out;
}
