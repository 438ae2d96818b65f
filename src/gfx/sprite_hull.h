// The convex outline of a sprite frame's opaque pixels (sprite_get_convex_hull).
#pragma once

#include <cstdint>
#include <vector>

class CSprite;

// The hull of the frame's pixels whose alpha is not 0, as x, y pairs relative to the origin, turned
// the way the scan finds it (from the right-most pixel of the lowest opaque row); with maxPoints
// above 0 and below the hull's size, reduced by collapsing the shortest edge into its midpoint until
// maxPoints remain. Builds the sprite's CPU bitmaps once when it has none. Empty for no sprite, a
// sprite that is not a bitmap sprite, a frame outside its frames, or a frame without opaque pixels.
std::vector<float> Sprite_GetConvexHull(CSprite* sprite, int32_t maxPoints, int32_t frame);
