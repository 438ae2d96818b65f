// TBitmap, BitmapLoader and CBitmap32: row sizes, blocks, frames; bitmaps from images with the
// background removed, bled and smoothed; bounds, alpha masks, resizing and pages made of bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/bitmap32.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"

namespace {

// A 32-bit image of 0xAARRGGBB words, rows from the top.
std::unique_ptr<TBitmap> Image32(int32_t width, int32_t height, const std::vector<uint32_t>& words) {
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_CreateFromPixels(words.data(), width, height));
    return std::unique_ptr<TBitmap>(static_cast<TBitmap*>(loader->GetFrame(0)));
}

uint32_t At(const CBitmap32& b, int x, int y) {
    return b.Pixels()[y * b.GetWidth() + x];
}

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

TEST(TBitmap, RowSizesBlocksAndChanges) {
    const struct {
        int32_t format, rowSize;
    } cases[] = {{BITMAP_1BIT, 1},   {BITMAP_4BIT, 5},   {BITMAP_8BIT, 10}, {BITMAP_16BIT, 20},
                 {BITMAP_24BIT, 30}, {BITMAP_32BIT, 40}, {99, 40}};
    for (const auto& c : cases) EXPECT_EQ(Bitmap_RowSize(c.format, 10), c.rowSize) << c.format;

    std::unique_ptr<TBitmap> b(TBitmap_Create());
    EXPECT_EQ(b->ChangeCount(), -1);
    b->SetWidth(4);
    EXPECT_EQ(b->ChangeCount(), 0);
    b->SetHeight(3);
    uint8_t* row = nullptr;
    int32_t rowSize = 0;
    uint8_t* first = b->Lock(2, &row, &rowSize);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b->BlockSize(), 4u * 4 * 3 + 52);
    EXPECT_EQ(first, b->Block() + 52);
    EXPECT_EQ(row, first + 32);
    EXPECT_EQ(rowSize, 16);

    std::unique_ptr<BitmapLoader> loader(
        BitmapLoader_CreateFromPixels(std::vector<uint32_t>(6, kRed).data(), 3, 2));
    EXPECT_EQ(loader->GetFrameCount(), 1);
    EXPECT_EQ(loader->GetFrame(1), nullptr);
    std::unique_ptr<IBitmap> frame(loader->GetFrame(0));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetWidth(), 3);
    EXPECT_EQ(frame->GetFormat(), BITMAP_32BIT);
    std::unique_ptr<TBitmap> copy(TBitmap_Create());
    copy->CopyFrom(*frame);
    EXPECT_EQ(copy->GetHeight(), 2);
    uint32_t word;
    memcpy(&word, copy->Pixels() + 4 * 5, 4);
    EXPECT_EQ(word, kRed);
}

TEST(CBitmap32, SizedBitmapsAreAtLeastOnePixel) {
    CBitmap32 empty(0, 0, 0x0000FF);
    ASSERT_TRUE(empty.IsValid());
    EXPECT_EQ(empty.GetWidth(), 1);
    EXPECT_EQ(empty.GetHeight(), 1);
    EXPECT_EQ(At(empty, 0, 0), kRed) << "the engine colour's red byte lands above green and blue";
    EXPECT_EQ(empty.GetPixelBuffer().byteSize, 4);
}

TEST(CBitmap32, TheBackgroundKeyIsTheBottomLeftColourAndTransparentPixelsBleed) {
    // Row 1: blue, red, red; row 2 (bottom): red, green, red. Red is the key.
    auto image = Image32(3, 2, {kBlue, kRed, kRed, kRed, kGreen, kRed});
    CBitmap32 b(*image, true, false, false);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(At(b, 0, 0), kBlue);
    EXPECT_EQ(At(b, 1, 0), kBlue & 0xFFFFFF) << "its left neighbour's colour, transparent";
    EXPECT_EQ(At(b, 2, 0), kRed & 0xFFFFFF) << "no opaque neighbour: its own colour";
    EXPECT_EQ(At(b, 0, 1), kGreen & 0xFFFFFF) << "right, as left and above are transparent or missing";
    EXPECT_EQ(At(b, 1, 1), kGreen);
    EXPECT_EQ(At(b, 2, 1), kGreen & 0xFFFFFF);

    // Without removal every pixel is opaque; a 32-bit image's alpha is dropped unless kept.
    auto translucent = Image32(1, 1, {0x40123456u});
    EXPECT_EQ(At(CBitmap32(*translucent, false, false, false), 0, 0), 0xFF123456u);
    EXPECT_EQ(At(CBitmap32(*translucent, false, false, true), 0, 0), 0x40123456u);
}

TEST(CBitmap32, SmoothingTakes32PerTransparentNeighbour) {
    // The key (red) at the bottom-left and top-right corners of a 3 x 3 blue square.
    auto image = Image32(3, 3, {kBlue, kBlue, kRed, kBlue, kBlue, kBlue, kRed, kBlue, kBlue});
    CBitmap32 b(*image, true, true, false);
    EXPECT_EQ(At(b, 1, 1) >> 24, 255u - 64) << "two transparent pixels around the centre";
    EXPECT_EQ(At(b, 0, 0) >> 24, 255u) << "none around the top-left corner";
    EXPECT_EQ(At(b, 1, 0) >> 24, 255u - 32);
    EXPECT_EQ(At(b, 2, 0) >> 24, 0u);
    // Smoothing needs background removal.
    EXPECT_EQ(At(CBitmap32(*image, false, true, false), 1, 1) >> 24, 255u);
}

