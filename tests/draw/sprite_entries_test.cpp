// The typed sprite, colour and surface entries of compiled scripts as the batch receives their
// draws (null device): the frame rules, their texts, the colour and alpha passed, the drawing
// instance around each draw.
#include <cmath>
#include <functional>
#include <string>

#include "draw/camera_manager.h"
#include "draw/draw_entries.h"
#include "draw/drawing_instance.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"
#include "world/instance.h"

namespace draw_test {
namespace {

std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const BRTXLException& e) {
        return e.message();
    }
    return "";
}

class SpriteEntriesTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        if (IsSkipped()) return;
        sprite_ = FourFrames()->index;
        instance_ = new CInstance(32, 32, 100001, -1, false);
        instance_->i_spriteindex = sprite_;
        instance_->i_imageindex = 2.5f;
        plain_ = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    }
    void TearDown() override {
        g_pDrawingInstance = nullptr;
        SpriteTest::TearDown();
    }

    int32_t sprite_ = -1;
    CInstance* instance_ = nullptr;
    BRObjectBase* plain_ = nullptr;
};

TEST_F(SpriteEntriesTest, ANegativeFrameIsTheInstancesImageIndexAndFromAStructAnErrorWithNothingDrawn) {
    struct Entry {
        const char* name;
        std::function<void(BRObjectBase*, int32_t, float)> draw;
    };
    const Entry entries[] = {
        {"draw_sprite_ext", [](BRObjectBase* self, int32_t s,
                               float f) { DrawSpriteExt(self, s, f, 32, 32, 1, 1, 0, 0xFFFFFF, 1); }},
        {"draw_sprite", [](BRObjectBase* self, int32_t s, float f) { DrawSprite(self, s, f, 32, 32); }},
        {"draw_sprite_part",
         [](BRObjectBase* self, int32_t s, float f) { DrawSpritePart(self, s, f, 0, 0, 32, 32, 16, 16); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        // The image index is not floored by the entry: 2.5 draws frame 2.
        EXPECT_EQ(FrameOf(Capture([&] { e.draw(instance_, sprite_, -1.0f); })), 2);
        // -0.0 is not below 0.
        EXPECT_EQ(FrameOf(Capture([&] { e.draw(instance_, sprite_, -0.0f); })), 0);
        EXPECT_EQ(FrameOf(Capture([&] { e.draw(plain_, sprite_, 3.0f); })), 3);
        std::string error;
        EXPECT_TRUE(Capture([&] { error = ErrorOf([&] { e.draw(plain_, sprite_, -1.0f); }); }).empty());
        EXPECT_EQ(error,
                  std::string(e.name) + "() can only be called with a negative index from an instance\n");
        EXPECT_TRUE(Capture([&] { error = ErrorOf([&] { e.draw(instance_, 77, 0.0f); }); }).empty());
        EXPECT_EQ(error, "Unable to render sprite 77\n");
        // With errors suppressed the entry still draws nothing.
        g_ErrorsSuppressed = true;
        EXPECT_TRUE(Capture([&] { e.draw(plain_, sprite_, -1.0f); }).empty());
        g_ErrorsSuppressed = false;
    }
}

TEST_F(SpriteEntriesTest, DrawSpriteExtDropsColourBitsAbove23AndPutsTheDrawingInstanceBack) {
    auto drawn =
        Capture([&] { DrawSpriteExt(plain_, sprite_, 0, 32, 32, 1, 1, 0, int32_t(0x7F00FF80u), 0.4f); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices[0].colour, 0x6600FF80u);
    CInstance* before = new CInstance(0, 0, 100002, -1, false);
    for (BRObjectBase* self : {static_cast<BRObjectBase*>(instance_), plain_}) {
        for (CInstance* saved : {before, static_cast<CInstance*>(nullptr)}) {
            g_pDrawingInstance = saved;
            DrawSpriteExt(self, sprite_, 0, 32, 32, 1, 1, 0, 0xFFFFFF, 1);
            EXPECT_EQ(g_pDrawingInstance, saved);
        }
    }
    // The negative-frame refusal leaves it alone too.
    g_pDrawingInstance = before;
    ErrorOf([&] { DrawSpriteExt(plain_, sprite_, -1, 32, 32, 1, 1, 0, 0xFFFFFF, 1); });
    EXPECT_EQ(g_pDrawingInstance, before);
}

TEST_F(SpriteEntriesTest, DrawSelfAddsTheWrapOffsetOnceAndLeavesNoDrawingInstance) {
    instance_->i_imageindex = 1.0f;
    instance_->i_imagewrapoffset = 2.0f;
    instance_->i_imageblend = 0xFF0000FFu; // passed unmasked: the top byte is replaced by the alpha
    instance_->i_imagealpha = 0.2f;
    g_pDrawingInstance = new CInstance(0, 0, 100003, -1, false);
    auto first = Capture([&] { DrawSelf(instance_); });
    EXPECT_EQ(FrameOf(first), 3);
    EXPECT_EQ(first[0].vertices[0].colour, 0x330000FFu);
    EXPECT_EQ(instance_->i_imagewrapoffset, 0.0f);
    EXPECT_EQ(g_pDrawingInstance, nullptr);
    EXPECT_EQ(FrameOf(Capture([&] { DrawSelf(instance_); })), 1);

    EXPECT_EQ(ErrorOf([&] { DrawSelf(plain_); }), "draw_self() can only be called from an instance\n");
    instance_->i_spriteindex = -1;
    std::string error = "unset";
    EXPECT_TRUE(Capture([&] { error = ErrorOf([&] { DrawSelf(instance_); }); }).empty());
    EXPECT_EQ(error, "");
}

TEST_F(SpriteEntriesTest, DrawSpritePartIsWhiteWithTheDrawAlpha) {
    g_DrawState.colour = 0xFF0000FFu;
    g_DrawState.alpha = 51;
    auto drawn = Capture([&] { DrawSpritePart(plain_, sprite_, 1, 4, 4, 8, 8, 10, 10); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices[0].colour, 0x33FFFFFFu);
    EXPECT_FLOAT_EQ(drawn[0].MinX(), 10);
    EXPECT_FLOAT_EQ(drawn[0].MaxX(), 18);
}

TEST_F(SpriteEntriesTest, SpriteGetTextureWrapsTheFrameAndKeepsTheResultForAMissingSprite) {
    RValue result;
    RValue_InitReal(&result, 5);
    EXPECT_EQ(SpriteGetTexture(result, sprite_, -1).ptr, &entries_[3]);
    EXPECT_EQ(SpriteGetTexture(result, sprite_, 5).ptr, &entries_[1]);
    EXPECT_EQ(result.kind, VALUE_PTR);
    EXPECT_EQ(ErrorOf([&] { SpriteGetTexture(result, 99, 0); }),
              "Trying to get texture from non-existing sprite.");
    EXPECT_EQ(result.ptr, &entries_[1]);
    // A sprite with no frames: -1, no division by its count.
    CSprite* empty = Sprite_Get(Sprite_AddNew("spr_empty"));
    empty->frameCount = 0;
    EXPECT_EQ(reinterpret_cast<intptr_t>(SpriteGetTexture(result, empty->index, 3).ptr), -1);
    // Vector and skeleton sprites report; with errors suppressed the pointer -1 is the result.
    for (auto [type, text] :
         {std::pair{SPRITE_TYPE_SWF, "sprite_get_texture: not supported for vector sprites"},
          {SPRITE_TYPE_SVG, "sprite_get_texture: not supported for vector sprites"},
          {SPRITE_TYPE_SKELETON, "sprite_get_texture: not supported for skeleton based sprites"}}) {
        empty->type = type;
        EXPECT_EQ(ErrorOf([&] { SpriteGetTexture(result, empty->index, 0); }), text);
    }
    empty->type = SPRITE_TYPE_SVG;
    g_ErrorsSuppressed = true;
    SpriteGetTexture(result, empty->index, 0);
    g_ErrorsSuppressed = false;
    EXPECT_EQ(result.kind, VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(result.ptr), -1);
}

TEST(ColourEntriesTest, ComponentsCarryAndShiftArithmetically) {
    EXPECT_EQ(MakeColourRGB(300, 0, 0), 300);
    EXPECT_EQ(ColourGetRed(300), 44);
    EXPECT_EQ(ColourGetGreen(300), 1);
    EXPECT_EQ(MakeColourRGB(1, 2, 3), 0x030201);
    EXPECT_EQ(MakeColourRGB(0, 0, 256), 0x1000000);
    EXPECT_EQ(ColourGetBlue(int64_t(-1) << 20), 0xF0); // sign bits shift in
    EXPECT_EQ(ColourGetBlue(0x12345678), 0x34);
}

class SurfaceEntryTest : public DrawTest {
protected:
    void SetUp() override {
        StartDisplay("null");
        g_CameraManager.SetActiveCamera(-1);
    }
    void TearDown() override {
        GR_Surface_FreeAll();
        g_CameraManager.SetActiveCamera(-1);
        DrawTest::TearDown();
    }
};

TEST_F(SurfaceEntryTest, SurfaceSetTargetWithDepthMinusOneUsesTheSurfaceForDepth) {
    g_SurfaceDepthEnabled = true;
    const int32_t a = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA8),
                  b = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA8);
    ASSERT_TRUE(SurfaceSetTarget(a, -1));
    EXPECT_EQ(GR_Surface_GetTargetDepth(), a);
    ASSERT_TRUE(SurfaceSetTarget(b, a));
    EXPECT_EQ(GR_Surface_GetTargetDepth(), a);
    SurfaceResetTarget();
    SurfaceResetTarget();
}

} // namespace
} // namespace draw_test
