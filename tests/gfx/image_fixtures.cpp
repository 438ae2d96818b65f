#include "image_fixtures.h"

#include <bzlib.h>
#include <gif_lib.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/console.h"

namespace fixtures {

Bytes RandomImage(int width, int height, uint32_t seed) {
    Bytes out(size_t(width) * height * 4);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

Bytes SmoothImage(int width, int height) {
    Bytes out(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* t = &out[(size_t(y) * width + x) * 4];
            t[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
            t[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
            t[2] = static_cast<uint8_t>((x + y) / 8 * 8);
            t[3] = static_cast<uint8_t>(x < width / 2 ? 255 : 255 - y % 64);
        }
    }
    return out;
}

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "image fixture: %s failed\n", what);
    std::abort();
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

int Channels(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

} // namespace

Bytes EncodePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info || setjmp(png_jmpbuf(png))) Fail("libpng");
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) {
        std::vector<png_color> colours(layout.palette.size() / 3);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = {layout.palette[i * 3], layout.palette[i * 3 + 1], layout.palette[i * 3 + 2]};
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()),
                     nullptr);
    png_write_info(png, info);
    const size_t rowBytes = (size_t(layout.width) * Channels(layout.colourType) * layout.bitDepth + 7) / 8;
    if (layout.samples.size() != rowBytes * layout.height) Fail("PNG sample count");
    std::vector<png_bytep> rows(layout.height);
    for (int y = 0; y < layout.height; ++y) rows[y] = const_cast<png_bytep>(&layout.samples[rowBytes * y]);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes EncodePngRgba(int width, int height, const Bytes& rgba) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.samples = rgba;
    return EncodePng(layout);
}

Bytes EncodeJpeg(int width, int height, int components, const Bytes& samples, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

ColorMapObject* MakeMap(const Bytes& rgb) {
    if (rgb.empty()) return nullptr;
    const int count = static_cast<int>(rgb.size() / 3);
    ColorMapObject* map = GifMakeMapObject(count, reinterpret_cast<const GifColorType*>(rgb.data()));
    if (!map) Fail("GIF colour map");
    return map;
}

} // namespace

Bytes EncodeGif(const GifLayout& layout) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) Fail("EGifOpen");
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = MakeMap(layout.globalMap);
    ColorMapObject* local = MakeMap(layout.localMap);
    if (EGifPutScreenDesc(gif, layout.screenWidth, layout.screenHeight, 8, 0, global) != GIF_OK)
        Fail("screen");
    if (layout.opaqueControlFirst) {
        const GifByteType control[4] = {0, 0, 0, 0};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    if (layout.transparent >= 0) {
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(layout.transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    if (EGifPutImageDesc(gif, layout.left, layout.top, layout.width, layout.height, false, local) != GIF_OK)
        Fail("image");
    Bytes row(layout.width);
    for (int y = 0; y < layout.height; ++y) {
        memcpy(row.data(), &layout.indices[size_t(y) * layout.width], layout.width);
        if (EGifPutLine(gif, row.data(), layout.width) != GIF_OK) Fail("line");
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) Fail("EGifCloseFile");
    GifFreeMapObject(global);
    GifFreeMapObject(local);
    return out;
}

Bytes CutGlobalMap(Bytes gif, int entries) {
    const uint8_t packed = gif[10];
    const size_t had = size_t(3) << ((packed & 7) + 1);
    size_t keep = 0;
    uint8_t bits = packed & 0x78;
    if (entries > 0) {
        int n = 0;
        while ((2 << n) < entries) ++n;
        bits |= 0x80 | n;
        keep = size_t(3) * entries;
    }
    gif[10] = bits;
    gif.erase(gif.begin() + 13 + keep, gif.begin() + 13 + had);
    return gif;
}

Bytes Bzip2(const Bytes& bytes) {
    unsigned int size = static_cast<unsigned int>(bytes.size() + bytes.size() / 100 + 600);
    Bytes out(size);
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &size,
                                 const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),
                                 static_cast<unsigned int>(bytes.size()), 9, 0, 0) != BZ_OK)
        Fail("bzip2");
    out.resize(size);
    return out;
}

ConsoleCapture* ConsoleCapture::current_ = nullptr;
static std::mutex g_CaptureLock;

ConsoleCapture::ConsoleCapture() {
    std::lock_guard<std::mutex> guard(g_CaptureLock);
    current_ = this;
    Console_SetOutputHook([](const char* text) {
        std::lock_guard<std::mutex> inner(g_CaptureLock);
        if (current_) current_->text_ += text;
    });
}

ConsoleCapture::~ConsoleCapture() {
    Console_SetOutputHook(nullptr);
    std::lock_guard<std::mutex> guard(g_CaptureLock);
    current_ = nullptr;
}

} // namespace fixtures
