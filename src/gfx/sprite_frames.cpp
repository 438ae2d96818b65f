// A sprite's frames as textures, records and bitmaps: the pages and owned records remade from the
// bitmaps, bitmaps read back from the pages, the frame a script's texture value names, and the
// bounding box and cull radius.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/memory_manager.h"
#include "gfx/bitmap32.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/tpage_entry.h"
#include "gfx/vector_sprite.h"
#include "runtime/error_report.h"

namespace sprite_detail {

int32_t CopyPage(int32_t page) {
    const TexturePage* record = TexturePage_Find(page);
    GRTexture* texture = TexturePage_GetTexture(page);
    if (!record || !texture || texture->width <= 0 || texture->height <= 0) return -1;
    uint8_t* texels = GR_Texture_ReadRect(texture, 0, 0, texture->width, texture->height);
    if (!texels) return -1;
    const uint64_t bytes = uint64_t(texture->width) * uint64_t(texture->height) *
                           uint64_t(Texture_BytesPerPixel(texture->format));
    const int32_t copy = TexturePage_CreateFromPixels(texture->width, texture->height, texels,
                                                      static_cast<uint32_t>(bytes), texture->format, 0);
    MemMgr_Free(texels);
    return copy;
}

int32_t MakeBitmapPage(const CBitmap32& bitmap, bool prefetch) {
    const int32_t page = TexturePage_CreateFromBitmap32(bitmap);
    if (prefetch) {
        if (const TexturePage* record = TexturePage_Find(page); record && record->texture)
            GR_Texture_Prefetch(record->texture);
    }
    return page;
}

CBitmap32* NewClearBitmap(int32_t width, int32_t height) {
    auto* bitmap = new CBitmap32(std::max(width, 1), std::max(height, 1), 0);
    if (bitmap->Pixels())
        std::fill(bitmap->Pixels(),
                  bitmap->Pixels() + size_t(bitmap->GetWidth()) * size_t(bitmap->GetHeight()), 0u);
    return bitmap;
}

CBitmap32* GenerateBitmapDataForFrame(const CSprite& sprite, int32_t frame) {
    if (sprite.type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= sprite.frameCount) return nullptr;
    // The frame's rectangle on its page; a frame without a record is its whole page.
    TPageEntry e{};
    if (!sprite.frames.empty()) {
        if (size_t(frame) >= sprite.frames.size() || !sprite.frames[size_t(frame)]) return nullptr;
        e = *sprite.frames[size_t(frame)];
    } else {
        if (size_t(frame) >= sprite.textureIds.size()) return nullptr;
        const TexturePage* page = TexturePage_Find(sprite.textureIds[size_t(frame)]);
        if (!page) return nullptr;
        const auto w = static_cast<int16_t>(page->width), h = static_cast<int16_t>(page->height);
        e = {0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(sprite.textureIds[size_t(frame)])};
    }
    const TexturePage* page = TexturePage_Get(e.page);
    if (!page || page->borrowed || !page->texture) return nullptr;
    if (page->texture->format != TEXFMT_RGBA8) {
        ReportRuntimeError("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                           Texture_FormatName(page->texture->format), Texture_FormatName(TEXFMT_RGBA8));
        return nullptr;
    }
    if (e.sourceWidth <= 0 || e.sourceHeight <= 0 || e.targetWidth <= 0 || e.targetHeight <= 0)
        return nullptr;
    uint8_t* read = GR_Texture_ReadRectOf(page->texture, e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight);
    if (!read) return nullptr;
    const float rx = float(e.targetWidth) / float(e.sourceWidth);
    const float ry = float(e.targetHeight) / float(e.sourceHeight);
    const int32_t w = std::max(static_cast<int32_t>(float(e.boundingWidth) * rx), int32_t(e.targetWidth));
    const int32_t h = std::max(static_cast<int32_t>(float(e.boundingHeight) * ry), int32_t(e.targetHeight));
    int32_t x = static_cast<int32_t>(float(e.targetX) * rx), y = static_cast<int32_t>(float(e.targetY) * ry);
    x = std::max(0, std::min(x, w - e.targetWidth));
    y = std::max(0, std::min(y, h - e.targetHeight));
    CBitmap32* bitmap = NewClearBitmap(w, h);
    uint32_t* out = bitmap->Pixels();
    const auto* in = reinterpret_cast<const uint32_t*>(read);
    if (e.targetWidth == e.sourceWidth && e.targetHeight == e.sourceHeight) {
        for (int32_t row = 0; row < e.sourceHeight; ++row)
            memcpy(out + size_t(y + row) * size_t(w) + size_t(x), in + size_t(row) * size_t(e.sourceWidth),
                   size_t(e.sourceWidth) * 4);
    } else {
        // Nearest texel of the stored rectangle for each pixel of the drawn one.
        const float stepY = ry > 0.0f ? 1.0f / ry : 1.0f, stepX = rx > 0.0f ? 1.0f / rx : 1.0f;
        float fy = float(e.targetY) * ry;
        fy -= std::floor(fy);
        for (int32_t row = 0; row < e.targetHeight; ++row, fy += stepY) {
            const int32_t sy = std::min(static_cast<int32_t>(fy), e.sourceHeight - 1);
            float fx = float(e.targetX) * rx;
            fx -= std::floor(fx);
            for (int32_t column = 0; column < e.targetWidth; ++column, fx += stepX) {
                const int32_t sx = std::min(static_cast<int32_t>(fx), e.sourceWidth - 1);
                out[size_t(y + row) * size_t(w) + size_t(x + column)] =
                    in[size_t(sy) * size_t(e.sourceWidth) + sx];
            }
        }
    }
    MemMgr_Free(read);
    return bitmap;
}

} // namespace sprite_detail

using namespace sprite_detail;

void CSprite::FreeTextures() {
    for (int32_t& page : textureIds) {
        if (page >= 0) TexturePage_Unload(page);
        page = -1;
    }
}

void CSprite::RebuildTextures(bool explicitFormat, bool dds) {
    FreeTextures();
    if (HasSharedFrames()) return;
    textureIds.assign(size_t(std::max(frameCount, 0)), -1);
    for (size_t i = 0; i < textureIds.size() && i < bitmaps.size(); ++i) {
        const CBitmap32* b = bitmaps[i];
        if (!b) continue;
        if (explicitFormat) {
            // The bitmap holds texture data of the sprite's format (compressed frames).
            const CBitmap32::PixelBuffer buffer = b->GetPixelBuffer();
            textureIds[i] = TexturePage_CreateFromPixels(
                b->GetWidth(), b->GetHeight(), buffer.pixels, static_cast<uint32_t>(buffer.byteSize),
                textureFormat, kTexCreateRawCopy | (dds ? 0x100u : 0u));
            if (preload) {
                if (const TexturePage* record = TexturePage_Find(textureIds[i]); record && record->texture)
                    GR_Texture_Prefetch(record->texture);
            }
        } else {
            textureIds[i] = MakeBitmapPage(*b, preload != 0);
        }
    }
}

void CSprite::RebuildFrameRecords() {
    if (HasSharedFrames()) return;
    FreeOwnedFrames();
    frames.clear();
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const CBitmap32* b = bitmaps[i];
        const auto w = static_cast<int16_t>(b ? b->GetWidth() : 0);
        const auto h = static_cast<int16_t>(b ? b->GetHeight() : 0);
        const int32_t page = i < textureIds.size() ? textureIds[i] : -1;
        frames.push_back(NewFrameRecord({0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(page)}));
    }
}

