// The sprite record: its defaults, Clear, frames added from images, Merge of page frames and of
// bitmaps, copies (Assign) with their own pages, rebuilding from one bitmap, and the table.
#include <string>

#include "gfx/bitmap32.h"
#include "gfx/nine_slice.h"
#include "gfx/texture_value.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

using SpriteRecordTest = SpriteTest;

// width x height of the colour with a transparent border of `border` pixels.
std::vector<uint32_t> Framed(int width, int height, int border, uint32_t colour) {
    std::vector<uint32_t> texels(size_t(width) * height, 0);
    for (int y = border; y < height - border; ++y)
        for (int x = border; x < width - border; ++x) texels[size_t(y) * width + x] = colour;
    return texels;
}

std::vector<uint8_t> PageBytes(int32_t page) {
    GRTexture* t = TexturePage_GetTexture(page);
    if (!t) return {};
    uint8_t* read = GR_Texture_ReadRect(t, 0, 0, t->width, t->height);
    std::vector<uint8_t> bytes(read, read + size_t(t->width) * t->height * 4);
    MemMgr_Free(read);
    return bytes;
}

TEST_F(SpriteRecordTest, ANewSpriteIsAnEmptyOneByOneBitmapSprite) {
    const int32_t index = Sprite_AddNew(nullptr);
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->width, 1);
    EXPECT_EQ(s->height, 1);
    EXPECT_EQ(s->frameCount, 0);
    EXPECT_TRUE(s->frames.empty());
    EXPECT_EQ(s->playbackSpeed, 30.0f);
    EXPECT_EQ(s->playbackSpeedType, SPRITE_SPEED_PER_SECOND);
    EXPECT_TRUE(s->preload);
    EXPECT_TRUE(s->transparent);
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_PRECISE);
    EXPECT_EQ(s->type, SPRITE_TYPE_BITMAP);
    EXPECT_STREQ(s->name, ("__newsprite" + std::to_string(index)).c_str());
    // Indices stay: a deleted slot is empty and never given again.
    EXPECT_TRUE(Sprite_Delete(index));
    EXPECT_FALSE(Sprite_Exists(index));
    EXPECT_STREQ(Sprite_GetName(index), "<undefined>");
    EXPECT_EQ(Sprite_AddNew("spr_next"), index + 1);
    EXPECT_EQ(Sprite_FindByName("spr_next"), index + 1);
}

TEST_F(SpriteRecordTest, FramesAddedFromImagesTakeTheFirstSizeAndAreResizedToIt) {
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_built"));
    TBitmap* first = MakeImage(40, 20, Framed(40, 20, 4, 0xFF0000FFu));
    s->AddFrameFromImage(*first, false, false, true);
    EXPECT_EQ(s->width, 40);
    EXPECT_EQ(s->height, 20);
    ASSERT_EQ(s->frameCount, 1);
    ASSERT_EQ(s->frames.size(), 1u);
    const TPageEntry* record = s->frames[0];
    EXPECT_EQ(record->sourceWidth, 40);
    EXPECT_EQ(record->page, s->textureIds[0]);
    EXPECT_TRUE(TPageEntry_IsKnown(record)); // scripts may name it while it lives
    // Automatic box: widened by the frame's opaque pixels from the empty start (0, 0, 0, 0).
    EXPECT_EQ(s->bboxRight, 35);
    EXPECT_EQ(s->bboxBottom, 15);

    TBitmap* second = MakeImage(10, 10, Framed(10, 10, 0, 0xFF00FF00u));
    s->AddFrameFromImage(*second, false, false, true);
    ASSERT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->bitmaps[1]->GetWidth(), 40);
    EXPECT_EQ(s->bitmaps[1]->GetHeight(), 20);
    EXPECT_EQ(s->frames[1]->sourceWidth, 40);
    EXPECT_EQ(s->bboxRight, 39); // the resized second frame is opaque throughout
    EXPECT_EQ(s->bboxLeft, 0);
    delete first;
    delete second;
    // Clear frees the sprite's own records and pages.
    const int32_t page = s->textureIds[0];
    s->Clear();
    EXPECT_FALSE(TPageEntry_IsKnown(record));
    EXPECT_EQ(TexturePage_Find(page), nullptr);
    EXPECT_EQ(s->width, 1);
}

