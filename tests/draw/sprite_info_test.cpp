// The sprite information built-ins: the convex hull of a frame's opaque pixels, a frame's texture
// coordinates, the description struct and the texture value, with their texts.
#include <string>
#include <vector>

#include "draw/sprite_info_functions.h"
#include "gfx/nine_slice.h"
#include "runtime/array.h"
#include "runtime/error_report.h"
#include "runtime/object_table.h"
#include "runtime/ref_type.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"
#include "world/instance.h"

namespace draw_test {
namespace {

RValue Num(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
RValue Undefined() {
    RValue v{};
    RValue_InitUndefined(&v);
    return v;
}

struct Outcome {
    RValue result{};
    std::string error;
};

Outcome Call(BuiltinFunction f, std::vector<RValue> args, BRObjectBase* self = nullptr) {
    Outcome o;
    RValue_InitUndefined(&o.result);
    try {
        f(o.result, self, self, static_cast<int32_t>(args.size()), args.data());
    } catch (const BRTXLException& e) {
        o.error = e.message();
    }
    return o;
}

std::vector<double> Reals(const RValue& v) {
    std::vector<double> out;
    if (v.kind != VALUE_ARRAY) return {-12345};
    for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(v.pArray->items[i].val);
    return out;
}

RValue* Member(const RValue& v, const char* name) {
    return BRObjectBase_FindVarByName(v.pObj, name);
}

class SpriteInfoTest : public SpriteTest {
protected:
    // An 8 x 8 one-frame sprite with origin (ox, oy) whose opaque pixels are those the test marks.
    int32_t Shape(const std::function<bool(int x, int y)>& opaque, int ox, int oy) {
        std::vector<uint32_t> texels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) texels[y * 8 + x] = opaque(x, y) ? 0xFF336699u : 0x00FFFFFFu;
        TBitmap* image = MakeImage(8, 8, texels);
        CSprite* s = Sprite_Get(Sprite_AddNew("spr_shape"));
        s->LoadFromBitmap(*image, SPRITE_COLLISION_BOX, true, false, true, ox, oy, true);
        delete image;
        return s->index;
    }
};

TEST_F(SpriteInfoTest, TheConvexHullKeepsCornersInScanOrderAndCollapsesShortestEdges) {
    const int32_t rect = Shape([](int x, int y) { return x >= 1 && x <= 6 && y >= 2 && y <= 4; }, 2, 3);
    const int32_t dot = Shape([](int x, int y) { return x == 4 && y == 4; }, 2, 3);
    const int32_t clear = Shape([](int, int) { return false; }, 0, 0);
    // A wide top row over a short bottom one: the last edge (back to the pivot) is the shortest.
    const int32_t trapezoid =
        Shape([](int x, int y) { return y == 0 || (y == 1 && (x == 3 || x == 4)); }, 0, 0);
    const struct {
        std::vector<RValue> args;
        std::vector<double> points;
    } cases[] = {
        // bottom-right, top-right, top-left, bottom-left; the edges' own pixels dropped
        {{Num(rect)}, {4, 1, 4, -1, -1, -1, -1, 1}},
        {{Num(rect), Undefined(), Undefined()}, {4, 1, 4, -1, -1, -1, -1, 1}},
        {{Num(rect), Num(4), Num(0)}, {4, 1, 4, -1, -1, -1, -1, 1}},
        {{Num(rect), Num(3)}, {4, 0, -1, -1, -1, 1}},
        {{Num(trapezoid), Num(3)}, {7, 0, 0, 0, 3.5, 1}},
        {{Num(trapezoid), Num(2)}, {7, 0, 1.75, 0.5}},
        {{Num(dot)}, {2, 1}},
        {{Num(clear)}, {}},
        // frames outside the sprite's, missing sprites: empty
        {{Num(rect), Num(-1), Num(1)}, {}},
        {{Num(rect), Num(-1), Num(-1)}, {}},
        {{Num(999)}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Reals(c.args[0])) + " " + std::to_string(c.args.size()));
        const Outcome o = Call(F_SpriteGetConvexHull, c.args);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(Reals(o.result), c.points);
    }
    std::vector<RValue> four(4, Num(rect));
    EXPECT_EQ(Call(F_SpriteGetConvexHull, four).error,
              "sprite_get_convex_hull takes 1,2 or 3 parameters, called with 4\n");
    EXPECT_EQ(Call(F_SpriteGetConvexHull, {}).error,
              "sprite_get_convex_hull takes 1,2 or 3 parameters, called with 0\n");
}

TEST_F(SpriteInfoTest, UVsWrapTheFrameAndANegativeFrameNeedsAnInstance) {
    CSprite* s = FourFrames();
    entries_[1].targetX = 2;
    entries_[1].targetY = 3;
    entries_[1].targetWidth = 24;
    entries_[1].boundingWidth = 32;
    const std::vector<double> frame1 = {0.25, 0, 0.5, 1, 2, 3, 0.75, 1};
    EXPECT_EQ(Reals(Call(F_SpriteGetUVs, {Num(s->index), Num(1.9)}).result), frame1);
    EXPECT_EQ(Reals(Call(F_SpriteGetUVs, {Num(s->index), Num(5)}).result), frame1);

    auto* instance = new CInstance(0, 0, 100001, -1, false);
    instance->i_imageindex = 1.7f;
    EXPECT_EQ(Reals(Call(F_SpriteGetUVs, {Num(s->index), Num(-1)}, instance).result), frame1);
    BRObjectBase* plain = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    EXPECT_EQ(Call(F_SpriteGetUVs, {Num(s->index), Num(-1)}, plain).error,
              "sprite_get_uvs() can only be called with a negative index from an instance\n");

    CSprite* empty = Sprite_Get(Sprite_AddNew("spr_empty"));
    empty->frameCount = 0;
    const std::vector<double> whole = {0, 0, 1, 1, 0, 0, 1, 1};
    EXPECT_EQ(Reals(Call(F_SpriteGetUVs, {Num(empty->index), Num(3)}).result), whole);
    const int32_t freed = empty->index;
    Sprite_Delete(freed);
    EXPECT_EQ(Call(F_SpriteGetUVs, {Num(freed), Num(0)}).error,
              "Trying to get texture from non-existing sprite.");
    s->type = SPRITE_TYPE_SVG;
    EXPECT_EQ(Call(F_SpriteGetUVs, {Num(s->index), Num(0)}).error,
              "sprite_get_uvs: not supported for non-bitmap sprites");
    s->type = SPRITE_TYPE_BITMAP;
}

TEST_F(SpriteInfoTest, InfoDescribesABitmapSpriteWithItsFramesAndNoSkeletonMembers) {
    CSprite* s = FourFrames();
    entries_[2].targetX = 5;
    entries_[2].boundingHeight = 40;
    const Outcome o = Call(F_SpriteGetInfo, {Num(s->index)});
    ASSERT_EQ(o.result.kind, VALUE_OBJECT);
    const struct {
        const char* name;
        double value;
    } numbers[] = {{"width", 32},   {"height", 32},       {"xoffset", 16},     {"yoffset", 16},
                   {"type", 0},     {"num_subimages", 4}, {"frame_speed", 30}, {"frame_type", 0},
                   {"use_mask", 1}, {"rotated_bounds", 0}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.name);
        ASSERT_NE(Member(o.result, n.name), nullptr);
        EXPECT_EQ(Member(o.result, n.name)->val, n.value);
    }
    const RValue* frames = Member(o.result, "frames");
    ASSERT_EQ(frames->kind, VALUE_ARRAY);
    ASSERT_EQ(frames->pArray->length, 4);
    const RValue& third = frames->pArray->items[2];
    EXPECT_EQ(Member(third, "x")->val, 64);
    EXPECT_EQ(Member(third, "x_offset")->val, 5);
    EXPECT_EQ(Member(third, "original_height")->val, 40);
    EXPECT_EQ(Member(third, "texture")->val, page_);
    EXPECT_EQ(Member(o.result, "bones"), nullptr);
    EXPECT_EQ(Member(o.result, "num_atlas"), nullptr);
    for (const char* undefinedMember : {"nineslice", "messages", "frame_info"}) {
        ASSERT_NE(Member(o.result, undefinedMember), nullptr) << undefinedMember;
        EXPECT_EQ(Member(o.result, undefinedMember)->kind, VALUE_UNDEFINED) << undefinedMember;
    }
    auto* nine = new CNineSliceData;
    nine->left = 3;
    s->SetNineSlice(nine);
    const Outcome sliced = Call(F_SpriteGetInfo, {Num(s->index)});
    EXPECT_EQ(Member(*Member(sliced.result, "nineslice"), "left")->val, 3);