bool CSprite::RegenerateOwnPages() {
    if (!GenerateBitmaps()) return false;
    if (HasSharedFrames()) {
        // The data file's records stay with the sprite that loaded them.
        FreeOwnedFrames();
        frames.clear();
    }
    RebuildTextures(false, false);
    RebuildFrameRecords();
    return true;
}

bool CSprite::GenerateBitmaps() {
    if (type != SPRITE_TYPE_BITMAP) return false;
    FreeBitmaps();
    for (int32_t i = 0; i < frameCount; ++i) {
        CBitmap32* b = GenerateBitmapDataForFrame(*this, i);
        if (!b) return false;
        bitmaps.push_back(b);
    }
    return true;
}

intptr_t CSprite::GetTexture(int32_t frame) const {
    if (type == SPRITE_TYPE_SWF || type == SPRITE_TYPE_SVG || frameCount <= 0) return -1;
    const int32_t f = FrameIndex(frame, frameCount, true);
    if (!frames.empty())
        return size_t(f) < frames.size() ? reinterpret_cast<intptr_t>(frames[size_t(f)]) : -1;
    return size_t(f) < textureIds.size() ? textureIds[size_t(f)] : -1;
}

void CSprite::ComputeCullRadius() {
    const double xo = xOrigin, yo = yOrigin, w = width, h = height;
    const double corners[4] = {std::sqrt(xo * xo + yo * yo), std::sqrt((w - xo) * (w - xo) + yo * yo),
                               std::sqrt(xo * xo + (h - yo) * (h - yo)),
                               std::sqrt((w - xo) * (w - xo) + (h - yo) * (h - yo))};
    int32_t radius = 0;
    for (double d : corners) radius = std::max(radius, static_cast<int32_t>(std::ceil(d)));
    cullRadius = radius;
}

