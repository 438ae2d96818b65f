// Sprite collision masks: lookups by frame, the bit layout, masks built by kind and combined,
// run-length streams, the scaled mask box, WrapFrame, boxes turned inside out, and the point test
// with nine-slice regions.
#include <cmath>

#include "gfx/bitmap32.h"
#include "gfx/nine_slice.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

class SpriteMaskTest : public SpriteTest {
protected:
    // A run-time sprite of the size with the box (0, 0)-(width - 1, height - 1).
    CSprite* Boxed(int32_t width, int32_t height) {
        CSprite* s = Sprite_Get(Sprite_AddNew(nullptr));
        s->width = width, s->height = height;
        s->bboxRight = float(width - 1), s->bboxBottom = float(height - 1);
        return s;
    }
    static bool Bit(const CSprite& s, const uint8_t* bits, int x, int y) {
        return s.PointInMask(float(x), float(y), bits, 1.0f, 1.0f, false);
    }
};

TEST_F(SpriteMaskTest, FramesFindTheirMasksWrappedAndRowsHoldTheBoxWidthInBytes) {
    CSprite* s = Boxed(10, 3);
    EXPECT_EQ(s->MaskRowBytes(), 2); // 0..9 wide
    EXPECT_EQ(s->GetMask(0), nullptr);
    EXPECT_TRUE(Bit(*s, nullptr, 5, 1)); // no mask: solid
    s->frameCount = 3;
    s->collisionKind = SPRITE_COLLISION_PRECISE;
    const uint8_t streams[3][1] = {{0x05}, {0x05}, {0x05}};
    const uint8_t* list[3] = {streams[0], streams[1], streams[2]};
    const int32_t lengths[3] = {1, 1, 1};
    s->DecodeMasks(list, lengths, 3);
    ASSERT_EQ(s->maskCount, 3);
    EXPECT_EQ(s->GetMask(-1), s->masks[2].bits);
    EXPECT_EQ(s->GetMask(4), s->masks[1].bits);
    s->masksPerFrame = 0;
    EXPECT_EQ(s->GetMask(2), s->masks[0].bits);
}

TEST_F(SpriteMaskTest, MasksAreBuiltByKindAndCombinedWithFrameZero) {
    // Frame 0: alpha 1 at (1, 0); frame 1: alpha 200 at (3, 1); elsewhere transparent.
    CSprite* s = Boxed(4, 2);
    CBitmap32 frame0(4, 2, 0), frame1(4, 2, 0);
    std::fill(frame0.Pixels(), frame0.Pixels() + 8, 0u);
    std::fill(frame1.Pixels(), frame1.Pixels() + 8, 0u);
    frame0.Pixels()[1] = 0x01000000u;
    frame1.Pixels()[4 + 3] = 0xC8000000u;
    SpriteMask mask{2, new uint8_t[2]};
    s->BuildFrameMask(nullptr, &mask, &frame0, 0, 0u << 24);
    EXPECT_TRUE(Bit(*s, mask.bits, 1, 0)); // alpha 1 > tolerance 0
    s->BuildFrameMask(nullptr, &mask, &frame1, 0, 255u << 24);
    EXPECT_FALSE(Bit(*s, mask.bits, 3, 1)); // nothing exceeds 255
    // Combined: frame 1's mask also holds frame 0's pixel.
    SpriteMask first{2, new uint8_t[2]}, second{2, new uint8_t[2]};
    s->BuildFrameMask(nullptr, &first, &frame0, 0, 0);
    s->BuildFrameMask(&first, &second, &frame1, 0, 0);
    EXPECT_TRUE(Bit(*s, second.bits, 1, 0));
    EXPECT_TRUE(Bit(*s, second.bits, 3, 1));
    EXPECT_FALSE(Bit(*s, first.bits, 3, 1));
    // An ellipse over a 1 x 1 box has radii 0.5 and sets its pixel.
    s->bboxLeft = s->bboxRight = 2, s->bboxTop = s->bboxBottom = 1;
    SpriteMask dot{1, new uint8_t[1]};
    s->BuildFrameMask(nullptr, &dot, nullptr, 2, 0);
    EXPECT_EQ(dot.bits[0], 0x80);
    for (SpriteMask* m : {&mask, &first, &second, &dot}) delete[] m->bits;
}

TEST_F(SpriteMaskTest, RunLengthStreamsFillTheMasksAndStopAtTheirLengths) {
    CSprite* s = Boxed(16, 16); // 2 bytes a row, 32 bytes
    s->collisionKind = SPRITE_COLLISION_PRECISE;
    struct Case {
        std::vector<uint8_t> stream;
        int32_t length;
        std::vector<uint8_t> first; // the mask's leading bytes
    };
    const Case cases[] = {
        {{0x85}, 1, {0xFC, 0x00}},             // six 1-bits
        {{0x7F, 0x7F, 0x80}, 3, {0x00, 0x00}}, // 256 zeros: the whole mask
        {{0x03, 0x83}, 2, {0x0F, 0x00}},       // 4 zeros, 4 ones, then the stream ends
        {{0x03, 0x83}, 1, {0x00, 0x00}},       // the length cuts the stream after its first run
    };
    for (const Case& c : cases) {
        const uint8_t* list[1] = {c.stream.data()};
        s->DecodeMasks(list, &c.length, 1);
        ASSERT_EQ(s->maskCount, 1);
        EXPECT_EQ(s->masks[0].bits[0], c.first[0]);
        EXPECT_EQ(s->masks[0].bits[1], c.first[1]);
        EXPECT_EQ(s->masks[0].bits[31], 0);
    }
    s->collisionKind = SPRITE_COLLISION_BOX; // only precise sprites keep decoded masks
    const uint8_t* list[1] = {cases[0].stream.data()};
    s->DecodeMasks(list, &cases[0].length, 1);
    EXPECT_EQ(s->maskCount, 0);
}

