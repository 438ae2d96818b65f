#include "gfx/bitmap32.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "base/memory_manager.h"
#include "gfx/bitmap.h"

namespace {

constexpr uint32_t kAlpha = 0xFF000000u;
constexpr uint32_t kColour = 0x00FFFFFFu;
constexpr uint32_t kSmoothStep = 32;

uint32_t AlphaOf(uint32_t pixel) {
    return pixel >> 24;
}

} // namespace

bool CBitmap32::Allocate(int32_t width, int32_t height) {
    Free();
    if (width < 1 || height < 1 || int64_t(width) * int64_t(height) > INT32_MAX / 4) return false;
    const int64_t bytes = int64_t(width) * int64_t(height) * 4;
    pixels_ = static_cast<uint32_t*>(MemMgr_AllocNoClear(static_cast<uint64_t>(bytes)));
    if (!pixels_) return false;
    width_ = width;
    height_ = height;
    byteSize_ = static_cast<int32_t>(bytes);
    valid_ = true;
    return true;
}

void CBitmap32::Free() {
    if (!lent_) MemMgr_Free(pixels_);
    lent_ = false;
    pixels_ = nullptr;
    valid_ = false;
    width_ = height_ = byteSize_ = 0;
}

CBitmap32::CBitmap32(int32_t width, int32_t height, uint32_t colour) {
    if (!Allocate(std::max(width, 1), std::max(height, 1))) return;
    // The engine colour holds red in its low byte; the word holds it above green and blue.
    const uint32_t word = kAlpha | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    std::fill(pixels_, pixels_ + int64_t(width_) * height_, word);
}

CBitmap32::CBitmap32(const TBitmap& image, bool removeBackground, bool smooth, bool keepAlpha) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    if (!image.Pixels() || w < 1 || h < 1) return;
    const int32_t format = image.GetFormat();
    if (keepAlpha && format == BITMAP_32BIT) {
        if (uint64_t(image.BlockSize()) - uint64_t(image.Pixels() - image.Block()) < uint64_t(w) * h * 4)
            return;
        if (!Allocate(w, h)) return;
        memcpy(pixels_, image.Pixels(), size_t(byteSize_));
    } else {
        // 24- and 32-bit images are read directly, others converted first.
        std::unique_ptr<TBitmap> converted;
        const TBitmap* source = &image;
        if (format != BITMAP_24BIT && format != BITMAP_32BIT) {
            converted.reset(TBitmap_ConvertTo32(image));
            if (!converted) return;
            source = converted.get();
        }
        const int32_t stride = source->GetFormat() == BITMAP_24BIT ? 3 : 4;
        const uint64_t rowBytes = uint64_t(Bitmap_RowSize(source->GetFormat(), w));
        if (uint64_t(source->BlockSize()) - uint64_t(source->Pixels() - source->Block()) < rowBytes * h)
            return;
        if (!Allocate(w, h)) return;
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* row = source->Pixels() + rowBytes * uint64_t(y);
            uint32_t* to = pixels_ + int64_t(y) * w;
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = row + x * stride;
                to[x] = kAlpha | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
    if (removeBackground) RemoveBackground(smooth);
}

void CBitmap32::RemoveBackground(bool smooth) {
    const int32_t w = width_, h = height_;
    uint32_t* px = pixels_;
    const uint32_t key = px[int64_t(h - 1) * w] & kColour;
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        if ((px[i] & kColour) == key) px[i] &= kColour;
    // Transparent pixels take the colour of their first opaque neighbour, so filtering at the edge
    // of the shape blends with its own colours.
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = px[int64_t(y) * w + x];
            if (AlphaOf(p)) continue;
            const int32_t around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : around) {
                if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
                const uint32_t q = px[int64_t(n[1]) * w + n[0]];
                if (!AlphaOf(q)) continue;
                p = q & kColour;
                break;
            }
        }
    }
    if (!smooth) return;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (AlphaOf(px[int64_t(y) * w + x])) continue;
            for (int32_t ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                for (int32_t nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    uint32_t& q = px[int64_t(ny) * w + nx];
                    if (AlphaOf(q) >= kSmoothStep) q -= kSmoothStep << 24;
                }
            }
        }
    }
}

