// Sprite collision masks: the bit layout, lookups by frame, the masks built from frame bitmaps by
// kind (precise, ellipse, diamond) and decoded from run-length streams, the default precise masks,
// sprite_collision_mask's body, the script-set box and box mode, the scaled mask box and the point
// test on a mask.
//
// A mask covers the bounding box: rows = (int)(bottom - top + 1), each ((int)(right - left + 1) + 7)
// >> 3 bytes, the most significant bit the leftmost pixel. A box turned inside out (right below left
// or bottom below top) has masks of no bytes; sizes are worked out in 64 bits and a mask larger
// than 2^31 bytes is not made.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/bitmap32.h"
#include "gfx/nine_slice.h"
#include "gfx/sprite.h"
#include "gfx/sprite_internal.h"
#include "gfx/tpage_entry.h"

using namespace sprite_detail;

namespace {

constexpr int64_t kLargestMask = int64_t(1) << 31;

// The bounding box's mask rows and row bytes; both 0 for a box with no mask.
struct MaskShape {
    int64_t rows = 0, stride = 0;
    int64_t Bytes() const { return rows * stride; }
};

int64_t Truncated(float v) {
    if (!(v > -9.0e18f && v < 9.0e18f)) return 0; // NaN and values beyond 64 bits: no extent
    return static_cast<int64_t>(v);
}

MaskShape ShapeOf(const CSprite& s) {
    const int64_t rows = Truncated(s.bboxBottom - s.bboxTop + 1.0f);
    const int64_t columns = Truncated(s.bboxRight - s.bboxLeft + 1.0f);
    if (rows <= 0 || columns <= 0) return {};
    MaskShape shape{rows, (columns + 7) >> 3};
    if (shape.stride <= 0 || shape.Bytes() > kLargestMask || shape.Bytes() / shape.stride != rows) return {};
    return shape;
}

SpriteMask NewMask(const MaskShape& shape) {
    const int64_t bytes = shape.Bytes();
    // A mask of no bytes still has bits to point at: null would read as solid everywhere.
    return {static_cast<int32_t>(bytes), new uint8_t[size_t(std::max<int64_t>(bytes, 1))]()};
}

} // namespace

float WrapFrame(float position, int32_t count) {
    if (count <= 0 || (position >= 0.0f && position < float(count))) return position;
    const float n = float(count);
    return std::fmod(std::fmod(position, n) + n, n);
}

bool CSprite::HasMasks() const {
    return !masks.empty() || (fileMasks && fileMaskCount > 0);
}

bool CSprite::MasksDifferByFrame() const {
    if (!masks.empty()) return masksPerFrame && masks.size() > 1;
    return fileMasks && masksPerFrame && fileMaskCount > 1;
}

int32_t CSprite::MaskRowBytes() const {
    return static_cast<int32_t>(ShapeOf(*this).stride);
}

const uint8_t* CSprite::GetMask(int32_t frame) const {
    if (!masks.empty()) {
        if (!masksPerFrame) return masks[0].bits;
        const int32_t n = static_cast<int32_t>(masks.size());
        int32_t i = frame % n;
        if (i < 0) i += n;
        return masks[size_t(i)].bits;
    }
    if (!fileMasks || fileMaskCount <= 0) return nullptr;
    if (!masksPerFrame) return fileMasks;
    int32_t i = frame % fileMaskCount;
    if (i < 0) i += fileMaskCount;
    return fileMasks + uint64_t(i) * uint64_t(ShapeOf(*this).Bytes());
}

