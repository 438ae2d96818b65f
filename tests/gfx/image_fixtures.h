// Images for the decoder tests, encoded with libpng, libjpeg and giflib themselves, and the
// console capture the decoders' messages are read through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// width x height RGBA texels, 4 bytes each.
Bytes RandomImage(int width, int height, uint32_t seed);
Bytes SmoothImage(int width, int height);

// A PNG of `colourType` (PNG_COLOR_TYPE_*) and bit depth from `samples`: the channels the colour
// type has, row after row (16-bit samples big-endian, as PNG stores them; palette images take
// indices). `palette` is RGB triples; `paletteAlpha` a tRNS chunk for palette images.
struct PngLayout {
    int width = 0, height = 0;
    int colourType = 0;
    int bitDepth = 8;
    Bytes samples;
    Bytes palette;
    Bytes paletteAlpha;
    bool interlaced = false;
};
Bytes EncodePng(const PngLayout& layout);
// An 8-bit RGBA PNG of texels.
Bytes EncodePngRgba(int width, int height, const Bytes& rgba);

// A baseline JPEG of 1 (grey) or 3 (RGB) components.
Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality = 95);

// A GIF: a screen with a global colour map, one image with an optional local map, its rectangle
// and raster indices, and a graphics-control extension with a transparent index (-1: none).
// Colour maps hold 2, 4, ... 256 RGB triples.
struct GifLayout {
    int screenWidth = 0, screenHeight = 0;
    Bytes globalMap;
    Bytes localMap; // empty: none
    int left = 0, top = 0, width = 0, height = 0;
    Bytes indices;
    int transparent = -1;
    bool opaqueControlFirst = false; // a control extension without the transparency bit before it
};
Bytes EncodeGif(const GifLayout& layout);
// The GIF with its global colour map cut to `entries` (a power of two, or 0 for none); raster
// indices keep their width, so they may then lie beyond the map.
Bytes CutGlobalMap(Bytes gif, int entries);

// bzip2-compressed bytes.
Bytes Bzip2(const Bytes& bytes);

// Collects the debug console's output while it lives.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    const std::string& Text() const { return text_; }
    bool Has(const std::string& part) const { return text_.find(part) != std::string::npos; }

private:
    static ConsoleCapture* current_;
    std::string text_;
};

} // namespace fixtures
