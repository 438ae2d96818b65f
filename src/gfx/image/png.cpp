#include "gfx/image/png.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "gfx/image/decode_job.h"
#include "gfx/texture_global_scale.h"

namespace {

using image_detail::AllocBlock;
using image_detail::AllocPixels;
using image_detail::ConsoleLine;
using image_detail::FreeBlock;

constexpr size_t kSignatureSize = 8;

// Reads from memory, never past the end: a short read is a libpng error.
struct PngSource {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "read past the end of the image");
    memcpy(out, source->bytes + source->position, count);
    source->position += count;
}

// libpng's errors return to the decoder's failure exit; its messages are not printed.
void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

png_voidp PngAlloc(png_structp, png_alloc_size_t bytes) {
    return AllocBlock(bytes);
}
void PngFree(png_structp, png_voidp block) {
    FreeBlock(block);
}

// Decodes (or, with headerOnly, reads the header of) a PNG. The pixels are a new block unless
// headerOnly. Kept free of objects with destructors: libpng's errors long-jump into it.
bool DecodePng(const uint8_t* bytes, size_t size, bool headerOnly, uint32_t** pixelsOut, int32_t* width,
               int32_t* height) {
    if (!bytes || size < kSignatureSize || png_sig_cmp(bytes, 0, kSignatureSize) != 0) {
        ConsoleLine("Not a PNG\n");
        return false;
    }
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning,
                                               nullptr, PngAlloc, PngFree);
    if (!png) {
        ConsoleLine("ReadPNG :: a PNG error occured\n");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    PngSource source{bytes, size, kSignatureSize};
    uint32_t* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        ConsoleLine("ReadPNG :: a PNG error occured\n");
        png_destroy_read_struct(&png, &info, &endInfo);
        FreeBlock(rows);
        FreeBlock(pixels);
        return false;
    }
    if (!info || !endInfo) png_error(png, "out of memory");
    png_set_read_fn(png, &source, ReadFromMemory);
    png_set_sig_bytes(png, kSignatureSize);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colourType = png_get_color_type(png, info);
    if (!image_detail::SizeAllowed(w, h)) png_error(png, "image too large");
    const bool paletteAlpha = colourType == PNG_COLOR_TYPE_PALETTE && png_get_valid(png, info, PNG_INFO_tRNS);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
        (colourType == PNG_COLOR_TYPE_PALETTE && !paletteAlpha))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (!headerOnly) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (!headerOnly) {
        // Every accepted colour type ends as 4 bytes a texel; anything else would overrun the rows.
        if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4)
            png_error(png, "unexpected layout");
        pixels = AllocPixels(w, h, false);
        rows = static_cast<png_bytep*>(AllocBlock(sizeof(png_bytep) * h));
        if (!pixels || !rows) png_error(png, "out of memory");
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels + uint64_t(y) * w);
        png_read_image(png, rows);
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    FreeBlock(rows);
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    if (pixelsOut) *pixelsOut = pixels;
    return true;
}

// The shared reader of ReadPNG.
struct SharedPngReader {
    uint32_t* pixels = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    bool failed = false;
};
SharedPngReader g_Reader;

uint32_t* DecodeForJob(const uint8_t* bytes, size_t size, uint8_t option, int32_t* width, int32_t* height) {
    return PNG_Decode(bytes, size, option != 0, width, height);
}

} // namespace

uint32_t* PNG_Decode(const void* bytes, size_t size, bool scale, int32_t* width, int32_t* height) {
    uint32_t* pixels = nullptr;
    int32_t w = -1, h = -1;
    if (!DecodePng(static_cast<const uint8_t*>(bytes), size, false, &pixels, &w, &h)) {
        *width = *height = -1;
        return nullptr;
    }
    if (scale) Image_ApplyScale(pixels, &w, &h, TextureGlobalScale_Get());
    *width = w;
    *height = h;
    return pixels;
}

uint32_t* ReadPNG(const void* bytes, size_t size, bool scale, int32_t* width, int32_t* height) {
    if (!g_Reader.pixels) {
        g_Reader.pixels = PNG_Decode(bytes, size, scale, &g_Reader.width, &g_Reader.height);
        g_Reader.failed = g_Reader.pixels == nullptr;
    }
    *width = g_Reader.pixels ? g_Reader.width : -1;
    *height = g_Reader.pixels ? g_Reader.height : -1;
    return g_Reader.pixels;
}

void ReadPNG_Release() {
    TextureBuffer_Free(g_Reader.pixels);
    g_Reader = SharedPngReader{};
}

bool ReadPNG_Failed() {
    return g_Reader.failed;
}

bool PNG_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height) {
    return DecodePng(static_cast<const uint8_t*>(bytes), size, true, nullptr, width, height);
}

bool PNG_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user, int32_t token,
                     bool scale) {
    return ImageJob_Submit(DecodeForJob, bytes, size, callback, user, token, scale ? 1 : 0);
}
