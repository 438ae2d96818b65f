// Surfaces: the table (ids, formats, sizes, resizing, freeing), the surface-target stack with its
// refusals and what a pop restores, reads of rectangles, and pixels OpenGL draws into surfaces.
#include <cmath>
#include <string>
#include <vector>

#include "draw/camera_manager.h"
#include "draw/draw_entries.h"
#include "draw/gui_pass.h"
#include "draw/sprite_placeholder.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw_fixture.h"
#include "gfx/bitmap.h"
#include "gfx/bitmap32.h"
#include "gfx/matrix_set.h"
#include "gfx/render_state.h"
#include "gfx/render_targets.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "runtime/script_exception.h"

namespace draw_test {
namespace {

// The runtime error a call reports ("" for none).
template <typename F>
std::string ErrorOf(F call) {
    try {
        call();
    } catch (const BRTXLException& e) {
        return e.message();
    }
    return "";
}

class SurfaceTest : public DrawTest {
protected:
    void SetUp() override { Start("null"); }
    void Start(const char* backend) {
        StartDisplay(backend);
        if (IsSkipped()) return;
        g_SurfaceDepthEnabled = true;
        g_CameraManager.SetActiveCamera(-1);
        // An earlier test may leave the default camera naming an id a camera made here then takes.
        g_DefaultCameraID = -1;
    }
    void TearDown() override {
        g_InGUIPass = false;
        GR_Surface_FreeAll();
        g_CameraManager.SetActiveCamera(-1);
        g_SurfaceDepthEnabled = true;
        DrawTest::TearDown();
    }
    static int32_t Make(int w, int h, int32_t format = TEXFMT_RGBA8) {
        return GR_Surface_Create(w, h, -1, format);
    }
    static GRTexture* Colour(int32_t id) { return TexturePage_GetTexture(GR_Surface_GetTexture(id)); }
    static std::vector<int32_t> Viewport() {
        std::vector<int32_t> v(4);
        GR_D3D_GetViewPort(v.data());
        return v;
    }
};

TEST_F(SurfaceTest, IdsOnlyMoveForwardAndTheTableAnswersForEachSurface) {
    const int32_t a = Make(8, 4);
    const int32_t b = Make(2, 2, TEXFMT_R32F);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    GR_Surface_Free(a, false);
    EXPECT_FALSE(GR_Surface_Exists(a));
    EXPECT_EQ(GR_Surface_GetWidth(a), -1);
    EXPECT_EQ(Make(1, 1), b + 1); // a's id is not given again
    EXPECT_EQ(GR_Surface_GetWidth(b), 2);
    EXPECT_EQ(GR_Surface_GetFormat(b), TEXFMT_R32F);
    EXPECT_TRUE(GR_Surface_HasDepth(b));
    g_SurfaceDepthEnabled = false;
    EXPECT_FALSE(GR_Surface_HasDepth(Make(1, 1)));

    const struct {
        int32_t format;
        const char* name;
    } formats[] = {{6, "surface_rgba8unorm"},   {9, "surface_r16float"},     {10, "surface_r32float"},
                   {11, "surface_rgba4unorm"},  {12, "surface_r8unorm"},     {13, "surface_rg8unorm"},
                   {14, "surface_rgba16float"}, {15, "surface_rgba32float"}, {7, "surface_unknown"},
                   {8, "surface_unknown"}};
    for (const auto& f : formats) {
        EXPECT_STREQ(GR_Surface_FormatName(f.format), f.name);
        EXPECT_EQ(GR_Surface_IsValidFormat(f.format), std::string(f.name) != "surface_unknown") << f.format;
    }
}

TEST_F(SurfaceTest, TheApplicationSurfaceKeepsItsStoredSizeAndIsFreedOnlyWhenForced) {
    EXPECT_EQ(GR_Surface_GetApplicationSurface(), kNoApplicationSurface);
    const int32_t app = Make(20, 10);
    GR_Surface_SetApplicationSurface(app);
    ASSERT_TRUE(GR_Surface_Resize(app, 30, 12));
    EXPECT_EQ(GR_Surface_GetWidth(app), 30);
    GR_Surface_Free(app, false);
    EXPECT_TRUE(GR_Surface_Exists(app));
    GR_Surface_Free(app, true);
    EXPECT_FALSE(GR_Surface_Exists(app));
    EXPECT_EQ(GR_Surface_GetWidth(app), 30); // the stored size answers without an entry
    GR_Surface_FreeAll();
    EXPECT_EQ(GR_Surface_GetApplicationSurface(), kNoApplicationSurface);
}

TEST_F(SurfaceTest, AResizeFollowsTheDepthSwitchAndIsRefusedWhileTheSurfaceIsATarget) {
    const int32_t s = Make(8, 8);
    ASSERT_TRUE(GR_Surface_HasDepth(s));
    g_SurfaceDepthEnabled = false;
    ASSERT_TRUE(GR_Surface_Resize(s, 16, 4));
    EXPECT_FALSE(GR_Surface_HasDepth(s));
    EXPECT_EQ(GR_Surface_GetHeight(s), 4);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    EXPECT_TRUE(GR_Surface_IsInUse(s));
    EXPECT_EQ(
        ErrorOf([&] { GR_Surface_Resize(s, 2, 2); }),
        "Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
        "surface stack.");
    EXPECT_TRUE(SurfaceResetTarget());
    EXPECT_FALSE(GR_Surface_IsInUse(s));
}

TEST_F(SurfaceTest, SettingTheCurrentTargetAgainSavesAnEntryAndItsPopRestoresNothing) {
    const int32_t s = Make(16, 8);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    EXPECT_EQ(GR_Surface_GetTarget(), s);
    EXPECT_EQ(GR_Surface_GetTargetDepth(), s);
    EXPECT_EQ(Viewport(), (std::vector<int32_t>{0, 0, 16, 8}));
    EXPECT_EQ(GR_RenderTargetTop().colours[0], Colour(s));
    const int level = GR_RenderTargetTopIndex();
    // The camera moves meanwhile; a pop of the unchanged push leaves it where it is.
    CCamera* active = g_CameraManager.GetActiveCamera();
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    EXPECT_EQ(GR_Surface_StackCount(), 2);
    EXPECT_EQ(GR_RenderTargetTopIndex(), level);
    GR_D3D_SetViewPort(1, 2, 3, 4);
    active->SetViewX(99);
    ASSERT_TRUE(SurfaceResetTarget());
    EXPECT_EQ(Viewport(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(active->GetViewX(), 99);
    EXPECT_EQ(GR_RenderTargetTopIndex(), level);
    // The changing pop goes back to the frame's target, viewport and view.
    ASSERT_TRUE(SurfaceResetTarget());
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    EXPECT_EQ(GR_RenderTargetTopIndex(), level - 1);
    EXPECT_EQ(Viewport(), (std::vector<int32_t>{0, 0, kSize, kSize}));
    EXPECT_FLOAT_EQ(g_ViewArea.width, kSize);
}

TEST_F(SurfaceTest, TheStacksRefuseWhenFullAndAnEmptyPopIsUnbalanced) {
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(SurfaceResetTarget()); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
    const int32_t a = Make(4, 4), b = Make(4, 4);
    // Eight changing pushes fill the renderer's stack; the next changing one fails but stays saved.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SurfaceSetTarget(i % 2 ? b : a, -1)) << i;
    EXPECT_EQ(
        ErrorOf([&] { SurfaceSetTarget(a, -1); }),
        "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(GR_Surface_StackCount(), 9);
    EXPECT_EQ(GR_Surface_GetTarget(), b);
    // Unchanging pushes still fit up to 17 entries; the 18th is refused.
    for (int i = 9; i < 17; ++i) ASSERT_TRUE(SurfaceSetTarget(b, -1)) << i;
    EXPECT_EQ(
        ErrorOf([&] { SurfaceSetTarget(b, -1); }),
        "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    EXPECT_EQ(GR_Surface_StackCount(), 17);
    while (GR_Surface_StackCount() > 0) ASSERT_TRUE(SurfaceResetTarget());
    EXPECT_EQ(GR_RenderTargetTopIndex(), 0);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
}

TEST_F(SurfaceTest, APopThatEmptiesTheStackDuringTheGUIPassPutsTheGUIViewBack) {
    const int32_t s = Make(16, 8);
    GR_D3D_SetViewPort(3, 4, 5, 6);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    g_InGUIPass = true;
    ASSERT_TRUE(SurfaceResetTarget());
    EXPECT_EQ(Viewport(), (std::vector<int32_t>{0, 0, 16, 8})); // not emptied yet: nothing restored
    ASSERT_TRUE(SurfaceResetTarget());
    g_InGUIPass = false;
    // The whole back buffer with the GUI view, not the viewport saved by the push.
    EXPECT_EQ(Viewport(), (std::vector<int32_t>{0, 0, kSize, kSize}));
    EXPECT_FLOAT_EQ(g_ViewCullRect.right, kSize);
    EXPECT_FLOAT_EQ(GR_GetMatrixPointer(MATRIX_VIEW)->m[12], -kSize / 2);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
}

TEST_F(SurfaceTest, MissingSurfacesAndStagesAreRefusedWithTheirTexts) {
    const int32_t s = Make(4, 4);
    EXPECT_EQ(ErrorOf([] { SurfaceSetTarget(12345, -1); }),
              "Trying to set a surface target that does not exist.");
    EXPECT_EQ(ErrorOf([&] { SurfaceSetTarget(s, 12345); }),
              "Trying to use a depth buffer of a surface target that does not exist.");
    EXPECT_FALSE(GR_Surface_SetTarget(4, s, -1));
    EXPECT_NE(Console().find("surface_set_target failing as stage not valid 4 0\n"), std::string::npos);
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(DrawSurfacePartExt(12345, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1)); }),
              "Trying to use non-existing surface.");
    EXPECT_EQ(GR_Surface_StackCount(), 0);
}

TEST_F(SurfaceTest, APopWhoseCameraWasDestroyedFallsBackToTheSavedRectangle) {
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->BuildOrthoView(100, 50, 40, 30, 0);
    g_CameraManager.SetActiveCamera(camera->GetId());
    const int32_t s = Make(8, 8);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    EXPECT_EQ(GR_Surface_StackEntry(0)->cameraId, camera->GetId());
    g_CameraManager.DestroyCamera(camera->GetId());
    EXPECT_EQ(GR_Surface_StackEntry(0)->cameraId, -2);
    ASSERT_TRUE(SurfaceResetTarget());
    const CCamera* active = g_CameraManager.GetActiveCamera();
    ASSERT_NE(active, nullptr);
    EXPECT_FLOAT_EQ(active->GetViewX(), 100);
    EXPECT_FLOAT_EQ(active->GetViewWidth(), 40);
    EXPECT_NEAR(g_ViewArea.x, 100, 1e-3);
    EXPECT_NEAR(g_ViewArea.height, 30, 1e-3);
}

TEST_F(SurfaceTest, ASurvivingCameraComesBackWithItsMatrices) {
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->BuildOrthoView(10, 20, 64, 48, 0);
    g_CameraManager.SetActiveCamera(camera->GetId());
    const Matrix44 view = camera->GetViewMat();
    const int32_t s = Make(8, 8);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    EXPECT_NE(g_CameraManager.GetActiveCamera(), camera); // the default camera shows the surface
    ASSERT_TRUE(SurfaceResetTarget());
    EXPECT_EQ(g_CameraManager.GetActiveCamera(), camera);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera->GetViewMat().m[i], view.m[i]);
    EXPECT_NEAR(g_ViewArea.x, 10, 1e-3);
    g_CameraManager.SetActiveCamera(-1);
    g_CameraManager.DestroyCamera(camera->GetId());
}

TEST_F(SurfaceTest, AFirstUseAsTargetClearsTheSurfaceOnce) {
    const int32_t s = Make(2, 2);
    const std::vector<uint32_t> texels = {1, 2, 3, 4};
    GR_Texture_WriteRect(texels.data(), Colour(s), 0, 0, 2, 2);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    ASSERT_TRUE(SurfaceResetTarget());
    uint8_t* read = GR_Texture_ReadRect(Colour(s), 0, 0, 2, 2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(read, read + 16), std::vector<uint8_t>(16, 0));
    MemMgr_Free(read);
    GR_Texture_WriteRect(texels.data(), Colour(s), 0, 0, 2, 2);
    ASSERT_TRUE(SurfaceSetTarget(s, -1));
    ASSERT_TRUE(SurfaceResetTarget());
    read = GR_Texture_ReadRect(Colour(s), 0, 0, 2, 2);
    EXPECT_EQ(read[4], 2);
    MemMgr_Free(read);
}

TEST_F(SurfaceTest, AReadPartlyOutsideIsTheRequestedSizeWithZerosOutside) {
    const int32_t s = Make(4, 4);
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; ++i) texels[i] = 0xFF000000u | i;
    GR_Texture_WriteRect(texels.data(), Colour(s), 0, 0, 4, 4);
    TBitmap* bitmap = GR_Surface_Screenshot_Part(s, 2, -1, 4, 3);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NE(
        Console().find("Trying to grab data from outside surface bounds: x = 2, y = -1, w = 4, h = 3\n"),
        std::string::npos);
    EXPECT_EQ(bitmap->GetWidth(), 4);
    EXPECT_EQ(bitmap->GetHeight(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint32_t v;
            memcpy(&v, bitmap->Pixels() + (y * bitmap->RowSize() + x * 4), 4);
            const int sx = 2 + x, sy = y - 1;
            EXPECT_EQ(v, sx < 4 && sy >= 0 ? texels[sy * 4 + sx] : 0u) << x << ", " << y;
        }
    }
    delete bitmap;
    // Sizes no block can have, and formats other than rgba8unorm, give none.
    EXPECT_EQ(GR_Surface_Screenshot_Part(s, 0, 0, 0, 4), nullptr);
    EXPECT_EQ(GR_Surface_Screenshot_Part(s, 0, 0, 70000, 70000), nullptr);
    EXPECT_EQ(GR_Surface_Screenshot_Part(Make(2, 2, TEXFMT_R8), 0, 0, 2, 2), nullptr);
    EXPECT_NE(
        Console().find("GR_Surface_Screenshot_Part - can't add surface with format surface_r8unorm, must be "
                       "surface_rgba8unorm\n"),
        std::string::npos);
}

TEST_F(SurfaceTest, ADeviceResetWithSurfacesPushedEmptiesBothStacks) {
    const int32_t a = Make(8, 8), b = Make(4, 4), c = Make(4, 4);
    ASSERT_TRUE(SurfaceSetTarget(a, -1));
    ASSERT_TRUE(SurfaceSetTarget(b, -1));
    ASSERT_TRUE(GR_Surface_SetTarget(1, c, -1));
    ASSERT_TRUE(Graphics_ResetDevice());
    EXPECT_EQ(GR_Surface_StackCount(), 0);
    EXPECT_EQ(GR_Surface_Count(), 0);
    EXPECT_EQ(GR_RenderTargetTopIndex(), 0);
    for (int stage = 0; stage < 4; ++stage) EXPECT_EQ(GR_Surface_GetTargetExt(stage), -1);
    const RenderTargetEntry& top = GR_RenderTargetTop();
    EXPECT_EQ(top.colours[0], GR_ScreenTexture());
    for (int slot = 1; slot < 4; ++slot) EXPECT_EQ(top.colours[slot], nullptr);
    // Drawing and clearing go on into the frame's target with nothing freed bound.
    Graphics_Clear(0, 1.0f, 0, kClearColour);
    EXPECT_FALSE(ErrorOf([] { EXPECT_FALSE(SurfaceResetTarget()); }).empty());
}

// A 32 x 32 checkerboard of 4-pixel cells drawn turned by 30 degrees and scaled 1.5 into a second
// surface, compared with the image computed here by mapping every pixel centre back onto the board
// (pixels within a fiftieth of a pixel of an edge are not compared).
class SurfacePixelsTest : public SurfaceTest {
protected:
    void SetUp() override { Start("gl"); }
};

TEST_F(SurfacePixelsTest, ACheckerboardDrawnTurnedAndScaledIntoASurfaceMatchesItsComputedImage) {
    constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;
    const int32_t board = Make(32, 32), canvas = Make(96, 96);
    std::vector<uint32_t> texels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) texels[y * 32 + x] = ((x / 4 + y / 4) % 2) ? kBlue : kRed;
    GR_Texture_WriteRect(texels.data(), Colour(board), 0, 0, 32, 32);
    Colour(board)->flags &= ~kTexNeedsClear; // the board is drawn from, never into
    for (int k : {SS_MAGFILTER, SS_MINFILTER}) RenderStateManager::SetSamplerState(0, k, 0);

