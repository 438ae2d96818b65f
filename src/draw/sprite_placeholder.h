// The placeholder sprite: a disc drawn in the draw colour through a surface, for sprites whose
// real image is not there (avatars before they arrive).
#pragma once

#include <cstdint>

// Makes the sprite one 64 x 64 frame holding a filled circle of radius 32 at (32, 32) in the
// current draw colour, background removal and smoothing on, origin (0, 0) -> the index, or -1 when
// the slot holds no sprite or the surface cannot be made, set as target or read.
int32_t Sprite_MakePlaceholder(int32_t index);
