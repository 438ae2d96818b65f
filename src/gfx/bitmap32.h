// CBitmap32: the CPU image sprites and backgrounds keep when they are made or changed at run time.
// Pixels are 0xAARRGGBB words (bytes B, G, R, A), rows from the top; a pixel is transparent when
// its alpha byte is 0. An invalid bitmap holds no pixels, and every operation on it does nothing
// and gives none, false or zeros.
#pragma once

#include <cstdint>

class TBitmap;

class CBitmap32 {
public:
    struct PixelBuffer {
        int32_t byteSize;       // width x height x 4
        const uint32_t* pixels; // null for an invalid bitmap
    };
    struct Bounds {
        float left, top, right, bottom; // inclusive
    };

    // width x height (each at least 1) of the engine colour (red in the low byte) with alpha 255.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    // From a decoded image. With keepAlpha a 32-bit image's rows are taken unchanged; otherwise
    // each pixel becomes its colour with alpha 255 (images other than 24- and 32-bit are converted
    // first). removeBackground: the bottom-left pixel's colour becomes transparent, and transparent
    // pixels take their first opaque neighbour's colour (left, right, above, below); smooth (only
    // with removeBackground): each transparent pixel takes 32 from the alpha of every pixel of its
    // 3 x 3 block whose alpha is at least 32.
    CBitmap32(const TBitmap& image, bool removeBackground, bool smooth, bool keepAlpha);
    CBitmap32(const CBitmap32& other);
    // The rectangle of the other; invalid when the other is or the rectangle is not inside it.
    CBitmap32(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height);
    CBitmap32& operator=(const CBitmap32&) = delete;
    virtual ~CBitmap32();

    // A compressed frame: invalid, of the image's size, its pixel buffer lending the compressed
    // bytes (not owned) until its texture is made; ForgetPixels then clears the loan.
    static CBitmap32* Compressed(int32_t width, int32_t height, const void* bytes, int32_t size);
    void ForgetPixels();

    bool IsValid() const { return valid_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    PixelBuffer GetPixelBuffer() const { return {byteSize_, pixels_}; }
    uint32_t* Pixels() { return pixels_; }
    const uint32_t* Pixels() const { return pixels_; }

    // The smallest rectangle holding every pixel whose alpha is not 0 -> false (and zeros) when
    // there is none or the bitmap is invalid.
    bool GetOpaqueBounds(Bounds* out) const;
    // A new 32-bit TBitmap (the caller's) of the same size and pixel bytes; null when invalid.
    TBitmap* ToTBitmap() const;
    // Over the rectangle both cover, each alpha becomes the smaller of itself and the mean of the
    // mask pixel's three colour bytes (integer division by 3).
    void SetAlphaFromBitmap(const CBitmap32& mask);
    // Nearest-neighbour resampling to the new size.
    void Resize(int32_t newWidth, int32_t newHeight);

private:
    CBitmap32() = default;
    bool Allocate(int32_t width, int32_t height);
    void Free();
    void RemoveBackground(bool smooth);

    bool valid_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t byteSize_ = 0;
    uint32_t* pixels_ = nullptr; // owned (memory manager) unless lent
    bool lent_ = false;          // pixels_ holds compressed bytes the bitmap does not own
};
