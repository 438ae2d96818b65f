// Sprite drawing as the batch receives it (null device): which frame each operation picks, the
// rules that stop a draw, culling, the alpha of the simple draw, and the console lines of frames
// that cannot be drawn.
#include <cmath>
#include <limits>
#include <string>

#include "gfx/matrix_set.h"
#include "gfx/nine_slice.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"

namespace draw_test {
namespace {

using SpriteDrawTest = SpriteTest;

SpriteInstanceView At(float imageIndex, float x, float y) {
    return {imageIndex, x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f};
}

TEST_F(SpriteDrawTest, FramesAreChosenByFloorModOrTruncatedModAndNonFiniteIndicesAreZero) {
    const CSprite* s = FourFrames();
    const struct {
        float subimage;
        int draw, simpleInstance;
    } cases[] = {
        {-0.5f, 3, 0}, {0.0f, 0, 0}, {1.9f, 1, 1},     {-1.0f, 3, 3}, {5.5f, 1, 1},
        {-4.5f, 3, 0}, {NAN, 0, 0},  {INFINITY, 0, 0}, {1e30f, 0, 0}, {-INFINITY, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subimage);
        EXPECT_EQ(FrameOf(Capture([&] { s->Draw(c.subimage, 32, 32, 1, 1, 0, 0xFFFFFF, 1); })), c.draw);
        EXPECT_EQ(FrameOf(Capture([&] { s->DrawSimpleInstance(At(c.subimage, 32, 32)); })), c.simpleInstance);
        EXPECT_EQ(FrameOf(Capture([&] { s->DrawInstance(At(c.subimage, 32, 32)); })), c.draw);
    }
}

TEST_F(SpriteDrawTest, ASpriteWithASequenceDrawsNothingForANegativeSubimage) {
    CSprite* s = FourFrames();
    // A stand-in: only the sequence's presence is read here.
    int standIn = 0;
    s->sequence = reinterpret_cast<CSequence*>(&standIn);
    const std::function<void(float)> operations[] = {
        [&](float f) { s->Draw(f, 32, 32, 1, 1, 0, 0xFFFFFF, 1); },
        [&](float f) { s->DrawSimple(f, 32, 32); },
        [&](float f) { s->DrawGeneral(f, 0, 0, 8, 8, 32, 32, 1, 1, 0, 0, 0, 0, 0, 1); },
        [&](float f) { s->DrawPart(f, 0, 0, 8, 8, 32, 32, 1, 1, 0xFFFFFF, 1); },
        [&](float f) { s->DrawPos(f, 0, 0, 8, 0, 8, 8, 0, 8, 1); },
        [&](float f) { s->DrawStretched(f, 0, 0, 16, 16, 0xFFFFFF, 1); },
        [&](float f) { s->DrawTiled(f, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); },
    };
    for (size_t i = 0; i < std::size(operations); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Capture([&] { operations[i](-1.0f); }).empty());
        EXPECT_FALSE(Capture([&] { operations[i](1.0f); }).empty());
    }
    // The instance forms have no such rule.
    EXPECT_FALSE(Capture([&] { s->DrawInstance(At(-1, 32, 32)); }).empty());
    s->sequence = nullptr;
}

TEST_F(SpriteDrawTest, CullingDropsSpritesOutsideTheViewUnlessItIsOff) {
    const CSprite* s = FourFrames();
    EXPECT_TRUE(Capture([&] { s->Draw(0, 10000, 32, 1, 1, 0, 0xFFFFFF, 1); }).empty());
    EXPECT_TRUE(Capture([&] { s->DrawSimple(0, 32, -5000); }).empty());
    // Half the radius hangs into the view: drawn.
    EXPECT_FALSE(Capture([&] { s->Draw(0, kSize + 20, 32, 1, 1, 0, 0xFFFFFF, 1); }).empty());
    // Scaled, the radius reaches further.
    EXPECT_FALSE(Capture([&] { s->Draw(0, kSize + 60, 32, 3, 1, 0, 0xFFFFFF, 1); }).empty());
    g_SpriteCullOff = true;
    auto far = Capture([&] { s->Draw(0, 10000, 32, 1, 1, 0, 0xFFFFFF, 1); });
    ASSERT_EQ(far.size(), 1u);
    EXPECT_EQ(far[0].vertices.size(), 6u);
}

TEST_F(SpriteDrawTest, StretchedWithNoSizeDrawsAndPrintsNothing) {
    const CSprite* s = FourFrames();
    Console().clear();
    for (auto [w, h] : {std::pair{0.0f, 16.0f}, {16.0f, -1.0f}, {NAN, 16.0f}}) {
        EXPECT_TRUE(Capture([&] { s->DrawStretched(0, 0, 0, w, h, 0xFFFFFF, 1); }).empty());
    }
    EXPECT_EQ(Console(), "");
    // Stretched: origin (0, 0), the target size.
    auto drawn = Capture([&] { s->DrawStretched(2, 5, 6, 64, 16, 0xFFFFFF, 1); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].MinX(), 5);
    EXPECT_FLOAT_EQ(drawn[0].MaxX(), 69);
    EXPECT_FLOAT_EQ(drawn[0].MaxY(), 22);
}

TEST_F(SpriteDrawTest, TheSimpleDrawUsesTheDrawAlphaForBitmapsAndAlphaOneForNineSlices) {
    CSprite* s = FourFrames();
    g_DrawState.alpha = 51;
    auto plain = Capture([&] { s->DrawSimple(0, 32, 32); });
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].vertices[0].colour, 0x33FFFFFFu);
    EXPECT_FLOAT_EQ(plain[0].MinX(), 16); // the origin is taken off
    auto* nine = new CNineSliceData;
    nine->enabled = true;
    s->SetNineSlice(nine);
    auto sliced = Capture([&] { s->DrawSimple(0, 32, 32); });
    ASSERT_EQ(sliced.size(), 1u);
    EXPECT_EQ(sliced[0].vertices[0].colour, 0xFFFFFFFFu);
    // The operations that cannot draw slices refuse them.
    const std::function<void()> refused[] = {
        [&] { s->DrawPart(0, 0, 0, 8, 8, 32, 32, 1, 1, 0xFFFFFF, 1); },
        [&] { s->DrawGeneral(0, 0, 0, 8, 8, 32, 32, 1, 1, 0, 0, 0, 0, 0, 1); },
        [&] { s->DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, 1); },
        [&] { s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); },
    };
    for (const auto& draw : refused) {
        std::string message;
        try {
            draw();
        } catch (const BRTXLException& e) {
            message = e.message();
        }
        EXPECT_EQ(message,
                  "This function can't be used to draw sprites that have nine-slice drawing enabled");
    }
}

