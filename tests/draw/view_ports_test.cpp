// Window points and room points: the letterbox of the application surface, the view-port table the
// frame draw fills, the search over overlapping views, the cameras' mappings both ways, and the
// divisors of 0 that must leave the outputs alone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "draw/app_surface_state.h"
#include "draw/camera.h"
#include "draw/camera_manager.h"
#include "draw/room_draw_state.h"
#include "draw/screen_size.h"
#include "draw/view_ports.h"
#include "gfx/display.h"
#include "platform/shared_block/shared_block.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"

namespace {

class ViewPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SKARROW_GPU", "null", 1);
        SharedRunnerBlock_SetDefaults(g_pSharedRunnerBlock);
        ViewPort_ResetAll();
        g_RoomDrawState = RoomDrawState{};
        g_AppSurfaceState = AppSurfaceState{};
        g_MouseStateHooks.windowPosition = [](int32_t device, int32_t* x, int32_t* y) {
            *x = s_mouseX + device, *y = s_mouseY;
            return true;
        };
    }
    void TearDown() override {
        if (CurrentRoom == &room) CurrentRoom = nullptr;
        g_CameraManager.Clear();
        ViewPort_ResetAll(); // later tests in this process expect no ports
        Display_Shutdown();
        g_KeepAspect = false;
        g_MouseStateHooks = {};
    }

    // An offscreen display whose back buffer and client area have the size.
    static void StartDisplay(int width, int height) {
        ASSERT_TRUE(GR_D3D_Init(nullptr, width, height, 0));
        ASSERT_EQ(Display_BackBufferWidth(), width);
        ASSERT_EQ(g_pSharedRunnerBlock->clientWidth, width);
    }

    // View n of the running room, visible, with a camera showing the room rectangle.
    RoomView& AddView(int n, int px, int py, int pw, int ph, int vx, int vy, int vw, int vh) {
        RoomView& v = room.m_views[n];
        v.visible = true;
        v.xport = px, v.yport = py, v.wport = pw, v.hport = ph;
        v.xview = float(vx), v.yview = float(vy), v.wview = float(vw), v.hview = float(vh);
        CameraViewRecord record{vx, vy, vw, vh, 32, 32, -1, -1, -1};
        v.cameraID = g_CameraManager.CreateFromRoomView(record)->GetId();
        return v;
    }

    void RunRoomWithViews() {
        room.m_enableViews = true;
        CurrentRoom = &room;
        ViewPorts_RecordRoomViews();
    }

    static inline int32_t s_mouseX = 0, s_mouseY = 0;
    CRoom room;
};

TEST_F(ViewPortsTest, KeepAspectPutsBarsAroundTheApplicationSurface) {
    StartDisplay(1920, 1200);
    g_AppSurfaceState.width = 1920, g_AppSurfaceState.height = 1080;
    int32_t offX = 0, offY = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Letterbox_GetOffsets(&offX, &offY);
    EXPECT_EQ(offY, 0) << "no bars while the surface is not in use";
    g_AppSurfaceState.inUse = true;
    Letterbox_GetOffsets(&offX, &offY);
    EXPECT_EQ(offY, 0) << "nor without keep-aspect";

    g_KeepAspect = true;
    Letterbox_GetOffsets(&offX, &offY);
    EXPECT_EQ(offX, 0);
    EXPECT_EQ(offY, 60);
    AppSurface_GetDrawRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(y1, 60);
    EXPECT_EQ(y2, 1140);
    EXPECT_EQ(x2, 1920);

    // A window point in the top bar lies above the port.
    AddView(0, 0, 0, 1920, 1080, 0, 0, 1920, 1080);
    RunRoomWithViews();
    int32_t px = 0, py = 0;
    ASSERT_TRUE(WindowToRoomForView(0, 100, 30, false, &px, &py));
    EXPECT_EQ(px, 100);
    EXPECT_EQ(py, -30);

    // A narrower surface gets bars at the sides; the half pixel rounds to even.
    g_AppSurfaceState.width = 1275, g_AppSurfaceState.height = 1200;
    Letterbox_GetOffsets(&offX, &offY);
    EXPECT_EQ(offY, 0);
    EXPECT_EQ(offX, 322) << "322.5 rounds to the even 322";
}