    const float x0 = 40.25f, y0 = 10.125f, scale = 1.5f, degrees = 30.0f;
    ASSERT_TRUE(SurfaceSetTarget(canvas, -1));
    DrawSurfaceGeneral(board, 0, 0, 32, 32, x0, y0, scale, scale, degrees, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                       0xFFFFFF, 1);
    ASSERT_TRUE(SurfaceResetTarget());
    TBitmap* bitmap = GR_Surface_Screenshot_Part(canvas, 0, 0, 96, 96);
    ASSERT_NE(bitmap, nullptr);

    const double a = degrees * 0.017453292, c = std::cos(a), s = std::sin(a);
    int compared = 0, wrong = 0;
    for (int py = 0; py < 96; ++py) {
        for (int px = 0; px < 96; ++px) {
            // p = (px + 0.5 - x0, py + 0.5 - y0) = R (u s, v s) with R = [c s; -s c].
            const double p = px + 0.5 - x0, q = py + 0.5 - y0;
            const double u = (c * p - s * q) / scale, v = (s * p + c * q) / scale;
            auto nearEdge = [](double t) {
                const double cell = t / 4.0;
                return std::fabs(cell - std::round(cell)) * 4.0 < 0.02 * 4.0;
            };
            if (nearEdge(u) || nearEdge(v)) continue;
            uint32_t expected = 0;
            if (u > 0 && u < 32 && v > 0 && v < 32) expected = texels[int(v) * 32 + int(u)];
            uint32_t got;
            memcpy(&got, bitmap->Pixels() + py * bitmap->RowSize() + px * 4, 4);
            ++compared;
            if (got != expected && ++wrong <= 8)
                ADD_FAILURE() << "pixel " << px << ", " << py << ": " << std::hex << got << " expected "
                              << expected;
        }
    }
    delete bitmap;
    EXPECT_GT(compared, 8000);
    EXPECT_EQ(wrong, 0);
}