    // A sprite without frame records: no subimages and frames as the number 0.
    CSprite* bare = Sprite_Get(Sprite_AddNew("spr_bare"));
    const Outcome none = Call(F_SpriteGetInfo, {Num(bare->index)});
    EXPECT_EQ(Member(none.result, "num_subimages")->val, 0);
    EXPECT_EQ(Member(none.result, "frames")->kind, VALUE_REAL);
    EXPECT_EQ(Member(none.result, "frames")->val, 0);
    // A freed slot: undefined, nothing reported.
    const int32_t freed = bare->index;
    Sprite_Delete(freed);
    const Outcome missing = Call(F_SpriteGetInfo, {Num(freed)});
    EXPECT_EQ(missing.error, "");
    EXPECT_EQ(missing.result.kind, VALUE_UNDEFINED);
}

TEST_F(SpriteInfoTest, TextureIsAPointerForBitmapsAndMinusOneForOthers) {
    CSprite* s = FourFrames();
    const Outcome bitmap = Call(F_SpriteGetTexture, {Num(s->index), Num(-3)});
    EXPECT_EQ(bitmap.result.kind, VALUE_PTR);
    EXPECT_EQ(bitmap.result.ptr, &entries_[1]);
    for (auto [type, text] :
         {std::pair{SPRITE_TYPE_SWF, "sprite_get_texture: not supported for vector sprites"},
          {SPRITE_TYPE_SKELETON, "sprite_get_texture: not supported for skeleton based sprites"}}) {
        s->type = type;
        EXPECT_EQ(Call(F_SpriteGetTexture, {Num(s->index), Num(0)}).error, text);
        g_ErrorsSuppressed = true;
        const Outcome quiet = Call(F_SpriteGetTexture, {Num(s->index), Num(0)});
        g_ErrorsSuppressed = false;
        EXPECT_EQ(quiet.result.kind, VALUE_REAL);
        EXPECT_EQ(quiet.result.val, -1);
    }
    s->type = SPRITE_TYPE_BITMAP;
    const int32_t freed = Sprite_AddNew("spr_gone");
    Sprite_Delete(freed);
    EXPECT_EQ(Call(F_SpriteGetTexture, {Num(freed), Num(0)}).error,
              "Trying to get texture from non-existing sprite.");
}

} // namespace
} // namespace draw_test