TEST(CBitmap32, OpaqueBoundsAlphaMasksAndParts) {
    CBitmap32 b(4, 3, 0);
    for (int i = 0; i < 12; ++i) b.Pixels()[i] &= 0x00FFFFFF;
    CBitmap32::Bounds bounds{1, 1, 1, 1};
    EXPECT_FALSE(b.GetOpaqueBounds(&bounds));
    EXPECT_EQ(bounds.left + bounds.top + bounds.right + bounds.bottom, 0.0f);
    b.Pixels()[1 * 4 + 2] |= 0x01000000;
    b.Pixels()[2 * 4 + 1] |= 0x01000000;
    ASSERT_TRUE(b.GetOpaqueBounds(&bounds));
    EXPECT_EQ(bounds.left, 1);
    EXPECT_EQ(bounds.top, 1);
    EXPECT_EQ(bounds.right, 2);
    EXPECT_EQ(bounds.bottom, 2);

    CBitmap32 opaque(3, 3, 0xFFFFFF);
    CBitmap32 mask(2, 2, 0x306090); // mean (0x90 + 0x60 + 0x30) / 3 = 0x60
    opaque.SetAlphaFromBitmap(mask);
    EXPECT_EQ(At(opaque, 1, 1) >> 24, 0x60u);
    EXPECT_EQ(At(opaque, 2, 2) >> 24, 0xFFu) << "outside the mask";

    CBitmap32 part(opaque, 1, 1, 2, 2);
    ASSERT_TRUE(part.IsValid());
    EXPECT_EQ(At(part, 0, 0) >> 24, 0x60u);
    EXPECT_FALSE(CBitmap32(opaque, 2, 2, 2, 2).IsValid()) << "not inside";
    EXPECT_FALSE(CBitmap32(part, -1, 0, 1, 1).IsValid());
}

TEST(CBitmap32, ResizingIsNearestNeighbour) {
    auto image = Image32(2, 2, {kRed, kGreen, kBlue, 0xFF000000u});
    CBitmap32 b(*image, false, false, true);
    b.Resize(4, 4);
    ASSERT_EQ(b.GetWidth(), 4);
    const uint32_t expected[4][4] = {{kRed, kRed, kGreen, kGreen},
                                     {kRed, kRed, kGreen, kGreen},
                                     {kBlue, kBlue, 0xFF000000u, 0xFF000000u},
                                     {kBlue, kBlue, 0xFF000000u, 0xFF000000u}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(b, x, y), expected[y][x]) << x << ", " << y;
    b.Resize(1, 1);
    EXPECT_EQ(At(b, 0, 0), kRed);
}

TEST(CBitmap32, ImagesOfOtherFormatsAreConvertedAndBitmapsBecomeImagesAndPages) {
    // A 24-bit image and a 16-bit (5-6-5) one of the same colours.
    std::unique_ptr<TBitmap> rgb(TBitmap_Create());
    rgb->SetFormat(BITMAP_24BIT);
    rgb->SetWidth(2);
    rgb->SetHeight(1);
    uint8_t* p = rgb->Lock(0, nullptr, nullptr);
    const uint8_t bgr[6] = {0xFF, 0, 0, 0, 0, 0xFF}; // blue, red
    memcpy(p, bgr, 6);
    CBitmap32 fromRgb(*rgb, false, false, true);
    EXPECT_EQ(At(fromRgb, 0, 0), kBlue);
    EXPECT_EQ(At(fromRgb, 1, 0), kRed);

    std::unique_ptr<TBitmap> rgb565(TBitmap_Create());
    rgb565->SetFormat(BITMAP_16BIT);
    rgb565->SetWidth(2);
    rgb565->SetHeight(1);
    const uint16_t words[2] = {0x001F, 0xF800};
    memcpy(rgb565->Lock(0, nullptr, nullptr), words, 4);
    CBitmap32 from565(*rgb565, false, false, false);
    EXPECT_EQ(At(from565, 0, 0), kBlue);
    EXPECT_EQ(At(from565, 1, 0), kRed);

    std::unique_ptr<TBitmap> back(fromRgb.ToTBitmap());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetFormat(), BITMAP_32BIT);
    EXPECT_EQ(memcmp(back->Pixels(), fromRgb.Pixels(), 8), 0);

    const int32_t page = TexturePage_CreateFromBitmap32(fromRgb);
    ASSERT_NE(TexturePage_Find(page), nullptr);
    const GRTexture* texture = TexturePage_Find(page)->texture;
    EXPECT_EQ(texture->width, 2);
    EXPECT_EQ(memcmp(texture->pixels, fromRgb.Pixels(), 8), 0);
    TexturePage_ResetAll();
}

} // namespace
