#include "draw/sprite_placeholder.h"

#include "draw/draw_entries.h"
#include "draw/primitives.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "gfx/bitmap.h"
#include "gfx/sprite.h"
#include "gfx/texture.h"

namespace {
constexpr int32_t kPlaceholderSize = 64;
}

int32_t Sprite_MakePlaceholder(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return -1;
    const int32_t surface = GR_Surface_Create(kPlaceholderSize, kPlaceholderSize, -1, TEXFMT_RGBA8);
    if (surface < 0) return -1;
    if (!SurfaceSetTarget(surface, -1)) {
        GR_Surface_Free(surface, false);
        return -1;
    }
    // A fresh surface is cleared to transparent black when it first becomes a target, so only the
    // disc is opaque.
    const float centre = kPlaceholderSize / 2.0f;
    GR_Draw_Circle(centre, centre, centre, 0);
    TBitmap* image = GR_Surface_Screenshot_Part(surface, 0, 0, kPlaceholderSize, kPlaceholderSize);
    SurfaceResetTarget();
    GR_Surface_Free(surface, false);
    if (!image) return -1;
    sprite->LoadFromBitmap(*image, SPRITE_COLLISION_BOX, true, true, false, 0, 0, false);
    delete image;
    return index;
}