TEST_F(SpriteRecordTest, RebuiltFromABitmapTheSpriteKeepsItsNameAndIndexAndMeasuresItsBox) {
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_one"));
    const int32_t index = s->index;
    TBitmap* image = MakeImage(32, 32, Framed(32, 32, 6, 0xFFFFFFFFu));
    s->LoadFromBitmap(*image, SPRITE_COLLISION_BOX, true, false, true, 16, 16, true);
    delete image;
    EXPECT_STREQ(s->name, "spr_one");
    EXPECT_EQ(s->index, index);
    EXPECT_EQ(s->frameCount, 1);
    EXPECT_EQ(s->collisionKind, SPRITE_COLLISION_BOX);
    EXPECT_EQ(s->cullRadius, 23); // sqrt(512) rounded up
    EXPECT_EQ(s->bboxLeft, 6);
    EXPECT_EQ(s->bboxRight, 25);
    // Full-image mode ignores the transparent border.
    s->bboxMode = SPRITE_BBOX_FULL;
    s->ComputeBoundingBox();
    EXPECT_EQ(s->bboxLeft, 0);
    EXPECT_EQ(s->bboxRight, 31);
}

TEST_F(SpriteRecordTest, MergingBigPageFramesIntoASmallSpriteHalvesTheirOffsetsAndSizes) {
    // A 64 x 64 source whose frame is trimmed to 48 x 56 at (8, 4).
    TPageEntry big = {0, 0, 48, 56, 8, 4, 48, 56, 64, 64, static_cast<int16_t>(page_)};
    CSprite* source = Sprite_Get(Sprite_AddNew("spr_big"));
    source->width = source->height = 64;
    source->frameCount = 1;
    source->frames.push_back(&big);
    source->bboxRight = source->bboxBottom = 63;
    // A 32 x 32 destination drawing from page frames (no bitmaps).
    CSprite* into = FourFrames("spr_small");
    into->frameCount = 1;
    into->frames.resize(1);
    into->bboxRight = into->bboxBottom = 31;
    ASSERT_TRUE(into->Merge(*source));
    ASSERT_EQ(into->frameCount, 2);
    const TPageEntry* merged = into->frames[1];
    EXPECT_NE(merged, &big); // a record of its own
    EXPECT_EQ(merged->targetX, 4);
    EXPECT_EQ(merged->targetY, 2);
    EXPECT_EQ(merged->targetWidth, 24);
    EXPECT_EQ(merged->targetHeight, 28);
    EXPECT_EQ(merged->boundingWidth, 64);
    EXPECT_EQ(merged->page, page_); // the source did not make the page: shared
    EXPECT_EQ(into->bboxRight, 31.5f);
    // The records of both remain usable after the destination goes.
    Sprite_Delete(into->index);
    EXPECT_EQ(big.targetWidth, 48);
    source->frames.clear();
}

TEST_F(SpriteRecordTest, MergingBitmapsResizesTheSourceFramesAndADataFileSpriteRefuses) {
    CSprite* into = Sprite_Get(Sprite_AddNew("spr_into"));
    TBitmap* a = MakeImage(16, 16, Framed(16, 16, 0, 0xFF0000FFu));
    into->AddFrameFromImage(*a, false, false, true);
    CSprite* from = Sprite_Get(Sprite_AddNew("spr_from"));
    TBitmap* b = MakeImage(8, 4, Framed(8, 4, 0, 0xFFFF0000u));
    from->AddFrameFromImage(*b, false, false, true);
    from->AddFrameFromImage(*b, false, false, true);
    ASSERT_TRUE(into->Merge(*from));
    EXPECT_EQ(into->frameCount, 3);
    ASSERT_EQ(into->bitmaps.size(), 3u);
    EXPECT_EQ(into->bitmaps[2]->GetWidth(), 16);
    EXPECT_EQ(into->frames.size(), 3u);
    EXPECT_EQ(into->textureIds.size(), 3u);
    delete a;
    delete b;

    into->fromDataFile = 1;
    std::string message;
    try {
        into->Merge(*from);
    } catch (const BRTXLException& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "sprite_merge() requires the destination sprite to have been either duplicated or "
                       "loaded dynamically");
    EXPECT_EQ(into->frameCount, 3);
}