void CSprite::BuildFrameMask(const SpriteMask* previous, SpriteMask* target, const CBitmap32* bitmap,
                             int32_t kind, uint32_t tolerance) const {
    if (!target || !target->bits) return;
    const MaskShape shape = ShapeOf(*this);
    uint8_t* bits = target->bits;
    const int64_t size = target->size;
    if (kind == 0) {
        const uint32_t* pixels = bitmap ? bitmap->Pixels() : nullptr;
        const int64_t count = pixels ? int64_t(bitmap->GetWidth()) * bitmap->GetHeight() : 0;
        const int64_t left = Truncated(bboxLeft), top = Truncated(bboxTop);
        for (int64_t r = 0; r < shape.rows; ++r) {
            for (int64_t b = 0; b < shape.stride; ++b) {
                uint8_t byte = 0;
                for (int k = 0; k < 8; ++k) {
                    const int64_t index = left + (top + r) * width + 8 * b + k;
                    if (index >= 0 && index < count && (pixels[index] & 0xFF000000u) > tolerance)
                        byte |= uint8_t(0x80 >> k);
                }
                const int64_t at = r * shape.stride + b;
                if (at < size) bits[at] = byte;
            }
        }
    } else {
        memset(bits, 0, size_t(size));
        if (kind == 2 || kind == 3) {
            const float cx = (bboxRight + bboxLeft) * 0.5f, cy = (bboxBottom + bboxTop) * 0.5f;
            const float rx = cx - bboxLeft + 0.5f, ry = cy - bboxTop + 0.5f;
            if (rx > 0.0f && ry > 0.0f) {
                const int64_t x0 = Truncated(bboxLeft), x1 = Truncated(bboxRight);
                const int64_t y0 = Truncated(bboxTop), y1 = Truncated(bboxBottom);
                for (int64_t y = y0; y <= y1; ++y) {
                    for (int64_t x = x0; x <= x1; ++x) {
                        const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
                        const bool inside =
                            kind == 2 ? dx * dx + dy * dy < 1.0f : std::fabs(dx) + std::fabs(dy) < 1.0f;
                        if (!inside) continue;
                        const int64_t at = shape.stride * Truncated(float(y) - bboxTop) + ((x - x0) >> 3);
                        if (at >= 0 && at < size) bits[at] |= uint8_t(0x80 >> ((x - x0) & 7));
                    }
                }
            }
        }
    }
    if (previous && previous->bits) {
        const int64_t n = std::min<int64_t>(size, previous->size);
        for (int64_t i = 0; i < n; ++i) bits[i] |= previous->bits[i];
    }
}

void CSprite::DecodeMasks(const uint8_t* const* streams, const int32_t* lengths, int32_t count) {
    if (!streams || !lengths) return;
    FreeMasks();
    if (collisionKind != SPRITE_COLLISION_PRECISE || count <= 0) return;
    const MaskShape shape = ShapeOf(*this);
    masks.reserve(size_t(count));
    for (int32_t m = 0; m < count; ++m) {
        SpriteMask mask = NewMask(shape);
        // Each stream stops at its own length; the rest of that mask stays clear.
        const uint8_t* stream = streams[m];
        const int32_t length = stream ? std::max(lengths[m], 0) : 0;
        int32_t next = 0, left = 0;
        bool value = false;
        for (int32_t i = 0; i < mask.size; ++i) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (left == 0) {
                    if (next >= length) break;
                    const uint8_t run = stream[next++];
                    value = (run & 0x80) != 0;
                    left = (run & 0x7F) + 1;
                }
                if (value) byte |= uint8_t(0x80 >> bit);
                --left;
            }
            mask.bits[i] = byte;
            if (left == 0 && next >= length) break;
        }
        masks.push_back(mask);
    }
    maskCount = count;
    masksBuilt = 1;
}

void CSprite::FreeMasks() {
    if (!masksBuilt) return;
    for (SpriteMask& m : masks) delete[] m.bits;
    masks.clear();
    maskCount = 0;
    masksBuilt = 0;
}

void CSprite::BuildPreciseMasks() {
    FreeMasks();
    if (collisionKind != SPRITE_COLLISION_PRECISE || !transparent || frameCount <= 0 ||
        type != SPRITE_TYPE_BITMAP || bitmaps.empty() || HasSharedFrames())
        return;
    const MaskShape shape = ShapeOf(*this);
    for (int32_t f = 0; f < frameCount; ++f) {
        SpriteMask mask = NewMask(shape);
        const CBitmap32* b = size_t(f) < bitmaps.size() ? bitmaps[size_t(f)] : nullptr;
        BuildFrameMask(nullptr, &mask, b, 0, 0);
        masks.push_back(mask);
    }
    maskCount = frameCount;
    masksBuilt = 1;
}