TEST_F(SpriteDrawTest, FramesThatCannotBeDrawnPrintTheirLinesAndTheGameGoesOn) {
    CSprite* s = FourFrames();
    s->frames[1] = nullptr;
    Console().clear();
    EXPECT_TRUE(Capture([&] { s->Draw(1, 32, 32, 1, 1, 0, 0xFFFFFF, 1); }).empty());
    EXPECT_EQ(Console(), "Error: Texture page for spr_four is not loaded\n");
    // A page that is gone: each path's numbered line.
    s->frames[1] = &entries_[1];
    entries_[2].page = 9999;
    const struct {
        std::function<void()> draw;
        const char* line;
    } cases[] = {
        {[&] { s->Draw(2, 32, 32, 1, 1, 0, 0xFFFFFF, 1); }, "Error attempting to draw sprite spr_four\n"},
        {[&] { s->DrawInstance(At(2, 32, 32)); }, "Error attempting to draw sprite (3) spr_four\n"},
        {[&] { s->DrawPos(2, 0, 0, 8, 0, 8, 8, 0, 8, 1); }, "Error attempting to draw sprite (5) spr_four\n"},
        {[&] { s->DrawSimple(2, 32, 32); }, "Error attempting to draw sprite (7) spr_four\n"},
        {[&] { s->DrawSimpleInstance(At(2, 32, 32)); }, "Error attempting to draw sprite (9) spr_four\n"},
        {[&] { s->DrawStretched(2, 0, 0, 8, 8, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (10) spr_four\n"},
        {[&] { s->DrawPart(2, 0, 0, 8, 8, 32, 32, 1, 1, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (12) spr_four\n"},
        {[&] { s->DrawGeneral(2, 0, 0, 8, 8, 32, 32, 1, 1, 0, 0, 0, 0, 0, 1); },
         "Error attempting to draw sprite (14) spr_four\n"},
        {[&] { s->DrawTiled(2, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (16) spr_four\n"},
    };
    for (const auto& c : cases) {
        Console().clear();
        EXPECT_TRUE(Capture(c.draw).empty());
        EXPECT_EQ(Console(), c.line);
    }
    // A sprite drawing from pages (no frame records): the page paths' numbers.
    CSprite* pages = Sprite_Get(Sprite_AddNew("spr_pages"));
    pages->frameCount = 1;
    pages->textureIds = {9999};
    const struct {
        std::function<void()> draw;
        const char* line;
    } pageCases[] = {
        {[&] { pages->DrawInstance(At(0, 32, 32)); }, "Error attempting to draw sprite (4) spr_pages\n"},
        {[&] { pages->DrawSimple(0, 32, 32); }, "Error attempting to draw sprite (6) spr_pages\n"},
        {[&] { pages->DrawSimpleInstance(At(0, 32, 32)); },
         "Error attempting to draw sprite (8) spr_pages\n"},
        {[&] { pages->DrawStretched(0, 0, 0, 8, 8, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (11) spr_pages\n"},
        {[&] { pages->DrawPart(0, 0, 0, 8, 8, 0, 0, 1, 1, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (13) spr_pages\n"},
        {[&] { pages->DrawGeneral(0, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1); },
         "Error attempting to draw sprite (15) spr_pages\n"},
        {[&] { pages->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1); },
         "Error attempting to draw sprite (17) spr_pages\n"},
    };
    for (const auto& c : pageCases) {
        Console().clear();
        c.draw();
        EXPECT_EQ(Console(), c.line);
    }
    pages->textureIds.clear(); // not the sprite's to free
}

TEST_F(SpriteDrawTest, EachOperationPlacesItsQuad) {
    const CSprite* s = FourFrames();
    // Turned a quarter about the position: the frame's top-left corner (-16, -16) goes to (-16, 16).
    auto turned = Capture([&] { s->Draw(0, 32, 32, 1, 1, 90, 0xFFFFFF, 1); });
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NEAR(turned[0].vertices[0].x, 16, 1e-4);
    EXPECT_NEAR(turned[0].vertices[0].y, 48, 1e-4);
    // The part form draws the rectangle at (x, y) without the origin.
    auto part = Capture([&] { s->DrawPart(1, 4, 8, 10, 6, 20, 30, 2, 1, 0xFFFFFF, 1); });
    ASSERT_EQ(part.size(), 1u);
    EXPECT_FLOAT_EQ(part[0].MinX(), 20);
    EXPECT_FLOAT_EQ(part[0].MaxX(), 40);
    EXPECT_FLOAT_EQ(part[0].MaxY(), 36);
    // Four corners, white with the given alpha.
    auto pos = Capture([&] { s->DrawPos(3, 1, 2, 30, 3, 28, 25, 2, 20, 0.5f); });
    ASSERT_EQ(pos.size(), 1u);
    EXPECT_FLOAT_EQ(pos[0].vertices[2].x, 28);
    EXPECT_EQ(pos[0].vertices[0].colour, 0x7FFFFFFFu);
    // Tiled over the view: whole cells of 32 (11 x 11 of them would need a wider view).
    auto tiled = Capture([&] { s->DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1); });
    ASSERT_EQ(tiled.size(), 1u);
    EXPECT_EQ(tiled[0].vertices.size() % 6, 0u);
    EXPECT_GE(tiled[0].vertices.size(), 4u * 6u);
}

} // namespace
} // namespace draw_test