void CSprite::ComputeBoundingBox() {
    ComputeCullRadius();
    if (bboxMode == SPRITE_BBOX_MANUAL) return;
    if (!transparent || bboxMode == SPRITE_BBOX_FULL) {
        // A skeleton sprite takes the bounds of its setup pose.
        if (type != SPRITE_TYPE_SKELETON ||
            !GetSetupPoseBounds(&bboxLeft, &bboxTop, &bboxRight, &bboxBottom)) {
            bboxLeft = bboxTop = 0;
            bboxRight = float(width - 1);
            bboxBottom = float(height - 1);
        }
    }
    if (frameCount <= 0) {
        bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
        return;
    }
    // Vector sprites: the frame list's box (type 1), the union of the shapes' boxes (type 3).
    if (type == SPRITE_TYPE_SWF) {
        if (swfTimeline)
            bboxLeft = swfTimeline->minX, bboxRight = swfTimeline->maxX, bboxTop = swfTimeline->minY,
            bboxBottom = swfTimeline->maxY;
        return;
    }
    if (type == SPRITE_TYPE_SVG) {
        for (int32_t i = 0; i < shapeCount; ++i) {
            const VectorShape& v = shapes[i];
            bboxLeft = i ? std::min(bboxLeft, v.minX) : v.minX;
            bboxRight = i ? std::max(bboxRight, v.maxX) : v.maxX;
            bboxTop = i ? std::min(bboxTop, v.minY) : v.minY;
            bboxBottom = i ? std::max(bboxBottom, v.maxY) : v.maxY;
        }
        return;
    }
    if (bboxMode != SPRITE_BBOX_AUTOMATIC) return;
    // Bitmaps read back from the textures serve for this computation only.
    std::vector<CBitmap32*> temporary;
    const std::vector<CBitmap32*>* source = &bitmaps;
    if (bitmaps.empty() && type == SPRITE_TYPE_BITMAP) {
        for (int32_t i = 0; i < frameCount; ++i) {
            CBitmap32* b = GenerateBitmapDataForFrame(*this, i);
            if (!b) break;
            temporary.push_back(b);
        }
        source = &temporary;
    }
    if (!source->empty()) {
        float left = float(width - 1), top = float(height - 1), right = 0, bottom = 0;
        for (const CBitmap32* b : *source) {
            if (!b) continue;
            CBitmap32::Bounds box{};
            b->GetOpaqueBounds(&box);
            left = std::min(left, box.left);
            top = std::min(top, box.top);
            right = std::max(right, box.right);
            bottom = std::max(bottom, box.bottom);
        }
        bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
    }
    for (CBitmap32* b : temporary) delete b;
}
