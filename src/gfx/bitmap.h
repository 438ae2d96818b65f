// TBitmap: the runner's plain in-memory image, and BitmapLoader, which hands out one TBitmap per
// frame from a block of pixels. Both are used through their interfaces IBitmap and IBitmapLoader.
//
// A bitmap's block is laid out like a BMP file without its two-byte signature (little-endian):
//   8 u32 offset of the first pixel from the block's start (52 for blocks made here)
//   12 u32 header size 40   16 i32 width   20 i32 height   24 u16 planes 1
//   26 u16 bits per pixel (1, 4, 8, 15, 16, 24 or 32)   28 u32 compression 0
//   52 .. the pixels, row after row from the top, each row of the row size; 32-bit pixels are
//   0xAARRGGBB words (bytes B, G, R, A).
// A palette, when a block brings one, lies between the header and the first pixel (B, G, R, x).
//
// Pixel formats and row sizes (w the width, divisions toward zero): 1 1-bit w / 8; 2 4-bit w / 2;
// 3 8-bit w; 4 15-bit w x 2; 5 16-bit w x 2; 6 24-bit w x 3; 7 (and any other) 32-bit w x 4.
#pragma once

#include <cstdint>

enum BitmapFormat : int32_t {
    BITMAP_1BIT = 1,
    BITMAP_4BIT = 2,
    BITMAP_8BIT = 3,
    BITMAP_15BIT = 4,
    BITMAP_16BIT = 5,
    BITMAP_24BIT = 6,
    BITMAP_32BIT = 7,
};

inline constexpr uint32_t kBitmapPixelOffset = 52;

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() const = 0;
    // Allocates the block when there is none (zero-filled, the first pixel 52 bytes in); gives the
    // row size and the address of the row -> the address of the first pixel.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* rowSize) = 0;
    virtual void Unlock() = 0;
    // Copies the other's block and what its header says (width, height, format from the bits).
    virtual void CopyFrom(const IBitmap& other) = 0;
    virtual void FreePixels() = 0;
    virtual void* GetAuxPointer() const = 0;
    // Takes ownership of a 32-bit block (memory manager) of `size` bytes laid out as above.
    virtual void Attach(uint8_t* block, uint32_t size) = 0;
};

class TBitmap final : public IBitmap {
public:
    TBitmap() = default;
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return width_; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return height_; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() const override { return format_; }
    uint8_t* Lock(int32_t row, uint8_t** rowAddress, int32_t* rowSize) override;
    void Unlock() override {}
    void CopyFrom(const IBitmap& other) override;
    void FreePixels() override;
    void* GetAuxPointer() const override { return nullptr; }
    void Attach(uint8_t* block, uint32_t size) override;

    int32_t RowSize() const { return rowSize_; }
    uint32_t BlockSize() const { return blockSize_; }
    const uint8_t* Block() const { return block_; }
    // The first pixel, null without a block.
    const uint8_t* Pixels() const { return firstPixel_; }
    // Starts at -1; every change of size, format or pixels counts one.
    int32_t ChangeCount() const { return changes_; }

private:
    void Changed();
    // Row size, first pixel and format from the block's header.
    void TakeHeader();

    uint8_t* block_ = nullptr;
    uint8_t* firstPixel_ = nullptr;
    uint32_t blockSize_ = 0;
    int32_t format_ = BITMAP_32BIT;
    int32_t width_ = 0, height_ = 0;
    int32_t rowSize_ = 0;
    int32_t changes_ = -1;
};

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool Query() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    // A new bitmap (the caller's) holding a copy of frame n, null when n is not below the count.
    virtual IBitmap* GetFrame(int32_t n) const = 0;
};

class BitmapLoader final : public IBitmapLoader {
public:
    BitmapLoader(uint8_t* block, uint32_t size, int32_t frames)
        : block_(block), size_(size), frames_(frames) {}
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool Query() const override { return false; }
    int32_t GetFrameCount() const override { return frames_; }
    IBitmap* GetFrame(int32_t n) const override;

private:
    uint8_t* block_;
    uint32_t size_;
    int32_t frames_;
};

// The row size of a width in a format.
int32_t Bitmap_RowSize(int32_t format, int32_t width);
// An empty bitmap: no block, format 7, change counter -1.
TBitmap* TBitmap_Create();
// A loader of one frame whose block holds the header and a copy of width x height 32-bit pixels
// -> null for a size below 1 or too large.
BitmapLoader* BitmapLoader_CreateFromPixels(const uint32_t* pixels, int32_t width, int32_t height);
// A new 32-bit bitmap of an image in another format: 1-, 4- and 8-bit pixels through the block's
// palette (grey levels without one), 15- and 16-bit pixels as 5-5-5 and 5-6-5, 24-bit pixels
// opaque; null without pixels.
TBitmap* TBitmap_ConvertTo32(const TBitmap& image);
