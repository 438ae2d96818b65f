// The GUI transform (GUI points onto the back buffer through the application surface's letterbox,
// sizes of 0 kept finite) and the cache of camera states for rectangles.
#include <cmath>

#include "draw/app_surface_state.h"
#include "draw/camera_manager.h"
#include "draw/camera_rect.h"
#include "draw/gui_pass.h"
#include "draw/letterbox.h"
#include "draw_fixture.h"

namespace draw_test {
namespace {

class GuiTransformTest : public ::testing::Test {
protected:
    void Start(int width, int height) {
        setenv("SKARROW_GPU", "null", 1);
        ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, 0));
    }
    void TearDown() override {
        GUI_Reset();
        g_AppSurfaceState = AppSurfaceState{};
        CameraRectCache_Clear();
        g_CameraManager.Reset();
        if (GR_D3D_Device) Display_Shutdown();
    }
    // The window pixel of a GUI point.
    static void ToWindow(float gx, float gy, float* wx, float* wy) {
        Matrix44 view, inverse;
        float sx, sy, ox, oy;
        GUI_BuildMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
        *wx = gx * view.m[0] + view.m[12] + Display_BackBufferWidth() * 0.5f;
        *wy = gy * view.m[5] + view.m[13] + Display_BackBufferHeight() * 0.5f;
        // The inverse takes the pixel back.
        EXPECT_NEAR(*wx * inverse.m[0] + inverse.m[12], gx, 1e-3);
        EXPECT_NEAR(*wy * inverse.m[5] + inverse.m[13], gy, 1e-3);
    }
};

TEST_F(GuiTransformTest, AGuiSizeSpansTheBackBuffer) {
    Start(1920, 1080);
    GUI_SetSize(1280, 720);
    float x = 0, y = 0;
    ToWindow(1280, 720, &x, &y);
    EXPECT_FLOAT_EQ(x, 1920);
    EXPECT_FLOAT_EQ(y, 1080);
    int32_t rect[4];
    GUI_GetVisibleRect(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 1280);
    EXPECT_EQ(rect[3], 720);
    EXPECT_EQ(GUI_GetWidth(), 1280);
}

TEST_F(GuiTransformTest, MaximiseAndSizesOfZero) {
    Start(640, 480);
    const float two[2] = {2, 3};
    GUI_SetMaximise(2, two);
    EXPECT_EQ(GUI_GetWidth(), 320);
    EXPECT_EQ(GUI_GetHeight(), 160);
    const float keep[2] = {-1, -1};
    GUI_SetMaximise(2, keep);
    EXPECT_EQ(GUI_GetWidth(), 640);

    GUI_SetSize(0, 0);
    int32_t rect[4] = {1, 1, 1, 1};
    GUI_GetVisibleRect(rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[2], 0);
    Matrix44 view, inverse;
    float sx, sy, ox, oy;
    GUI_BuildMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
    for (float v : inverse.m) EXPECT_TRUE(std::isfinite(v));
}

TEST_F(GuiTransformTest, LetterboxPlacement) {
    const LetterboxRect tall = Letterbox_Fit(640, 360, 0, 0, 640, 480);
    EXPECT_FLOAT_EQ(tall.y, 60);
    EXPECT_FLOAT_EQ(tall.height, 360);
    const LetterboxRect wide = Letterbox_Fit(640, 480, 0, 0, 1280, 480);
    EXPECT_FLOAT_EQ(wide.x, 320);
    EXPECT_FLOAT_EQ(wide.width, 640);
    const LetterboxRect same = Letterbox_Fit(0, 0, 1, 2, 3, 4);
    EXPECT_FLOAT_EQ(same.width, 3);
}

TEST_F(GuiTransformTest, CameraStatesForRectanglesAreCachedLeastRecentlyUsedOut) {
    Start(64, 64);
    Camera_CreateDefault();
    CameraRectCache_Clear();
    for (int i = 0; i < 16; ++i) {
        CameraRectCache_SetFrame(i);
        Camera_SetDefaultToRect(float(i), 0, 100, 100, 0);
    }
    EXPECT_EQ(CameraRectCache_Count(), 16);
    // A hit within the tolerance keeps the count and refreshes entry 0.
    CameraRectCache_SetFrame(20);
    Camera_SetDefaultToRect(0.000001f, 0, 100, 100, 0);
    EXPECT_EQ(CameraRectCache_Count(), 16);
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetViewX(), 0);
    // A miss replaces the least recently used (x = 1); x = 0 stays cached.
    Camera_SetDefaultToRect(500, 0, 100, 100, 0);
    EXPECT_EQ(CameraRectCache_Count(), 16);
    Camera_SetDefaultToRect(7, 0, 100, 100, 0);
    EXPECT_FLOAT_EQ(g_CameraManager.GetActiveCamera()->GetViewX(), 7);
    EXPECT_FLOAT_EQ(g_CameraManager.GetActiveCamera()->GetViewWidth(), 100);
}

} // namespace
} // namespace draw_test