TEST_F(ViewPortsTest, OverlappingViewsMapThroughTheHigherNumberedOne) {
    StartDisplay(640, 480);
    AddView(0, 0, 0, 640, 480, 0, 0, 640, 480);
    AddView(1, 320, 0, 320, 240, 2000, 1000, 160, 120); // the top-right quarter, zoomed in
    RunRoomWithViews();
    EXPECT_FLOAT_EQ(g_RoomDrawState.portScaleX, 1.0f);
    int32_t x = 0, y = 0;

    // Inside both ports: view 1 answers.
    EXPECT_EQ(WindowViewAt(400, 100), 1);
    EXPECT_EQ(WindowToRoom(400, 100, true, &x, &y), 1);
    EXPECT_EQ(x, 2000 + (400 - 320) / 2);
    // Only view 0 holds it.
    EXPECT_EQ(WindowToRoom(100, 300, true, &x, &y), 0);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 300);
    // Outside every port: no view, the outputs keep the lowest view's answer.
    EXPECT_EQ(WindowToRoom(700, 100, true, &x, &y), -1);
    EXPECT_EQ(x, 700);
    EXPECT_EQ(WindowViewRecordAt(700, 100, true, &x, &y), nullptr);
    EXPECT_EQ(WindowViewRecordAt(400, 100, true, &x, &y), &room.m_views[1]);

    // A view drawn to a surface of its own takes no part.
    room.m_views[1].surfaceId = 3;
    EXPECT_EQ(WindowViewAt(400, 100), 0);

    // Back from the room to the port: view 1's camera puts room (2040, 1030) at port (400, 60).
    int32_t wx = 0, wy = 0;
    RoomToWindowForView(1, 2040.0f, 1030.0f, &wx, &wy);
    EXPECT_EQ(wx, 400);
    EXPECT_NEAR(wy, 60, 1);
    RoomToWindowForView(5, 12.5f, 13.5f, &wx, &wy);
    EXPECT_EQ(wx, 12) << "an inactive view: the room point rounded to even";
    EXPECT_EQ(wy, 14);
}

TEST_F(ViewPortsTest, MouseDevicesAndTheRoom) {
    StartDisplay(640, 480);
    s_mouseX = 123, s_mouseY = 45;
    EXPECT_EQ(MouseGetRoomX(0), 123) << "no running room: the window point unchanged";
    EXPECT_EQ(MouseGetRoomY(0), 45);
    EXPECT_EQ(MouseGetRoomX(10), 0) << "devices 0 to 9 only";
    EXPECT_EQ(MouseGetRoomX(2), 125);

    // A room without views stretches the client area over the room.
    room.m_width = 1280, room.m_height = 960;
    CurrentRoom = &room;
    ViewPorts_RecordRoomViews();
    EXPECT_EQ(MouseGetRoomX(0), 246);
    EXPECT_EQ(MouseGetRoomY(0), 90);
}

TEST_F(ViewPortsTest, DivisorsOfZeroLeaveTheOutputsAlone) {
    StartDisplay(640, 480);
    AddView(0, 0, 0, 640, 480, 0, 0, 640, 480);
    RunRoomWithViews();
    int32_t x = -7, y = -7;
    g_RoomDrawState.portScaleX = 0;
    EXPECT_FALSE(WindowToRoomForView(0, 10, 10, true, &x, &y));
    g_RoomDrawState.portScaleX = 1;
    g_pSharedRunnerBlock->clientWidth = 0; // a minimised window
    EXPECT_FALSE(WindowToRoomForView(0, 10, 10, true, &x, &y));
    EXPECT_EQ(WindowToRoom(10, 10, true, &x, &y), -1);
    room.m_enableViews = false;
    ViewPorts_RecordRoomViews();
    EXPECT_EQ(WindowToRoom(10, 10, true, &x, &y), -1);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    // An empty port or an inactive record writes nothing either.
    g_pSharedRunnerBlock->clientWidth = 640;
    room.m_views[0].wport = 0;
    room.m_enableViews = true;
    ViewPorts_RecordRoomViews();
    EXPECT_FALSE(WindowToRoomForView(0, 10, 10, true, &x, &y));
    EXPECT_FALSE(WindowToRoomForView(40, 10, 10, true, &x, &y));
    EXPECT_EQ(x, -7);
}

TEST_F(ViewPortsTest, PortsReachingPastTheIntegerRangeAreMeasuredWithoutOverflow) {
    // A saved room may hold any 32-bit port numbers; their far edges are summed without wrapping.
    StartDisplay(640, 480);
    RoomView& v = AddView(0, INT32_MAX - 8, -256, 640, INT32_MIN, 0, 0, 640, 480);
    RunRoomWithViews();
    EXPECT_GT(g_RoomDrawState.portScaleX, 0.0f);
    // The port's left edge lies at 2^31 once held in a float: a window point's offset into it is
    // taken in 64 bits and still fits the result.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(WindowToRoomForView(0, 10, 10, false, &x, &y));
    EXPECT_LT(x, 0);
    EXPECT_EQ(y, 10 + 256);
    Window_SetDefaultSize(640, 480);
    Runner_SizeScreenForRoom(); // the right edge is held to the display's width, the bottom to 8
    EXPECT_EQ(Display_GetWidth(), 640);
    Window_SetDefaultSize(-1, -1);
    v.visible = false;
}

} // namespace
