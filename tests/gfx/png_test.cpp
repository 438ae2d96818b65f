// PNG decoding: every colour type to RGBA, the header-only size, failures and their messages, the
// shared reader, and the halving by the global texture scale.
#include <gtest/gtest.h>

#include <png.h>

#include "gfx/image/png.h"
#include "gfx/texture_global_scale.h"
#include "image_fixtures.h"

using fixtures::Bytes;
using fixtures::PngLayout;

namespace {

Bytes Pixels(const uint32_t* pixels, int32_t width, int32_t height) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    return Bytes(bytes, bytes + size_t(width) * height * 4);
}

struct ScaleGuard {
    explicit ScaleGuard(int32_t scale) { TextureGlobalScale_Set(scale); }
    ~ScaleGuard() { TextureGlobalScale_Set(1); }
};

PngLayout Layout(int width, int height, int colourType, int bitDepth, Bytes samples, Bytes palette = {},
                 Bytes paletteAlpha = {}) {
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = colourType;
    layout.bitDepth = bitDepth;
    layout.samples = std::move(samples);
    layout.palette = std::move(palette);
    layout.paletteAlpha = std::move(paletteAlpha);
    return layout;
}

struct ColourCase {
    const char* name;
    PngLayout layout;
    Bytes expected;
};

std::vector<ColourCase> ColourCases() {
    std::vector<ColourCase> cases;
    // 3 x 2 texels each.
    cases.push_back(
        {"rgb gets alpha 255",
         Layout(3, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}});
    Bytes rgba = fixtures::RandomImage(3, 2, 7);
    cases.push_back({"rgba unchanged", Layout(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba), rgba});
    cases.push_back(
        {"palette with transparency keeps alpha",
         Layout(3, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 2, 1, 0}, {10, 20, 30, 40, 50, 60, 70, 80, 90},
                {0, 128}),
         {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 70, 80, 90, 255, 40, 50, 60, 128, 10, 20, 30, 0}});
    cases.push_back(
        {"palette without transparency",
         Layout(3, 2, PNG_COLOR_TYPE_PALETTE, 2, {0x18, 0x40}, {10, 20, 30, 40, 50, 60, 70, 80, 90}),
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,
          40, 50, 60, 255, 10, 20, 30, 255, 10, 20, 30, 255}});
    cases.push_back(
        {"grey expanded",
         Layout(3, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 255, 7, 8, 9}),
         {0, 0, 0, 255, 100, 100, 100, 255, 255, 255, 255, 255, 7, 7, 7, 255, 8, 8, 8, 255, 9, 9, 9, 255}});
    cases.push_back({"2-bit grey widened",
                     Layout(3, 2, PNG_COLOR_TYPE_GRAY, 2, {0x1B, 0xE4}),
                     {0,   0,   0,   255, 85,  85,  85,  255, 170, 170, 170, 255,
                      255, 255, 255, 255, 170, 170, 170, 255, 85,  85,  85,  255}});
    cases.push_back({"grey with alpha",
                     Layout(3, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                     {1, 1, 1, 2, 3, 3, 3, 4, 5, 5, 5, 6, 7, 7, 7, 8, 9, 9, 9, 10, 11, 11, 11, 12}});
    Bytes deep(3 * 2 * 8);
    Bytes deepExpected;
    for (size_t i = 0; i < deep.size(); ++i) deep[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t i = 0; i < deep.size(); i += 2)
        deepExpected.push_back(deep[i]); // the high byte of each sample
    cases.push_back({"16-bit stripped", Layout(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, deep), deepExpected});
    PngLayout interlaced = Layout(3, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    interlaced.interlaced = true;
    cases.push_back({"interlaced", interlaced, rgba});
    return cases;
}

TEST(Png, EveryColourTypeDecodesToRgba) {
    for (const ColourCase& c : ColourCases()) {
        SCOPED_TRACE(c.name);
        const Bytes png = fixtures::EncodePng(c.layout);
        int32_t w = 0, h = 0;
        uint32_t* pixels = PNG_Decode(png.data(), png.size(), false, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(Pixels(pixels, w, h), c.expected);
        TextureBuffer_Free(pixels);
        EXPECT_TRUE(PNG_GetSize(png.data(), png.size(), &w, &h));
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
    }
}

TEST(Png, FailuresGiveNoPixelsAndTheirMessage) {
    const Bytes good = fixtures::EncodePngRgba(4, 4, fixtures::RandomImage(4, 4, 1));
    Bytes badCrc = good;
    badCrc[30] ^= 0xFF; // inside IHDR: its CRC no longer matches
    const Bytes large = fixtures::EncodePngRgba(16385, 1, Bytes(16385 * 4, 9));
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"not a png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "Not a PNG\n"},
        {"shorter than the signature", Bytes(good.begin(), good.begin() + 5), "Not a PNG\n"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), "ReadPNG :: a PNG error occured\n"},
        {"cut in the image data", Bytes(good.begin(), good.end() - 30), "ReadPNG :: a PNG error occured\n"},
        {"damaged header", badCrc, "ReadPNG :: a PNG error occured\n"},
        {"above 16384 on a side", large, "ReadPNG :: a PNG error occured\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ConsoleCapture console;
        int32_t w = 0, h = 0;
        EXPECT_EQ(ReadPNG(c.bytes.data(), c.bytes.size(), false, &w, &h), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_EQ(h, -1);
        EXPECT_TRUE(ReadPNG_Failed());
        EXPECT_EQ(console.Text(), c.message);
        ReadPNG_Release();
    }
}

TEST(Png, SharedReaderKeepsItsImageUntilReleased) {
    const Bytes first = fixtures::EncodePngRgba(2, 2, fixtures::RandomImage(2, 2, 1));
    const Bytes second = fixtures::EncodePngRgba(3, 1, fixtures::RandomImage(3, 1, 2));
    int32_t w = 0, h = 0;
    uint32_t* pixels = ReadPNG(first.data(), first.size(), false, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_FALSE(ReadPNG_Failed());
    // A read before the release returns the held image.
    EXPECT_EQ(ReadPNG(second.data(), second.size(), false, &w, &h), pixels);
    EXPECT_EQ(w, 2);
    ReadPNG_Release();
    pixels = ReadPNG(second.data(), second.size(), false, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(Pixels(pixels, w, h), fixtures::RandomImage(3, 1, 2));
    ReadPNG_Release();
}

TEST(Png, GlobalScaleHalvesScalableImages) {
    // 8 x 4 texels whose 2 x 2 blocks hold 0, 4, 8, 12 (mean 6) plus the block's column.
    Bytes rgba(8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < 4; ++c)
                rgba[(y * 8 + x) * 4 + c] = static_cast<uint8_t>(((y % 2) * 2 + x % 2) * 4 + x / 2 * 40);
    const Bytes png = fixtures::EncodePngRgba(8, 4, rgba);
    const Bytes column = fixtures::EncodePngRgba(1, 8, Bytes(32, 200));
    struct Case {
        int32_t scale;
        bool scalable;
        const Bytes* image;
        int32_t width, height;
    } cases[] = {
        {1, true, &png, 8, 4}, {2, true, &png, 4, 2},  {4, true, &png, 2, 1},
        {8, true, &png, 2, 1}, {4, false, &png, 8, 4}, {4, true, &column, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scale " << c.scale << (c.scalable ? " scalable " : " fixed ") << c.width);
        ScaleGuard scale(c.scale);
        int32_t w = 0, h = 0;
        uint32_t* pixels = ReadPNG(c.image->data(), c.image->size(), c.scalable, &w, &h);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The header-only size is never scaled.
        int32_t hw = 0, hh = 0;
        EXPECT_TRUE(PNG_GetSize(c.image->data(), c.image->size(), &hw, &hh));
        EXPECT_EQ(hw, c.image == &png ? 8 : 1);
        if (c.image == &png && c.width == 4) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
            for (int x = 0; x < 4; ++x) EXPECT_EQ(bytes[x * 4], 6 + x * 40) << x;
        }
        ReadPNG_Release();
    }
}

TEST(Png, DownsampleSteps16Dot16OverOddSizes) {
    // 5 x 3 -> 2 x 1: steps 2.5 and 3 pick source columns 0 and 2, row 0.
    uint32_t pixels[15];
    for (uint32_t i = 0; i < 15; ++i) pixels[i] = i * 4 * 0x01010101u;
    int32_t w = 5, h = 3;
    Image_Downsample2x(pixels, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(pixels[0], ((0 + 4 + 20 + 24) / 4) * 0x01010101u);
    EXPECT_EQ(pixels[1], ((8 + 12 + 28 + 32) / 4) * 0x01010101u);
}

} // namespace