TEST_F(SpriteMaskTest, FramesWrapAndTheScaledBoxFollowsScaleOriginAndTheOption) {
    EXPECT_FLOAT_EQ(WrapFrame(-0.5f, 4), 3.5f);
    EXPECT_FLOAT_EQ(WrapFrame(4.0f, 4), 0.0f);
    EXPECT_FLOAT_EQ(WrapFrame(7.0f, 0), 7.0f);
    CSprite* s = Boxed(32, 32);
    s->xOrigin = s->yOrigin = 16;
    SpriteBox b = s->GetScaledBoundingBox(-2.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(b.left, -32.0f);
    EXPECT_FLOAT_EQ(b.right, 32.0f);
    EXPECT_FLOAT_EQ(b.top, -16.0f);
    b = s->GetScaledBoundingBox(-2.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(b.right, 31.0f);
    EXPECT_FLOAT_EQ(b.bottom, 15.0f);
}

TEST_F(SpriteMaskTest, BoxesTurnedInsideOutHaveEmptyMasks) {
    CSprite* s = Boxed(8, 8);
    s->bboxMode = SPRITE_BBOX_MANUAL;
    s->frameCount = 1;
    s->bitmaps.push_back(new CBitmap32(8, 8, 0xFFFFFF));
    s->SetBoundingBox(6, 6, 2, 2); // right below left
    EXPECT_EQ(s->MaskRowBytes(), 0);
    ASSERT_EQ(s->maskCount, 1);
    EXPECT_EQ(s->masks[0].size, 0);
    EXPECT_FALSE(s->PointInMask(0, 4.0f, 4.0f, 1.0f, 1.0f, false));
    s->SetBoundingBox(0, 0, 3e9f, 3e9f); // far too large for a mask: none is made
    EXPECT_EQ(s->masks[0].size, 0);
    s->SetBoundingBox(1, 1, 5, 5);
    EXPECT_EQ(s->masks[0].size, 5);
    EXPECT_TRUE(s->PointInMask(0, 3.0f, 3.0f, 1.0f, 1.0f, false));
    EXPECT_FALSE(s->PointInMask(0, 6.0f, 3.0f, 1.0f, 1.0f, false));
}

TEST_F(SpriteMaskTest, NineSlicePointsMapBackToFramePixels) {
    // A 32-pixel square sprite, solid everywhere, with borders of 8.
    CSprite* s = Boxed(32, 32);
    auto* slices = new CNineSliceData;
    slices->left = slices->top = slices->right = slices->bottom = 8;
    slices->enabled = true;
    s->SetNineSlice(slices);
    std::vector<uint8_t> solid(32 * 4, 0xFF);
    // At x scale 2 the left border keeps its pixels: x = 2 maps to 4.
    s->bboxLeft = 4, s->bboxRight = 4; // only frame column 4 is inside the box
    EXPECT_TRUE(s->PointInMask(2.0f, 10.0f, solid.data(), 2.0f, 1.0f, false));
    // The stretched middle: x = 15 maps to 8 + (15 - 4) / 24 x 16, about 15.33.
    s->bboxLeft = 15, s->bboxRight = 15;
    EXPECT_TRUE(s->PointInMask(15.0f, 16.0f, solid.data(), 2.0f, 1.0f, false));
    s->bboxLeft = 0, s->bboxRight = 31;
    // A hidden centre is never solid; a blank repeat past its first copy neither.
    slices->tileModes[NINESLICE_CENTRE] = 4;
    EXPECT_FALSE(s->PointInMask(16.0f, 16.0f, solid.data(), 2.0f, 1.0f, false));
    slices->tileModes[NINESLICE_CENTRE] = 3;
    EXPECT_FALSE(s->PointInMask(15.0f, 16.0f, solid.data(), 2.0f, 1.0f, false)); // u = 22: copy 1
    EXPECT_TRUE(s->PointInMask(6.0f, 16.0f, solid.data(), 2.0f, 1.0f, false));   // u = 4: copy 0
    // Borders covering the frame leave a middle of no width: repeat modes divide by nothing.
    slices->left = slices->right = 16;
    slices->tileModes[NINESLICE_CENTRE] = 1;
    EXPECT_TRUE(s->PointInMask(8.5f, 16.0f, solid.data(), 2.0f, 1.0f, false));
}

} // namespace
} // namespace draw_test
