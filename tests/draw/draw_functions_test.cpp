// The drawing built-ins as scripts call them: draw_clear_ext's rules, pixel reads by the target's
// format, screen captures written to the save area, the outline argument read as > 0, the sprite
// frame rule for instances and structs, and tiled sprites and surfaces outside a room.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/draw_entries.h"
#include "draw/draw_functions.h"
#include "draw/drawing_instance.h"
#include "draw/graphics_functions.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw_fixture.h"
#include "gfx/clear.h"
#include "gfx/image/png.h"
#include "io/file_read.h"
#include "motion/path.h"
#include "motion/path_draw.h"
#include "runtime/array.h"
#include "runtime/call_operations.h"
#include "runtime/calls.h"
#include "runtime/functions/function_registry.h"
#include "runtime/script_exception.h"
#include "sprite_fixture.h"
#include "world/instance.h"
#include "world/room.h"

namespace draw_test {
namespace {

using Builtin = void (*)(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*);

RValue Num(double d) {
    RValue v{};
    RValue_InitReal(&v, d);
    return v;
}
RValue Undef() {
    RValue v{};
    RValue_InitUndefined(&v);
    return v;
}
RValue Text(const char* text) {
    RValue v{};
    RValue_InitString(&v, text);
    return v;
}

struct Outcome {
    ScopedRValue result;
    std::string error;
};

// Runs the built-in; the error it raises, if any, in .error.
void Invoke(Outcome& o, Builtin f, std::vector<RValue> args, BRObjectBase* self = nullptr) {
    try {
        f(o.result, self, self, static_cast<int32_t>(args.size()), args.data());
    } catch (const BRTXLException& e) {
        o.error = e.message();
    }
    for (RValue& v : args) RValue_Release(&v);
}
std::string ErrorOf(Builtin f, std::vector<RValue> args) {
    Outcome o;
    Invoke(o, f, std::move(args));
    return o.error;
}

std::vector<double> Numbers(const RValue& v) {
    std::vector<double> out;
    if ((v.kind & KIND_MASK) != VALUE_ARRAY) return out;
    for (int32_t i = 0; i < v.pArray->length; ++i) out.push_back(v.pArray->items[i].val);
    return out;
}

class DrawFunctionsGLTest : public DrawTest {
protected:
    void SetUp() override { StartDisplay("gl"); }
    void TearDown() override {
        GR_Surface_FreeAll();
        DrawTest::TearDown();
    }
    static uint32_t At(int x, int y) { return ReadScreen()[size_t(y) * kSize + x]; }
};

TEST_F(DrawFunctionsGLTest, ClearExtNeedsColourAndAlphaTogether) {
    Graphics_Clear(0xFF0000FFu, 1.0f, 0, kClearColour);
    EXPECT_EQ(ErrorOf(F_DrawClearExt, {}), "");
    EXPECT_EQ(ErrorOf(F_DrawClearExt, {Undef(), Undef(), Undef()}), "");
    EXPECT_EQ(ErrorOf(F_DrawClearExt, {Num(0x00FF00)}),
              "draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
    EXPECT_EQ(ErrorOf(F_DrawClearExt, {Undef(), Num(1)}),
              "draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
    EXPECT_EQ(At(5, 5), 0xFF0000FFu);
    EXPECT_EQ(ErrorOf(F_DrawClearExt, {Num(0x00FF00), Num(1)}), "");
    EXPECT_EQ(At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(ErrorOf(F_DrawClearDepth, {Num(1), Num(2)}),
              "draw_clear_depth() - should be passed a single parameter");
    EXPECT_EQ(ErrorOf(F_DrawClearStencil, {}), "draw_clear_stencil() - should be passed a single parameter");
}

TEST_F(DrawFunctionsGLTest, PixelReadsFollowTheTargetsFormat) {
    Graphics_Clear(0x80332211u, 1.0f, 0, kClearColour);
    Outcome plain, ext;
    Invoke(plain, F_DrawGetPixel, {Num(3), Num(4)});
    Invoke(ext, F_DrawGetPixelExt, {Num(3), Num(4)});
    EXPECT_EQ(plain.result.val, double(0x332211));
    EXPECT_EQ(ext.result.val, double(0x80332211u));

    const int32_t id = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA32F);
    ASSERT_TRUE(SurfaceSetTarget(id, -1));
    Graphics_Clear(0xFF4080C0u, 1.0f, 0, kClearColour);
    Outcome three, four;
    Invoke(three, F_DrawGetPixel, {Num(1), Num(1)});
    Invoke(four, F_DrawGetPixelExt, {Num(1), Num(1)});
    SurfaceResetTarget();
    const std::vector<double> rgba = Numbers(four.result);
    ASSERT_EQ(rgba.size(), 4u);
    EXPECT_NEAR(rgba[0], 0xC0 / 255.0, 1e-6);
    EXPECT_NEAR(rgba[3], 1.0, 1e-6);
    EXPECT_EQ(Numbers(three.result), std::vector<double>(rgba.begin(), rgba.begin() + 3));
}

TEST_F(DrawFunctionsGLTest, ScreenSavePartClipsAtTheLeftAndForcesOpaqueAlpha) {
    char pattern[] = "/tmp/skarrow_screen_XXXXXX";
    const std::string root = mkdtemp(pattern);
    SaveArea_SetRoot(root.c_str());
    Graphics_Clear(0x40302010u, 1.0f, 0, kClearColour);
    DrawSetColour(0x0000FF);
    DrawRectangle(0, 0, 2, 63, 0); // columns 0..2 red
    VertexBuilder_Flush();
    const std::vector<uint32_t> screen = ReadScreen();

    EXPECT_EQ(ErrorOf(F_ScreenSavePart, {Text("part.png"), Num(-10), Num(5), Num(20), Num(3)}), "");
    std::ifstream in(root + "/part.png", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    int32_t w = 0, h = 0;
    uint32_t* pixels = PNG_Decode(bytes.data(), bytes.size(), false, &w, &h);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(pixels[y * w + x], screen[size_t(5 + y) * kSize + x] | 0xFF000000u) << x << "," << y;
    MemMgr_Free(pixels);

    // Names outside the save area are refused; a rectangle off the window writes nothing.
    EXPECT_EQ(ErrorOf(F_ScreenSave, {Text("../escaped.png")}), "");
    EXPECT_NE(access((root + "/../escaped.png").c_str(), F_OK), 0);
    EXPECT_EQ(ErrorOf(F_ScreenSavePart, {Text("none.png"), Num(70), Num(0), Num(5), Num(5)}), "");
    EXPECT_NE(access((root + "/none.png").c_str(), F_OK), 0);
    SaveArea_SetRoot(nullptr);
    std::remove((root + "/part.png").c_str());
    rmdir(root.c_str());
}

class DrawFunctionsTest : public SpriteTest {};

TEST_F(DrawFunctionsTest, RoundRectExtOutlinesAboveZero) {
    const struct {
        double outline;
        bool lines;
    } cases[] = {{0.5, true}, {1, true}, {0, false}, {-2, false}};
    for (const auto& c : cases) {
        const std::vector<Drawn> drawn = Capture([&] {
            ErrorOf(F_DrawRoundRectExt, {Num(2), Num(2), Num(40), Num(30), Num(8), Num(8), Num(c.outline)});
        });
        ASSERT_FALSE(drawn.empty()) << c.outline;
        EXPECT_EQ(drawn[0].topology == gpu::Topology::TriangleList, !c.lines) << c.outline;
    }
}

TEST_F(DrawFunctionsTest, ANegativeFrameIsTheInstancesImageOnlyForInstances) {
    FourFrames();
    // From no instance the frame goes on as it is and the sprite wraps it.
    EXPECT_EQ(FrameOf(Capture([&] { ErrorOf(F_DrawSprite, {Num(0), Num(-1), Num(32), Num(32)}); })), 3);
    auto* instance = new CInstance(0, 0, 100001, -1, false);
    instance->i_imageindex = 2;
    EXPECT_EQ(FrameOf(Capture([&] {
                  Outcome o;
                  Invoke(o, F_DrawSprite, {Num(0), Num(-1), Num(32), Num(32)}, instance);
              })),
              2);
    EXPECT_EQ(FrameOf(Capture([&] {
                  Outcome o;
                  Invoke(o, F_DrawSpriteExt,
                         {Num(0), Num(1), Num(32), Num(32), Num(1), Num(1), Num(0), Num(0xFFFFFF), Num(1)},
                         instance);
              })),
              1);
    // draw_self is the typed DrawSelf: the instance's own sprite and image.
    instance->i_spriteindex = 0;
    EXPECT_EQ(FrameOf(Capture([&] {
                  Outcome o;
                  Invoke(o, F_DrawSelf, {}, instance);
              })),
              2);
    // draw_sprite_ext puts the drawing instance back after its draw.
    auto* saved = new CInstance(0, 0, 100002, -1, false);
    g_pDrawingInstance = saved;
    Outcome o;
    Invoke(o, F_DrawSpriteExt,
           {Num(0), Num(1), Num(32), Num(32), Num(1), Num(1), Num(0), Num(0xFFFFFF), Num(1)}, instance);
    EXPECT_EQ(g_pDrawingInstance, saved);
    g_pDrawingInstance = nullptr;
    delete saved;
    delete instance;
}

TEST_F(DrawFunctionsTest, SpriteRefusalsAndTiledFormsOutsideARoom) {
    FourFrames();
    CSprite* skeleton = Sprite_Get(Sprite_AddNew("spr_skeleton"));
    skeleton->type = SPRITE_TYPE_SKELETON;
    CSprite* vector = Sprite_Get(Sprite_AddNew("spr_vector"));
    vector->type = SPRITE_TYPE_SWF;
    ASSERT_EQ(CurrentRoom, nullptr);
    const int32_t surface = GR_Surface_Create(8, 8, -1, TEXFMT_RGBA8);
    EXPECT_TRUE(Capture([&] {
                    EXPECT_EQ(ErrorOf(F_DrawSpriteTiled, {Num(0), Num(0), Num(0), Num(0)}), "");
                    EXPECT_EQ(ErrorOf(F_DrawSurfaceTiled, {Num(surface), Num(0), Num(0)}), "");
                }).empty());

    const struct {
        Builtin f;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {F_DrawSpritePart,
         {Num(1), Num(0), Num(0), Num(0), Num(8), Num(8), Num(0), Num(0)},
         "draw_sprite_part: not supported for skeleton based sprites"},
        {F_DrawSpritePos,
         {Num(2), Num(0), Num(0), Num(0), Num(8), Num(0), Num(8), Num(8), Num(0), Num(8), Num(1)},
         "draw_sprite_pos: not supported for vector sprites"},
        {F_DrawSpriteStretched,
         {Num(1), Num(0), Num(0), Num(0), Num(8), Num(8)},
         "draw_sprite_stretched: not supported for skeleton based sprites"},
        {F_DrawSurface, {Num(9999), Num(0), Num(0)}, "Trying to use non-existing surface."},
        {F_DrawSurfacePart,
         {Num(9999), Num(0), Num(0), Num(4), Num(4), Num(0), Num(0)},
         "Trying to use non-existing surface."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.f, c.args), c.error);
    // A deleted sprite is an invalid reference.
    Sprite_Delete(2);
    EXPECT_NE(ErrorOf(F_DrawSprite, {Num(2), Num(0), Num(0), Num(0)}), "");
    EXPECT_NE(ErrorOf(F_DrawSprite, {Num(7), Num(0), Num(0), Num(0)}), "");
}

TEST_F(DrawFunctionsTest, PathsDrawAsOneStripMovedToTheirStart) {
    const int32_t index = Path_Add();
    CPath* path = Path_Get(index);
    path->SetClosed(false);
    path->AddPoint(10, 10, 100);
    path->AddPoint(50, 10, 100);
    DrawSetColour(0x00FF00);
    const std::vector<Drawn> moved = Capture([&] { Path_Draw(path, 100, 200, false); });
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].topology, gpu::Topology::LineStrip);
    ASSERT_EQ(moved[0].vertices.size(), 10u); // length 40 / 4
    EXPECT_EQ(moved[0].vertices.front().x, 100);
    EXPECT_EQ(moved[0].vertices.front().y, 200);
    EXPECT_EQ(moved[0].vertices.back().x, 140);
    EXPECT_EQ(moved[0].vertices.back().colour, 0xFF00FF00u);
    const std::vector<Drawn> absolute = Capture([&] { Path_Draw(path, 100, 200, true); });
    ASSERT_EQ(absolute.size(), 1u);
    EXPECT_EQ(absolute[0].vertices.front().x, 10);

    // The built-in through its row: a missing path is reported and draws nothing.
    Function_Free();
    Function_Add("draw_path", F_GraphicsNotBuilt, 4, true);
    PathDrawFunction_Register();
    RValue args[4] = {Num(index + 1), Num(0), Num(0), Num(0)};
    RValue* pointers[4] = {&args[0], &args[1], &args[2], &args[3]};
    std::string error;
    EXPECT_TRUE(Capture([&] {
                    try {
                        ScopedRValue result;
                        Builtin_CallByIndex(nullptr, nullptr, result, 4, Function_Find("draw_path"),
                                            pointers);
                    } catch (const BRTXLException& e) {
                        error = e.message();
                    }
                }).empty());
    EXPECT_EQ(error, "Trying to drawn non-existing path.");
    Function_Free();
    Path_ResetTable();
}

} // namespace
} // namespace draw_test
