// What sprites ask of the layers above: instances live in the world, and a sprite's own sequence
// in the sequence layer, which fill this at start-up.
#pragma once

#include <cstdint>

class CSequence;

struct SpriteHooks {
    // Every instance that shows or masks with the sprite recomputes its bounding box (a sprite
    // rebuilt at run time). Empty: no instances to tell.
    void (*invalidateInstanceMasks)(int32_t sprite) = nullptr;
    // Lets go of the sequence a sprite held (out of the global object container; deleted at once
    // while the collector is off). Empty: no sequence layer, so no sprite holds one.
    void (*releaseSequence)(CSequence* sequence) = nullptr;
};
extern SpriteHooks g_SpriteHooks;

inline void InvalidateInstanceMasksForSprite(int32_t sprite) {
    if (g_SpriteHooks.invalidateInstanceMasks) g_SpriteHooks.invalidateInstanceMasks(sprite);
}
