// The collision masks of a defined sprite: given mask bytes copied, or an ellipse or a diamond
// over the bounding box. Sizes are worked out in 64 bits from the box; a mask that cannot be held
// is not made.
#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "draw/sprite_definition.h"
#include "gfx/sprite.h"
#include "runtime/array.h"
#include "runtime/conversions.h"

namespace {

constexpr int64_t kLargestMask = 0x7FFFFFFF; // a mask's size is held in 32 bits

int64_t Truncated(double v) {
    if (!(v > -9.0e18 && v < 9.0e18)) return 0; // NaN and values beyond 64 bits: no extent
    return static_cast<int64_t>(v);
}

int32_t LengthOf(const RValue* v) {
    return v && (v->kind & KIND_MASK) == VALUE_ARRAY && v->pArray ? std::max(v->pArray->length, 0) : 0;
}

std::string Quoted(const char* text) {
    return std::string("\"") + (text ? text : "") + "\"";
}

// Sets the bit of every box pixel the test accepts; bits whose byte would fall outside the mask
// or its row are left alone.
template <typename Inside>
void FillShape(const CSprite& s, SpriteMask& mask, int64_t stride, Inside inside) {
    const float cx = (s.bboxLeft + s.bboxRight) / 2, rx = cx - s.bboxLeft + 0.5f;
    const float cy = (s.bboxTop + s.bboxBottom) / 2, ry = cy - s.bboxTop + 0.5f;
    const int64_t left = Truncated(s.bboxLeft), right = Truncated(s.bboxRight);
    const int64_t top = Truncated(s.bboxTop), bottom = Truncated(s.bboxBottom);
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t row = y - top;
        for (int64_t x = left; x <= right; ++x) {
            const int64_t column = x - left;
            const int64_t byte = row * stride + (column >> 3);
            if (column >> 3 >= stride || byte >= mask.size) continue;
            const float dx = std::fabs((float(x) - cx) / rx), dy = std::fabs((float(y) - cy) / ry);
            if (inside(dx, dy)) mask.bits[byte] |= uint8_t(0x80u >> (column & 7));
        }
    }
}

} // namespace

void SpriteDefinition_BuildMasks(CSprite* sprite, const char* name, const std::vector<const RValue*>& given,
                                 int32_t kind) {
    sprite->FreeMasks();
    // 1. Mask size from the box: rows of ((int)(right - left + 1) + 7) / 8 bytes, (int)(bottom - top
    // + 1) rows, in 64 bits.
    const int64_t columns = Truncated(double(sprite->bboxRight) - sprite->bboxLeft + 1);
    const int64_t rows = Truncated(double(sprite->bboxBottom) - sprite->bboxTop + 1);
    const int64_t stride = (columns + 7) / 8;
    // A box turned inside out holds no pixels; a huge one is refused below, not wrapped.
    int64_t size = 0;
    if (stride > 0 && rows > 0) size = rows > INT64_MAX / stride ? INT64_MAX : rows * stride;
    if ((kind < 0 && given.empty()) || size == 0) return;

    // 2. How many masks.
    const bool copied = kind == -1 || kind == 0;
    const bool perFrame = copied && given.size() >= 2;
    const int32_t count = perFrame ? sprite->frameCount : 1;
    if (perFrame) sprite->masksPerFrame = 1;
    if (size > kLargestMask) {
        SpriteDefinition_Report("error unexpected size of mask 0 for sprite " + Quoted(name) + " expected " +
                                std::to_string(size) + " got " +
                                std::to_string(given.empty() ? 0 : LengthOf(given.front())));
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* bits = new (std::nothrow) uint8_t[size_t(size)]();
        if (!bits) {
            for (SpriteMask& m : sprite->masks) delete[] m.bits;
            sprite->masks.clear();
            SpriteDefinition_Report(
                "error unexpected size of mask " + std::to_string(i) + " for sprite " + Quoted(name) +
                " expected " + std::to_string(size) + " got " +
                std::to_string(size_t(i) < given.size() ? LengthOf(given[size_t(i)]) : 0));
            return;
        }
        sprite->masks.push_back({static_cast<int32_t>(size), bits});
    }
    sprite->maskCount = count;
    sprite->masksBuilt = 1;

    if (copied) {
        // 3. The given masks, as far as both lists go.
        const int32_t givenCount = static_cast<int32_t>(given.size());
        if (givenCount != count)
            SpriteDefinition_Report("error unexpected number of masks for sprite " + Quoted(name) +
                                    " expected " + std::to_string(count) + " got " +
                                    std::to_string(givenCount));
        const int32_t n = std::min(count, givenCount);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t length = LengthOf(given[size_t(i)]);
            if (length > size)
                SpriteDefinition_Report("error unexpected size of mask " + std::to_string(i) +
                                        " for sprite " + Quoted(name) + " expected " + std::to_string(size) +
                                        " got " + std::to_string(length));
            const int32_t take = static_cast<int32_t>(std::min<int64_t>(length, size));
            const RValue* items = length > 0 ? given[size_t(i)]->pArray->items : nullptr;
            uint8_t* bits = sprite->masks[size_t(i)].bits;
            for (int32_t b = 0; b < take; ++b)
                bits[b] = static_cast<uint8_t>(RValue_ToInt32(&items[b]) & 0xFF);
        }
    } else if (kind == 2) {
        // 4. Ellipse.
        FillShape(*sprite, sprite->masks[0], stride,
                  [](float dx, float dy) { return dx * dx + dy * dy < 1.0f; });
    } else if (kind == 3) {
        // 5. Diamond.
        FillShape(*sprite, sprite->masks[0], stride, [](float dx, float dy) { return dx + dy < 1.0f; });
    } else if (kind == 4) {
        // 6. Skeleton bounds cannot come from a definition.
        SpriteDefinition_Report("error unable to set a spine collision for sprite " + Quoted(name));
    }
    // 7. Any other kind: the mask stays empty.
}