void CSprite::CollisionMask(bool separateMasks, int32_t mode, const SpriteBox& rect, int32_t kind,
                            uint32_t tolerance) {
    if (type != SPRITE_TYPE_BITMAP) return;
    FreeMasks();
    if (HasSharedFrames()) return;
    // 2. The frames' pixels: the sprite's own bitmaps, or copies read back for this call only.
    std::vector<CBitmap32*> temporary;
    const std::vector<CBitmap32*>* source = &bitmaps;
    if (bitmaps.empty() && !(mode != SPRITE_BBOX_AUTOMATIC && kind == 1)) {
        for (int32_t f = 0; f < frameCount; ++f) temporary.push_back(GenerateBitmapDataForFrame(*this, f));
        source = &temporary;
    }
    // 3.
    bboxMode = mode;
    if (mode == SPRITE_BBOX_FULL) {
        bboxLeft = bboxTop = 0;
        bboxRight = float(width - 1);
        bboxBottom = float(height - 1);
    } else if (mode == SPRITE_BBOX_MANUAL) {
        if (kind == 2 || kind == 3) {
            bboxLeft = rect.left, bboxTop = rect.top, bboxRight = rect.right, bboxBottom = rect.bottom;
        } else {
            bboxLeft = std::clamp(rect.left, 0.0f, float(width - 1));
            bboxRight = std::clamp(rect.right, 0.0f, float(width - 1));
            bboxTop = std::clamp(rect.top, 0.0f, float(height - 1));
            bboxBottom = std::clamp(rect.bottom, 0.0f, float(height - 1));
        }
    } else {
        // 4. The box of pixels above the tolerance over every frame; owned records trimmed to
        // each frame's visible pixels.
        float left = 3.4028235e38f, top = 3.4028235e38f, right = -3.4028235e38f, bottom = -3.4028235e38f;
        const bool trim = source == &bitmaps && ownsFrames;
        for (size_t f = 0; f < source->size(); ++f) {
            const CBitmap32* b = (*source)[f];
            if (!b || !b->Pixels()) continue;
            int32_t tl = b->GetWidth(), tt = b->GetHeight(), tr = -1, tb = -1;
            for (int32_t j = 0; j < b->GetHeight(); ++j) {
                for (int32_t k = 0; k < b->GetWidth(); ++k) {
                    const uint32_t p = b->Pixels()[size_t(j) * b->GetWidth() + k];
                    if ((p & 0xFF000000u) > tolerance) {
                        left = std::min(left, float(k)), right = std::max(right, float(k));
                        top = std::min(top, float(j)), bottom = std::max(bottom, float(j));
                    }
                    if (p & 0xFF000000u) {
                        tl = std::min(tl, k), tr = std::max(tr, k);
                        tt = std::min(tt, j), tb = std::max(tb, j);
                    }
                }
            }
            TPageEntry* record = f < frames.size() ? frames[f] : nullptr;
            if (!trim || !record) continue;
            if (tr < 0) {
                record->targetX = record->targetY = 0;
                record->targetWidth = record->targetHeight = 1;
                continue;
            }
            record->sourceX = record->targetX = int16_t(tl);
            record->sourceY = record->targetY = int16_t(tt);
            record->sourceWidth = record->targetWidth = int16_t(tr - tl + 1);
            record->sourceHeight = record->targetHeight = int16_t(tb - tt + 1);
        }
        if (left == 3.4028235e38f || frameCount <= 0) left = top = right = bottom = 0;
        bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
    }
    // 5.
    if (kind != 1) {
        const MaskShape shape = ShapeOf(*this);
        for (int32_t f = 0; f < frameCount; ++f) {
            SpriteMask mask = NewMask(shape);
            const CBitmap32* b = size_t(f) < source->size() ? (*source)[size_t(f)] : nullptr;
            BuildFrameMask(separateMasks || f == 0 ? nullptr : &masks[0], &mask, b, kind, tolerance);
            masks.push_back(mask);
        }
        maskCount = frameCount;
        masksBuilt = 1;
    }
    for (CBitmap32* b : temporary) delete b;
}

void CSprite::SetBoundingBox(float left, float top, float right, float bottom) {
    if (bboxMode != SPRITE_BBOX_MANUAL) return;
    const bool changed = left != bboxLeft || top != bboxTop || right != bboxRight || bottom != bboxBottom;
    bboxLeft = left, bboxTop = top, bboxRight = right, bboxBottom = bottom;
    if (changed) BuildPreciseMasks();
}

void CSprite::SetBoundingBoxMode(int32_t mode) {
    if (mode < SPRITE_BBOX_AUTOMATIC || mode > SPRITE_BBOX_MANUAL || mode == bboxMode) return;
    bboxMode = mode;
    ComputeBoundingBox();
}

