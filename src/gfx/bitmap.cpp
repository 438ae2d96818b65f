#include "gfx/bitmap.h"

#include <cstring>

#include "base/memory_manager.h"

namespace {

constexpr uint32_t kHeaderSize = 40;

uint32_t U32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
uint16_t U16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
void Put32(uint8_t* p, uint32_t v) {
    memcpy(p, &v, 4);
}
void Put16(uint8_t* p, uint16_t v) {
    memcpy(p, &v, 2);
}

int32_t FormatOfBits(uint32_t bits) {
    switch (bits) {
    case 1:
        return BITMAP_1BIT;
    case 4:
        return BITMAP_4BIT;
    case 8:
        return BITMAP_8BIT;
    case 15:
        return BITMAP_15BIT;
    case 16:
        return BITMAP_16BIT;
    case 24:
        return BITMAP_24BIT;
    default:
        return BITMAP_32BIT;
    }
}

uint8_t Expand5(uint32_t v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
uint8_t Expand6(uint32_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

} // namespace

int32_t Bitmap_RowSize(int32_t format, int32_t width) {
    switch (format) {
    case BITMAP_1BIT:
        return width / 8;
    case BITMAP_4BIT:
        return width / 2;
    case BITMAP_8BIT:
        return width;
    case BITMAP_15BIT:
    case BITMAP_16BIT:
        return width * 2;
    case BITMAP_24BIT:
        return width * 3;
    default:
        return width * 4;
    }
}

TBitmap::~TBitmap() {
    FreePixels();
}

void TBitmap::Changed() {
    ++changes_;
}

void TBitmap::SetWidth(int32_t width) {
    width_ = width;
    Changed();
    rowSize_ = Bitmap_RowSize(format_, width_);
}

void TBitmap::SetHeight(int32_t height) {
    height_ = height;
    Changed();
    rowSize_ = Bitmap_RowSize(format_, width_);
}

void TBitmap::SetFormat(int32_t format) {
    format_ = format;
    Changed();
    rowSize_ = Bitmap_RowSize(format_, width_);
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowAddress, int32_t* rowSize) {
    if (!block_) {
        const uint64_t bytes =
            uint64_t(rowSize_ > 0 ? rowSize_ : 0) * uint64_t(height_ > 0 ? height_ : 0) + kBitmapPixelOffset;
        if (bytes > UINT32_MAX) return nullptr;
        block_ = static_cast<uint8_t*>(MemMgr_Alloc(bytes));
        if (!block_) return nullptr;
        blockSize_ = static_cast<uint32_t>(bytes);
        Put32(block_ + 8, kBitmapPixelOffset);
        firstPixel_ = block_ + kBitmapPixelOffset;
    }
    if (rowSize) *rowSize = rowSize_;
    if (rowAddress) *rowAddress = firstPixel_ + int64_t(row) * rowSize_;
    return firstPixel_;
}

void TBitmap::FreePixels() {
    MemMgr_Free(block_);
    block_ = firstPixel_ = nullptr;
    blockSize_ = 0;
    Changed();
}

void TBitmap::TakeHeader() {
    const uint32_t offset = U32(block_ + 8);
    firstPixel_ = block_ + (offset < blockSize_ ? offset : blockSize_);
    width_ = static_cast<int32_t>(U32(block_ + 16));
    height_ = static_cast<int32_t>(U32(block_ + 20));
}

void TBitmap::CopyFrom(const IBitmap& other) {
    FreePixels();
    width_ = other.GetWidth();
    height_ = other.GetHeight();
    const auto* source = dynamic_cast<const TBitmap*>(&other);
    if (!source || !source->block_ || source->blockSize_ < kBitmapPixelOffset) {
        Changed();
        return;
    }
    block_ = static_cast<uint8_t*>(MemMgr_AllocNoClear(source->blockSize_));
    if (!block_) return;
    memcpy(block_, source->block_, source->blockSize_);
    blockSize_ = source->blockSize_;
    TakeHeader();
    format_ = FormatOfBits(U16(block_ + 26));
    rowSize_ = Bitmap_RowSize(format_, width_);
    Changed();
}

void TBitmap::Attach(uint8_t* block, uint32_t size) {
    MemMgr_Free(block_);
    block_ = block;
    blockSize_ = size;
    if (!block_ || size < kBitmapPixelOffset) {
        firstPixel_ = nullptr;
        return;
    }
    TakeHeader();
    format_ = BITMAP_32BIT;
    rowSize_ = width_ * 4;
}

BitmapLoader::~BitmapLoader() {
    MemMgr_Free(block_);
}

IBitmap* BitmapLoader::GetFrame(int32_t n) const {
    if (n < 0 || n >= frames_ || !block_) return nullptr;
    const uint64_t bytes =
        uint64_t(U32(block_ + 16)) * uint64_t(U32(block_ + 20)) * 4 + uint64_t(kBitmapPixelOffset);
    if (bytes > size_) return nullptr;
    auto* copy = static_cast<uint8_t*>(MemMgr_AllocNoClear(bytes));
    if (!copy) return nullptr;
    memcpy(copy, block_, bytes);
    TBitmap* bitmap = TBitmap_Create();
    bitmap->Attach(copy, static_cast<uint32_t>(bytes));
    return bitmap;
}

TBitmap* TBitmap_Create() {
    return new TBitmap;
}

BitmapLoader* BitmapLoader_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width < 1 || height < 1) return nullptr;
    const uint64_t texels = uint64_t(width) * uint64_t(height);
    if (texels > (UINT32_MAX - kBitmapPixelOffset) / 4) return nullptr;
    const uint64_t bytes = texels * 4 + kBitmapPixelOffset;
    auto* block = static_cast<uint8_t*>(MemMgr_Alloc(bytes));
    if (!block) return nullptr;
    Put32(block + 8, kBitmapPixelOffset);
    Put32(block + 12, kHeaderSize);
    Put32(block + 16, static_cast<uint32_t>(width));
    Put32(block + 20, static_cast<uint32_t>(height));
    Put16(block + 24, 1);
    Put16(block + 26, 32);
    Put32(block + 28, 0);
    memcpy(block + kBitmapPixelOffset, pixels, texels * 4);
    return new BitmapLoader(block, static_cast<uint32_t>(bytes), 1);
}

