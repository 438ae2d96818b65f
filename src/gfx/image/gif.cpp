#include "gfx/image/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "gfx/image/decode_job.h"

namespace {

struct GifSource {
    const uint8_t* bytes;
    size_t size;
    size_t position;
};

// Copies the requested count when that many bytes remain; otherwise reads nothing.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count < 0 || static_cast<size_t>(count) > source->size - source->position) return 0;
    memcpy(out, source->bytes + source->position, static_cast<size_t>(count));
    source->position += static_cast<size_t>(count);
    return count;
}

void Close(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// The transparent index of an image: the fourth byte of its first 4-byte graphics-control
// extension whose first byte has bit 0 set; -1 for none.
int TransparentIndex(const SavedImage& image) {
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4 && (block.Bytes[0] & 1))
            return block.Bytes[3];
    }
    return -1;
}

void FillTransparent(uint32_t* pixels, int32_t width, int32_t height) {
    auto* bytes = reinterpret_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* texel = bytes + (int64_t(y) * width + x) * 4;
            if (texel[3] != 0) continue;
            uint32_t sum[3] = {0, 0, 0};
            uint32_t count = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                if (ny < 0 || ny >= height) continue;
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || nx >= width) continue;
                    const uint8_t* n = bytes + (int64_t(ny) * width + nx) * 4;
                    if (n[3] == 0) continue; // filled texels keep alpha 0, so they never count
                    sum[0] += n[0];
                    sum[1] += n[1];
                    sum[2] += n[2];
                    ++count;
                }
            }
            if (count == 0) continue;
            for (int c = 0; c < 3; ++c) texel[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
}

// Opens the file from memory; null (reported) when giflib refuses its header.
GifFileType* Open(const void* bytes, size_t size, GifSource* source) {
    *source = GifSource{static_cast<const uint8_t*>(bytes), bytes ? size : 0, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(source, ReadFromMemory, &error);
    if (!gif) image_detail::ConsoleLine("ReadGIF :: a GIF error occured\n");
    return gif;
}

uint32_t* DecodeForJob(const uint8_t* bytes, size_t size, uint8_t, int32_t* width, int32_t* height) {
    return ReadGIF(bytes, size, width, height, true);
}

} // namespace

uint32_t* ReadGIF(const void* bytes, size_t size, int32_t* width, int32_t* height, bool fillTransparent) {
    *width = *height = -1;
    GifSource source;
    GifFileType* gif = Open(bytes, size, &source);
    if (!gif) return nullptr;
    // The screen is checked before the whole file is read, so a huge one costs nothing.
    const int32_t w = gif->SWidth, h = gif->SHeight;
    if (!image_detail::SizeAllowed(w, h) || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        image_detail::ConsoleLine("ReadGIF :: a GIF error occured\n");
        Close(gif);
        return nullptr;
    }
    uint32_t* pixels = image_detail::AllocPixels(w, h, true);
    if (!pixels) {
        Close(gif);
        return nullptr;
    }
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map && image.RasterBits) {
        const int transparent = TransparentIndex(image);
        const GifImageDesc& d = image.ImageDesc;
        // The image's rectangle clipped to the screen.
        const int32_t left = d.Left < 0 ? 0 : d.Left, top = d.Top < 0 ? 0 : d.Top;
        const int64_t right = std::min<int64_t>(int64_t(d.Left) + d.Width, w);
        const int64_t bottom = std::min<int64_t>(int64_t(d.Top) + d.Height, h);
        for (int64_t y = top; y < bottom; ++y) {
            const GifByteType* raster = image.RasterBits + (y - d.Top) * int64_t(d.Width);
            uint32_t* out = pixels + y * w;
            for (int64_t x = left; x < right; ++x) {
                const int index = raster[x - d.Left];
                if (index >= map->ColorCount) continue; // beyond the map: transparent black
                const GifColorType& c = map->Colors[index];
                const uint32_t alpha = index == transparent ? 0u : 255u;
                out[x] = static_cast<uint32_t>(c.Red) | static_cast<uint32_t>(c.Green) << 8 |
                         static_cast<uint32_t>(c.Blue) << 16 | alpha << 24;
            }
        }
    }
    if (fillTransparent) FillTransparent(pixels, w, h);
    Close(gif);
    *width = w;
    *height = h;
    return pixels;
}

bool GIF_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height) {
    GifSource source;
    GifFileType* gif = Open(bytes, size, &source);
    if (!gif) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    Close(gif);
    return true;
}

bool GIF_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user, int32_t token,
                     uint8_t option) {
    return ImageJob_Submit(DecodeForJob, bytes, size, callback, user, token, option);
}