CBitmap32::CBitmap32(const CBitmap32& other) {
    if (!other.valid_ || !Allocate(other.width_, other.height_)) return;
    memcpy(pixels_, other.pixels_, size_t(byteSize_));
}

CBitmap32::CBitmap32(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!other.valid_ || x < 0 || y < 0 || width < 1 || height < 1 || int64_t(x) + width > other.width_ ||
        int64_t(y) + height > other.height_)
        return;
    if (!Allocate(width, height)) return;
    for (int32_t row = 0; row < height; ++row)
        memcpy(pixels_ + int64_t(row) * width, other.pixels_ + int64_t(y + row) * other.width_ + x,
               size_t(width) * 4);
}

CBitmap32::~CBitmap32() {
    Free();
}

CBitmap32* CBitmap32::Compressed(int32_t width, int32_t height, const void* bytes, int32_t size) {
    auto* b = new CBitmap32;
    b->width_ = width;
    b->height_ = height;
    b->pixels_ = static_cast<uint32_t*>(const_cast<void*>(bytes));
    b->byteSize_ = size;
    b->lent_ = true;
    return b;
}

void CBitmap32::ForgetPixels() {
    if (!lent_) return;
    pixels_ = nullptr;
    byteSize_ = 0;
}

bool CBitmap32::GetOpaqueBounds(Bounds* out) const {
    *out = {0, 0, 0, 0};
    if (!valid_) return false;
    int32_t left = width_, top = height_, right = -1, bottom = -1;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) {
            if (!AlphaOf(pixels_[int64_t(y) * width_ + x])) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return false;
    *out = {float(left), float(top), float(right), float(bottom)};
    return true;
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!valid_) return nullptr;
    TBitmap* bitmap = TBitmap_Create();
    bitmap->SetFormat(BITMAP_32BIT);
    bitmap->SetWidth(width_);
    bitmap->SetHeight(height_);
    uint8_t* first = bitmap->Lock(0, nullptr, nullptr);
    if (!first) {
        delete bitmap;
        return nullptr;
    }
    memcpy(first, pixels_, size_t(byteSize_));
    bitmap->Unlock();
    return bitmap;
}

void CBitmap32::SetAlphaFromBitmap(const CBitmap32& mask) {
    if (!valid_ || !mask.valid_) return;
    const int32_t w = std::min(width_, mask.width_), h = std::min(height_, mask.height_);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t m = mask.pixels_[int64_t(y) * mask.width_ + x];
            const uint32_t mean = ((m & 0xFF) + (m >> 8 & 0xFF) + (m >> 16 & 0xFF)) / 3;
            uint32_t& p = pixels_[int64_t(y) * width_ + x];
            p = (p & kColour) | std::min(AlphaOf(p), mean) << 24;
        }
    }
}

void CBitmap32::Resize(int32_t newWidth, int32_t newHeight) {
    if (!valid_ || (newWidth == width_ && newHeight == height_) || newWidth < 1 || newHeight < 1) return;
    CBitmap32 old(*this);
    if (!old.valid_ || !Allocate(newWidth, newHeight)) return;
    for (int32_t y = 0; y < newHeight; ++y) {
        const int64_t sy = int64_t(y) * old.height_ / newHeight;
        for (int32_t x = 0; x < newWidth; ++x) {
            const int64_t sx = int64_t(x) * old.width_ / newWidth;
            pixels_[int64_t(y) * newWidth + x] =
                sx < old.width_ && sy < old.height_ ? old.pixels_[sy * old.width_ + sx] : 0;
        }
    }
}