TBitmap* TBitmap_ConvertTo32(const TBitmap& image) {
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const uint8_t* pixels = image.Pixels();
    if (!pixels || w < 1 || h < 1) return nullptr;
    const int32_t format = image.GetFormat();
    const uint64_t rowBytes = uint64_t(Bitmap_RowSize(format, w));
    // Rows must lie inside the block; a palette lies between the header and the first pixel.
    const uint8_t* end = image.Block() + image.BlockSize();
    if (uint64_t(end - pixels) < rowBytes * uint64_t(h)) return nullptr;
    const uint8_t* palette = image.Block() + kBitmapPixelOffset;
    const uint64_t paletteEntries = pixels > palette ? uint64_t(pixels - palette) / 4 : 0;
    const int bits = format == BITMAP_1BIT ? 1 : format == BITMAP_4BIT ? 4 : 8;

    TBitmap* out = TBitmap_Create();
    out->SetFormat(BITMAP_32BIT);
    out->SetWidth(w);
    out->SetHeight(h);
    if (!out->Lock(0, nullptr, nullptr)) {
        delete out;
        return nullptr;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = pixels + rowBytes * uint64_t(y);
        uint8_t* to = nullptr;
        out->Lock(y, &to, nullptr);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t b = 0, g = 0, r = 0;
            switch (format) {
            case BITMAP_1BIT:
            case BITMAP_4BIT:
            case BITMAP_8BIT: {
                const uint64_t bit = uint64_t(x) * bits;
                if (bit / 8 >= rowBytes) break; // a row size that rounded the last pixels away
                const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index < paletteEntries) {
                    b = palette[index * 4], g = palette[index * 4 + 1], r = palette[index * 4 + 2];
                } else {
                    b = g = r = index * 255 / ((1u << bits) - 1);
                }
                break;
            }
            case BITMAP_15BIT: {
                const uint32_t v = U16(row + x * 2);
                r = Expand5((v >> 10) & 31), g = Expand5((v >> 5) & 31), b = Expand5(v & 31);
                break;
            }
            case BITMAP_16BIT: {
                const uint32_t v = U16(row + x * 2);
                r = Expand5((v >> 11) & 31), g = Expand6((v >> 5) & 63), b = Expand5(v & 31);
                break;
            }
            case BITMAP_24BIT:
                b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
                break;
            default:
                memcpy(to + x * 4, row + x * 4, 4);
                continue;
            }
            Put32(to + x * 4, 0xFF000000u | r << 16 | g << 8 | b);
        }
    }
    return out;
}