SpriteBox CSprite::GetScaledBoundingBox(float xs, float ys, bool compatibility) const {
    const float ax = std::fabs(xs), ay = std::fabs(ys);
    float l = bboxLeft, t = bboxTop, r = bboxRight + 1.0f, b = bboxBottom + 1.0f;
    if (!(nineSlice && nineSlice->enabled)) {
        l = (l - float(xOrigin)) * ax, r = (r - float(xOrigin)) * ax;
        t = (t - float(yOrigin)) * ay, b = (b - float(yOrigin)) * ay;
    } else {
        // An edge value of the frame mapped into the slices drawn at the scaled size.
        auto axis = [](float* lo, float* hi, float first, float last, float size, float scale, float origin) {
            const float scaled = size * scale;
            float f, g;
            if (first > scaled) {
                f = scaled, g = 0.0f;
            } else {
                f = first;
                g = scaled >= first + last ? scaled - (first + last) : 0.0f;
            }
            const float middle = size - last - first;
            auto map = [&](float v) {
                if (v <= first) return v;
                if (v >= size - last) return v - (size - last) + (g + f);
                return middle != 0.0f ? (v - first) / middle * g + f : f;
            };
            *lo = std::min(map(*lo), scaled) - origin * scale;
            *hi = std::min(map(*hi), scaled) - origin * scale;
        };
        axis(&l, &r, float(nineSlice->left), float(nineSlice->right), float(width), ax, float(xOrigin));
        axis(&t, &b, float(nineSlice->top), float(nineSlice->bottom), float(height), ay, float(yOrigin));
    }
    if (xs < 0.0f) l = -l, r = -r;
    if (ys < 0.0f) t = -t, b = -b;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const float e = compatibility ? 1.0f : 0.0f;
    return {l, t, r - e, b - e};
}

bool CSprite::PointInMask(float x, float y, const uint8_t* bits, float xScale, float yScale,
                          bool floorPoint) const {
    if (!bits) return true;
    if (nineSlice && nineSlice->enabled) {
        const float sx = std::fabs(xScale), sy = std::fabs(yScale);
        if (!(sx > 0.0f) || !(sy > 0.0f)) return false;
        const CNineSliceData& n = *nineSlice;
        const float W = float(width), H = float(height);
        const float L = float(n.left), T = float(n.top), R = float(n.right), B = float(n.bottom);
        const float midW = W - R / sx - L / sx, midH = H - B / sy - T / sy;
        const float srcW = W - R - L, srcH = H - B - T;
        const int column = x < L / sx ? 0 : x >= W - R / sx ? 2 : 1;
        const int row = y < T / sy ? 0 : y >= H - B / sy ? 2 : 1;
        int mode = -1; // corners have none
        if (column == 1 && row == 1)
            mode = n.tileModes[NINESLICE_CENTRE];
        else if (row == 1 && column == 0)
            mode = n.tileModes[NINESLICE_LEFT];
        else if (row == 1 && column == 2)
            mode = n.tileModes[NINESLICE_RIGHT];
        else if (column == 1 && row == 0)
            mode = n.tileModes[NINESLICE_TOP];
        else if (column == 1 && row == 2)
            mode = n.tileModes[NINESLICE_BOTTOM];
        if (mode == 4) return false;
        auto map = [&](float v, int region, float first, float size, float scale, float mid, float src,
                       bool* blank) {
            if (region == 0) return v * scale;
            if (region == 2) return mid < 0.0f ? size - (size - v - mid) * scale : size - (size - v) * scale;
            if (mode == 0 || mode < 0) return first + (mid > 0.0f ? (v - first / scale) / mid : 0.0f) * src;
            // A middle of no width repeats nothing: its points lie on the border's edge.
            if (!(src > 0.0f)) return first;
            float u = (v - first / scale) * scale;
            if (scale > 1.0f) {
                const float q = u / src;
                const int64_t k = q > 0.0f && q < 9.0e18f ? static_cast<int64_t>(q) : 0;
                if (k > 0) {
                    if (mode == 3)
                        *blank = true;
                    else if (mode == 1 || (k & 1) == 0)
                        u -= float(k) * src;
                    else
                        u = src - (u - float(k) * src);
                }
            }
            return first + u;
        };
        bool blank = false;
        x = map(x, column, L, W, sx, midW, srcW, &blank);
        y = map(y, row, T, H, sy, midH, srcH, &blank);
        if (blank) return false;
    }
    if (floorPoint) {
        x = std::floor(x);
        y = std::floor(y);
    }
    // Positions beyond the int range (or NaN) are never inside the box.
    if (!(x > -2.0e9f && x < 2.0e9f && y > -2.0e9f && y < 2.0e9f)) return false;
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    if (float(ix) < bboxLeft || float(ix) > bboxRight || float(iy) < bboxTop || float(iy) > bboxBottom)
        return false;
    const int64_t c = Truncated(float(ix) - bboxLeft), r = Truncated(float(iy) - bboxTop);
    const int64_t stride = ShapeOf(*this).stride;
    const int64_t at = (c >> 3) + r * stride;
    const int64_t size = ShapeOf(*this).Bytes();
    if (at < 0 || at >= size) return false;
    return (bits[at] & (0x80 >> (c & 7))) != 0;
}