TEST_F(SurfacePixelsTest, APlaceholderIsADiscInTheDrawColourOnATransparentSquare) {
    const int32_t surfacesBefore = GR_Surface_Count();
    const int32_t index = Sprite_AddNew(nullptr);
    g_DrawState.colour = 0xFF00FF00u; // green, the same word in either byte order
    ASSERT_EQ(Sprite_MakePlaceholder(index), index);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->frameCount, 1);
    EXPECT_EQ(sprite->width, 64);
    EXPECT_EQ(sprite->height, 64);
    EXPECT_EQ(sprite->xOrigin, 0);
    EXPECT_EQ(sprite->yOrigin, 0);
    ASSERT_EQ(sprite->bitmaps.size(), 1u);
    const CBitmap32& image = *sprite->bitmaps[0];
    ASSERT_EQ(image.GetWidth(), 64);
    const struct {
        int x, y;
        bool inside;
    } points[] = {{32, 32, true}, {4, 32, true},   {32, 60, true},
                  {0, 0, false},  {63, 63, false}, {60, 4, false}};
    for (const auto& p : points) {
        const uint32_t texel = image.Pixels()[p.y * 64 + p.x];
        EXPECT_EQ(texel >> 24, p.inside ? 0xFFu : 0u) << p.x << ", " << p.y;
        if (p.inside) {
            EXPECT_EQ(texel & 0xFFFFFFu, 0x00FF00u) << p.x << ", " << p.y;
        }
    }
    // The temporary surface is gone and no target is left pushed.
    EXPECT_EQ(GR_Surface_Count(), surfacesBefore);
    EXPECT_EQ(GR_Surface_StackCount(), 0);
    EXPECT_EQ(Sprite_MakePlaceholder(Sprite_Count() + 5), -1);
    Sprite_FreeAll();
}

} // namespace
} // namespace draw_test
