// GIF decoding: colours and the transparent index, which colour map applies, images smaller than
// the screen, indices beyond the map, the fill of transparent texels and damaged files.
#include <gtest/gtest.h>

#include "gfx/image/gif.h"
#include "image_fixtures.h"

using fixtures::Bytes;
using fixtures::GifSpec;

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

GifSpec Spec(int width, int height, Bytes indices) {
    GifSpec spec;
    spec.screenWidth = spec.width = width;
    spec.screenHeight = spec.height = height;
    spec.globalMap = kMap;
    spec.indices = std::move(indices);
    return spec;
}

TEST(Gif, ColoursAndTheTransparentIndex) {
    GifSpec spec = Spec(4, 1, {0, 1, 2, 3});
    spec.transparent = 2;
    const Bytes expected = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 255, 255, 255, 255};
    int32_t w = 0, h = 0;
    EXPECT_EQ(Decode(fixtures::EncodeGif(spec), false, &w, &h), expected);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 1);
    // A control extension without the transparency bit is passed over for the next one.
    spec.opaqueControlFirst = true;
    EXPECT_EQ(Decode(fixtures::EncodeGif(spec), false), expected);
    // Without one every texel is opaque.
    spec.opaqueControlFirst = false;
    spec.transparent = -1;
    EXPECT_EQ(Decode(fixtures::EncodeGif(spec), false)[11], 255);
    const Bytes gif = fixtures::EncodeGif(spec);
    EXPECT_TRUE(GIF_GetSize(gif.data(), gif.size(), &w, &h));
    EXPECT_EQ(w, 4);
}

TEST(Gif, LocalMapComesBeforeTheGlobalOne) {
    GifSpec spec = Spec(2, 1, {0, 1});
    spec.localMap = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Decode(fixtures::EncodeGif(spec), false), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Gif, MissingColoursAreTransparentBlack) {
    // No colour map at all: the screen's size, all transparent black.
    int32_t w = 0, h = 0;
    EXPECT_EQ(
        Decode(fixtures::CutGlobalMap(fixtures::EncodeGif(Spec(3, 2, {0, 1, 2, 3, 0, 1})), 0), false, &w, &h),
        Bytes(3 * 2 * 4, 0));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Indices beyond a two-colour map.
    GifSpec wide = Spec(4, 1, {0, 1, 2, 200});
    wide.globalMap.resize(256 * 3, 9);
    EXPECT_EQ(Decode(fixtures::CutGlobalMap(fixtures::EncodeGif(wide), 2), false),
              (Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Gif, ImageRectangleInsideAndOverTheScreen) {
    GifSpec inside = Spec(2, 1, {1, 2});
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
    GifSpec over = inside;
    over.width = 3;
    over.height = 2;
    over.indices = {1, 2, 3, 3, 3, 3};
    EXPECT_EQ(Decode(fixtures::EncodeGif(over), false), expected);
}

TEST(Gif, FillTakesTheMeanOfOpaqueNeighbours) {
    // Row 0: red, transparent, blue; row 1: transparent, transparent, transparent.
    GifSpec spec = Spec(3, 2, {0, 3, 2, 3, 3, 3});
    spec.transparent = 3;
    const Bytes filled = Decode(fixtures::EncodeGif(spec), true);
    auto texel = [&](int x, int y) {
        return Bytes(filled.begin() + (y * 3 + x) * 4, filled.begin() + (y * 3 + x) * 4 + 4);
    };
    EXPECT_EQ(texel(1, 0), (Bytes{127, 0, 127, 0})); // red and blue
    EXPECT_EQ(texel(0, 1), (Bytes{255, 0, 0, 0}));   // red only: (1, 0) was filled before, still transparent
    EXPECT_EQ(texel(1, 1), (Bytes{127, 0, 127, 0}));
    EXPECT_EQ(texel(2, 1), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(texel(0, 0), (Bytes{255, 0, 0, 255})); // opaque texels keep their colour
    // Without the flag transparent texels keep the map's colour.
    EXPECT_EQ(Decode(fixtures::EncodeGif(spec), false)[4], 255);
}

TEST(Gif, DamagedFilesFailWithTheirMessage) {
    const Bytes good = fixtures::EncodeGif(Spec(4, 4, Bytes(16, 1)));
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
