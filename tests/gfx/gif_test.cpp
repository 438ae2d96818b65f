// GIF decoding: colours and the transparent index, which colour map applies, images smaller than
// the screen, indices beyond the map, the fill of transparent texels and damaged files.
#include <gtest/gtest.h>

#include "gfx/image/gif.h"
#include "image_fixtures.h"

using fixtures::Bytes;
using fixtures::GifLayout;

namespace {

Bytes Decode(const Bytes& gif, bool fill, int32_t* width = nullptr, int32_t* height = nullptr) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = ReadGIF(gif.data(), gif.size(), &w, &h, fill);
    if (width) *width = w;
    if (height) *height = h;
    if (!pixels) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    Bytes out(bytes, bytes + size_t(w) * h * 4);
    TextureBuffer_Free(pixels);
    return out;
}

// Four colours: red, green, blue, white.
const Bytes kMap = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};

GifLayout Layout(int width, int height, Bytes indices) {
    GifLayout layout;
    layout.screenWidth = layout.width = width;
    layout.screenHeight = layout.height = height;
    layout.globalMap = kMap;
    layout.indices = std::move(indices);
    return layout;
}

TEST(Gif, ColoursAndTheTransparentIndex) {
    GifLayout layout = Layout(4, 1, {0, 1, 2, 3});
    layout.transparent = 2;
    const Bytes expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 255};
    int32_t w = 0, h = 0;
    EXPECT_EQ(Decode(fixtures::EncodeGif(layout), false, &w, &h), expected);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    // A control extension without the transparency bit is passed over for the next one.
    layout.opaqueControlFirst = true;
    EXPECT_EQ(Decode(fixtures::EncodeGif(layout), false), expected);
    // Without one every texel is opaque.
    layout.opaqueControlFirst = false;
    layout.transparent = -1;
    EXPECT_EQ(Decode(fixtures::EncodeGif(layout), false)[11], 255);
    const Bytes gif = fixtures::EncodeGif(layout);
    EXPECT_TRUE(GIF_GetSize(gif.data(), gif.size(), &w, &h));
    EXPECT_EQ(w, 4);
}

TEST(Gif, LocalMapComesBeforeTheGlobalOne) {
    GifLayout layout = Layout(2, 1, {0, 1});
    layout.localMap = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Decode(fixtures::EncodeGif(layout), false), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Gif, MissingColoursAreTransparentBlack) {
    // No colour map at all: the screen's size, all transparent black.
    int32_t w = 0, h = 0;
    EXPECT_EQ(Decode(fixtures::CutGlobalMap(fixtures::EncodeGif(Layout(3, 2, {0, 1, 2, 3, 0, 1})), 0), false,
                     &w, &h),
              Bytes(3 * 2 * 4, 0));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Indices beyond a two-colour map.
    GifLayout wide = Layout(4, 1, {0, 1, 2, 200});
    wide.globalMap.resize(256 * 3, 9);
    EXPECT_EQ(Decode(fixtures::CutGlobalMap(fixtures::EncodeGif(wide), 2), false),
              (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Gif, ImageRectangleInsideAndOverTheScreen) {
    GifLayout inside = Layout(2, 1, {1, 2});
    inside.screenWidth = 3;
    inside.screenHeight = 2;
    inside.left = 1;
    inside.top = 1;
    Bytes expected(3 * 2 * 4, 0);
    const Bytes green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    std::copy(green.begin(), green.end(), expected.begin() + 16);
    std::copy(blue.begin(), blue.end(), expected.begin() + 20);
    EXPECT_EQ(Decode(fixtures::EncodeGif(inside), false), expected);

    // Reaching past the screen's right and bottom edges: clipped.
    GifLayout over = inside;
    over.width = 3;
    over.height = 2;
    over.indices = {1, 2, 3, 3, 3, 3};
    EXPECT_EQ(Decode(fixtures::EncodeGif(over), false), expected);
}

TEST(Gif, FillTakesTheMeanOfOpaqueNeighbours) {
    // Row 0: red, transparent, blue; row 1: transparent, transparent, transparent.
    GifLayout layout = Layout(3, 2, {0, 3, 2, 3, 3, 3});
    layout.transparent = 3;
    const Bytes filled = Decode(fixtures::EncodeGif(layout), true);
    auto texel = [&](int x, int y) {
        return Bytes(filled.begin() + (y * 3 + x) * 4, filled.begin() + (y * 3 + x) * 4 + 4);
    };
    EXPECT_EQ(texel(1, 0), (Bytes{127, 0, 127, 0})); // red and blue
    EXPECT_EQ(texel(0, 1), (Bytes{255, 0, 0, 0}));   // red only: (1, 0) was filled before, still transparent
    EXPECT_EQ(texel(1, 1), (Bytes{127, 0, 127, 0}));
    EXPECT_EQ(texel(2, 1), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(texel(0, 0), (Bytes{255, 0, 0, 255})); // opaque texels keep their colour
    // Without the flag transparent texels keep the map's colour.
    EXPECT_EQ(Decode(fixtures::EncodeGif(layout), false)[4], 255);
}

TEST(Gif, DamagedFilesFailWithTheirMessage) {
    const Bytes good = fixtures::EncodeGif(Layout(4, 4, Bytes(16, 1)));
    Bytes huge = good;
    huge[6] = 0x01;
    huge[7] = 0x41; // screen width 16641
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"not a gif", {'G', 'I', 'F', '8', 'x', 'x', 1, 2, 3}},
        {"cut in the screen descriptor", Bytes(good.begin(), good.begin() + 9)},
        {"cut in the image", Bytes(good.begin(), good.end() - 6)},
        {"screen above 16384", huge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::ConsoleCapture console;
        int32_t w = 0, h = 0;
        EXPECT_EQ(ReadGIF(c.bytes.data(), c.bytes.size(), &w, &h, true), nullptr);
        EXPECT_EQ(w, -1);
        EXPECT_TRUE(console.Has("ReadGIF :: a GIF error occured\n")) << console.Text();
    }
}

} // namespace