TEST_F(SpriteRecordTest, ACopyOfASpriteWithItsOwnPagesGetsPagesOfItsOwn) {
    CSprite* source = Sprite_Get(Sprite_AddNew("spr_source"));
    TBitmap* image = MakeImage(8, 8, Framed(8, 8, 2, 0xFF123456u));
    source->AddFrameFromImage(*image, false, false, true);
    delete image;
    auto* nine = new CNineSliceData;
    nine->left = 3;
    nine->enabled = true;
    nine->changed = false;
    source->SetNineSlice(nine);
    // Without bitmaps: the pages are read back and copied.
    for (CBitmap32* b : source->bitmaps) delete b;
    source->bitmaps.clear();
    CSprite* copy = Sprite_Get(Sprite_AddNew("spr_copy"));
    copy->Assign(*source);
    ASSERT_EQ(copy->frameCount, 1);
    ASSERT_EQ(copy->textureIds.size(), 1u);
    EXPECT_NE(copy->textureIds[0], source->textureIds[0]);
    EXPECT_EQ(copy->frames[0]->page, copy->textureIds[0]);
    EXPECT_NE(copy->frames[0], source->frames[0]);
    EXPECT_EQ(PageBytes(copy->textureIds[0]), PageBytes(source->textureIds[0]));
    ASSERT_NE(copy->nineSlice, nullptr);
    EXPECT_EQ(copy->nineSlice->left, 3);
    EXPECT_TRUE(copy->nineSlice->changed);
    EXPECT_EQ(copy->name, nullptr); // the table names a sprite after assigning it
    // A copy of a copy with bitmaps makes pages and records from them.
    ASSERT_TRUE(copy->GenerateBitmaps());
    EXPECT_EQ(copy->bitmaps[0]->GetWidth(), 8);
    CSprite* third = Sprite_Get(Sprite_AddNew("spr_third"));
    third->Assign(*copy);
    ASSERT_EQ(third->bitmaps.size(), 1u);
    EXPECT_EQ(third->frames[0]->page, third->textureIds[0]);
    EXPECT_EQ(PageBytes(third->textureIds[0]), PageBytes(source->textureIds[0]));
}

TEST_F(SpriteRecordTest, BitmapsReadBackPlaceATrimmedFrameInItsUntrimmedSize) {
    // Frame 1 of the page, drawn as a 32 x 32 frame from a 16 x 8 stored rectangle at (4, 12).
    std::vector<uint32_t> texels(128 * 32);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | uint32_t(i);
    const int32_t page =
        TexturePage_CreateFromPixels(128, 32, texels.data(), uint32_t(texels.size() * 4), TEXFMT_RGBA8, 0);
    TPageEntry trimmed = {32, 0, 16, 8, 4, 12, 16, 8, 32, 32, static_cast<int16_t>(page)};
    CSprite* s = Sprite_Get(Sprite_AddNew("spr_trimmed"));
    s->width = s->height = 32;
    s->frameCount = 1;
    s->frames.push_back(&trimmed);
    ASSERT_TRUE(s->GenerateBitmaps());
    const CBitmap32* b = s->bitmaps[0];
    ASSERT_EQ(b->GetWidth(), 32);
    ASSERT_EQ(b->GetHeight(), 32);
    EXPECT_EQ(b->Pixels()[0], 0u);                                   // outside the stored part
    EXPECT_EQ(b->Pixels()[12 * 32 + 4], texels[0 * 128 + 32]);       // its top-left texel
    EXPECT_EQ(b->Pixels()[19 * 32 + 19], texels[7 * 128 + 32 + 15]); // its bottom-right texel
    for (CBitmap32* bitmap : s->bitmaps) delete bitmap;
    s->bitmaps.clear();
    s->frames.clear();
    TexturePage_Unload(page);
}

} // namespace
} // namespace draw_test
