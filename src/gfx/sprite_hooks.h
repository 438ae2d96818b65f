// What sprites ask of the layers above: instances live in the world, which fills this at start-up.
#pragma once

#include <cstdint>

struct SpriteHooks {
    // Every instance that shows or masks with the sprite recomputes its bounding box (a sprite
    // rebuilt at run time). Empty: no instances to tell.
    void (*invalidateInstanceMasks)(int32_t sprite) = nullptr;
};
extern SpriteHooks g_SpriteHooks;

inline void InvalidateInstanceMasksForSprite(int32_t sprite) {
    if (g_SpriteHooks.invalidateInstanceMasks) g_SpriteHooks.invalidateInstanceMasks(sprite);
}
