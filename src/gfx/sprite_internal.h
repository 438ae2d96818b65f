// What the sprite files share. Internal to sprite*.cpp.
#pragma once

#include <cmath>
#include <cstdint>

class CBitmap32;
class CSprite;

// Places a sprite of the data file at the next index of the table (null: an empty slot); the table
// takes the sprite and a copy of the name.
void Sprite_AddLoaded(CSprite* sprite, const char* name);

namespace sprite_detail {

// A new page of the pixels read back from a page's own texture (same size and format) -> -1 when
// the page is not loaded or cannot be read.
int32_t CopyPage(int32_t page);
// An rgba8unorm page of the bitmap, made resident now when asked -> -1 when it cannot be made.
int32_t MakeBitmapPage(const CBitmap32& bitmap, bool prefetch);
// A new bitmap of the whole frame read back from its texture page (trimmed parts placed in the
// untrimmed frame, scaled parts resampled) -> null for a non-bitmap sprite, a frame outside the
// frames, a page that is not loaded or a texture that cannot be read.
CBitmap32* GenerateBitmapDataForFrame(const CSprite& sprite, int32_t frame);
// width x height of transparent black.
CBitmap32* NewClearBitmap(int32_t width, int32_t height);

// floor(subimage) (or its truncation) brought into [0, count); a value that is not finite counts as
// 0. Count must be at least 1.
inline int32_t FrameIndex(double subimage, int32_t count, bool truncate) {
    if (!std::isfinite(subimage)) subimage = 0.0;
    double m = std::fmod(truncate ? std::trunc(subimage) : std::floor(subimage), double(count));
    if (m < 0.0) m += double(count);
    return static_cast<int32_t>(m);
}

} // namespace sprite_detail
