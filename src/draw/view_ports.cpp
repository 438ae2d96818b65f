#include "draw/view_ports.h"

#include <algorithm>
#include <cmath>

#include "draw/app_surface_state.h"
#include "draw/camera.h"
#include "draw/camera_manager.h"
#include "draw/letterbox.h"
#include "draw/room_draw_state.h"
#include "gfx/display.h"
#include "platform/shared_block/shared_block.h"
#include "world/room.h"

AppSurfaceState g_AppSurfaceState;
MouseStateHooks g_MouseStateHooks = {};

namespace {

constexpr int32_t kMouseDevices = 10;

ViewPortRecord g_ViewPorts[kViewPortCount];

// The application surface's size (the back buffer's before it was ever set).
void AppSurfaceSize(float* width, float* height) {
    *width =
        static_cast<float>(g_AppSurfaceState.width > 0 ? g_AppSurfaceState.width : Display_BackBufferWidth());
    *height = static_cast<float>(g_AppSurfaceState.height > 0 ? g_AppSurfaceState.height
                                                              : Display_BackBufferHeight());
}

// A float that an int can hold: finite and in range.
bool Representable(float v) {
    return std::isfinite(v) && v > -2147483648.0f && v < 2147483648.0f;
}

// Window point -> port-space point (the letterbox removed, the client area scaled onto the
// application surface, the port scale divided out) -> false when a divisor is 0.
bool WindowToPortSpace(int32_t windowX, int32_t windowY, float* qx, float* qy) {
    int32_t offX = 0, offY = 0;
    Letterbox_GetOffsets(&offX, &offY);
    float sw = 0, sh = 0;
    AppSurfaceSize(&sw, &sh);
    const int32_t spanX = g_pSharedRunnerBlock->clientWidth - 2 * offX;
    const int32_t spanY = g_pSharedRunnerBlock->clientHeight - 2 * offY;
    const float scaleX = g_RoomDrawState.portScaleX, scaleY = g_RoomDrawState.portScaleY;
    if (spanX == 0 || spanY == 0 || scaleX == 0 || scaleY == 0) return false;
    *qx = static_cast<float>(windowX - offX) * (sw / static_cast<float>(spanX)) / scaleX;
    *qy = static_cast<float>(windowY - offY) * (sh / static_cast<float>(spanY)) / scaleY;
    return Representable(*qx) && Representable(*qy);
}

// Views that take part in window mapping: active records of visible views drawn to the window
// (no target surface of their own).
bool Qualifies(int32_t n) {
    return n >= 0 && n < ROOM_VIEW_COUNT && g_ViewPorts[n].active && CurrentRoom &&
           CurrentRoom->m_views[n].visible && CurrentRoom->m_views[n].surfaceId == -1;
}

bool AnyQualifies() {
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        if (Qualifies(n)) return true;
    }
    return false;
}

// The search of WindowToRoom: qualifying views from the highest; the first whose port holds the
// point ends it. The outputs keep the last view's answer when none does.
int32_t SearchViews(int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y) {
    for (int32_t n = kViewPortCount - 1; n >= 0; --n) {
        if (!Qualifies(n)) continue;
        WindowToRoomForView(n, windowX, windowY, useCamera, x, y);
        float qx = 0, qy = 0;
        if (!WindowToPortSpace(windowX, windowY, &qx, &qy)) continue;
        const float px = static_cast<float>(static_cast<int32_t>(qx));
        const float py = static_cast<float>(static_cast<int32_t>(qy));
        const ViewPortRecord& r = g_ViewPorts[n];
        if (px >= r.portX && px < r.portX + r.portWidth && py >= r.portY && py < r.portY + r.portHeight)
            return n;
    }
    return -1;
}

} // namespace

// ---- The table ----

void ViewPort_Set(int32_t n, const RoomView& view) {
    if (n < 0 || n >= kViewPortCount) return;
    ViewPortRecord& r = g_ViewPorts[n];
    r.active = 1;
    r.viewX = static_cast<int32_t>(view.xview), r.viewY = static_cast<int32_t>(view.yview);
    r.viewWidth = static_cast<int32_t>(view.wview), r.viewHeight = static_cast<int32_t>(view.hview);
    r.portX = static_cast<float>(view.xport), r.portY = static_cast<float>(view.yport);
    r.portWidth = static_cast<float>(view.wport), r.portHeight = static_cast<float>(view.hport);
    r.surfaceId = view.surfaceId;
    r.angle = static_cast<int32_t>(view.angle);
    r.cameraId = view.cameraID;
}

void ViewPort_Clear(int32_t n) {
    if (n >= 0 && n < kViewPortCount) g_ViewPorts[n].active = 0;
}

void ViewPort_ResetAll() {
    for (ViewPortRecord& r : g_ViewPorts) r = ViewPortRecord{};
}

const ViewPortRecord* ViewPort_Get(int32_t n) {
    return n >= 0 && n < kViewPortCount ? &g_ViewPorts[n] : nullptr;
}

void Mouse_GetWindowPosition(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (g_MouseStateHooks.windowPosition) g_MouseStateHooks.windowPosition(device, x, y);
}

// ---- Letterbox ----

namespace {

// The application surface's placement on the back buffer: letterboxed with keep-aspect while the
// surface is in use, else the whole back buffer.
LetterboxRect AppSurfacePlacement() {
    const auto W = static_cast<float>(Display_BackBufferWidth());
    const auto H = static_cast<float>(Display_BackBufferHeight());
    if (!g_KeepAspect || !g_AppSurfaceState.inUse) return {0.0f, 0.0f, W, H};
    float sw = 0, sh = 0;
    AppSurfaceSize(&sw, &sh);
    return Letterbox_Fit(sw, sh, 0.0f, 0.0f, W, H);
}

} // namespace

void Letterbox_GetOffsets(int32_t* offX, int32_t* offY) {
    const LetterboxRect r = AppSurfacePlacement();
    *offX = static_cast<int32_t>(std::nearbyint(r.x));
    *offY = static_cast<int32_t>(std::nearbyint(r.y));
}

void AppSurface_GetDrawRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const LetterboxRect r = AppSurfacePlacement();
    const float left = std::nearbyint(r.x), top = std::nearbyint(r.y);
    *x1 = static_cast<int32_t>(left), *y1 = static_cast<int32_t>(top);
    *x2 = static_cast<int32_t>(std::nearbyint(r.width + left));
    *y2 = static_cast<int32_t>(std::nearbyint(r.height + top));
}

// ---- Conversions ----

bool WindowToRoomForView(int32_t n, int32_t windowX, int32_t windowY, bool useCamera, int32_t* x,
                         int32_t* y) {
    if (n < 0 || n >= kViewPortCount) return false;
    const ViewPortRecord& r = g_ViewPorts[n];
    if (!r.active || r.portWidth == 0 || r.portHeight == 0) return false;
    float qx = 0, qy = 0;
    if (!WindowToPortSpace(windowX, windowY, &qx, &qy)) return false;
    // A port may lie anywhere in the 32-bit range: the offset into it is taken in 64 bits.
    const int64_t px = static_cast<int64_t>(static_cast<int32_t>(qx)) - static_cast<int64_t>(r.portX);
    const int64_t py = static_cast<int64_t>(static_cast<int32_t>(qy)) - static_cast<int64_t>(r.portY);
    CCamera* camera = useCamera ? g_CameraManager.GetCamera(r.cameraId) : nullptr;
    if (!camera) {
        if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) return false;
        *x = static_cast<int32_t>(px), *y = static_cast<int32_t>(py);
        return true;
    }
    if (camera->IsDirty()) camera->RebuildMatrices();
    const float nx = static_cast<float>(px) / r.portWidth * 2.0f - 1.0f;
    const float ny = static_cast<float>(py) / r.portHeight * 2.0f - 1.0f;
    // (nx, ny, 0, 1) as a row vector times the inverse view-projection, without dividing by w.
    const float* m = camera->GetInvViewProjMat().m;
    const float rx = nx * m[0] + ny * m[4] + m[12];
    const float ry = nx * m[1] + ny * m[5] + m[13];
    if (!Representable(rx + 0.5f) || !Representable(ry + 0.5f)) return false;
    *x = static_cast<int32_t>(rx + 0.5f);
    *y = static_cast<int32_t>(ry + 0.5f);
    return true;
}

void RoomToWindowForView(int32_t n, float roomX, float roomY, int32_t* x, int32_t* y) {
    *x = static_cast<int32_t>(std::nearbyint(roomX));
    *y = static_cast<int32_t>(std::nearbyint(roomY));
    if (n < 0 || n >= kViewPortCount) return;
    const ViewPortRecord& r = g_ViewPorts[n];
    if (!r.active || r.viewWidth == 0 || r.viewHeight == 0) return;
    CCamera* camera = g_CameraManager.GetCamera(r.cameraId);
    if (!camera) return;
    const float* m = camera->GetViewProjMat().m;
    const float X = roomX * m[0] + roomY * m[4] + m[12];
    const float Y = roomX * m[1] + roomY * m[5] + m[13];
    const float W = roomX * m[3] + roomY * m[7] + m[15];
    const float px = (X / W * 0.5f + 0.5f) * r.portWidth + r.portX;
    const float py = (Y / W * 0.5f + 0.5f) * r.portHeight + r.portY;
    // A point at w = 0 has no place in the port: the rounded room point stays.
    if (!Representable(px) || !Representable(py)) return;
    *x = static_cast<int32_t>(px);
    *y = static_cast<int32_t>(py);
}

int32_t WindowToRoom(int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y) {
    if (CurrentRoom && AnyQualifies()) return SearchViews(windowX, windowY, useCamera, x, y);
    int32_t offX = 0, offY = 0;
    Letterbox_GetOffsets(&offX, &offY);
    const int32_t spanX = g_pSharedRunnerBlock->clientWidth - 2 * offX;
    const int32_t spanY = g_pSharedRunnerBlock->clientHeight - 2 * offY;
    if (!CurrentRoom) {
        *x = windowX - offX, *y = windowY - offY;
        return -1;
    }
    if (spanX == 0 || spanY == 0) return -1;
    const float rx = static_cast<float>(windowX - offX) * static_cast<float>(CurrentRoom->m_width) / spanX;
    const float ry = static_cast<float>(windowY - offY) * static_cast<float>(CurrentRoom->m_height) / spanY;
    if (Representable(rx)) *x = static_cast<int32_t>(rx);
    if (Representable(ry)) *y = static_cast<int32_t>(ry);
    return -1;
}

int32_t WindowViewAt(int32_t windowX, int32_t windowY) {
    if (!CurrentRoom || !AnyQualifies()) return -1;
    int32_t x = 0, y = 0;
    return SearchViews(windowX, windowY, false, &x, &y);
}

RoomView* WindowViewRecordAt(int32_t windowX, int32_t windowY, bool useCamera, int32_t* x, int32_t* y) {
    if (!CurrentRoom || !AnyQualifies()) return nullptr;
    const int32_t n = SearchViews(windowX, windowY, useCamera, x, y);
    return n >= 0 ? &CurrentRoom->m_views[n] : nullptr;
}

int32_t MouseGetRoomX(int32_t device) {
    if (device < 0 || device >= kMouseDevices) return 0;
    int32_t wx = 0, wy = 0;
    Mouse_GetWindowPosition(device, &wx, &wy);
    if (!CurrentRoom) return wx;
    int32_t x = wx, y = wy;
    WindowToRoom(wx, wy, true, &x, &y);
    return x;
}

int32_t MouseGetRoomY(int32_t device) {
    if (device < 0 || device >= kMouseDevices) return 0;
    int32_t wx = 0, wy = 0;
    Mouse_GetWindowPosition(device, &wx, &wy);
    if (!CurrentRoom) return wy;
    int32_t x = wx, y = wy;
    WindowToRoom(wx, wy, true, &x, &y);
    return y;
}

// ---- The frame draw's records ----

void ViewPorts_RecordRoomViews() {
    if (!CurrentRoom) return;
    if (!CurrentRoom->m_enableViews) {
        for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) ViewPort_Clear(n);
        return;
    }
    float left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        const RoomView& view = CurrentRoom->m_views[n];
        if (!view.visible) {
            ViewPort_Clear(n);
            continue;
        }
        ViewPort_Set(n, view);
        left = std::min(left, static_cast<float>(view.xport));
        top = std::min(top, static_cast<float>(view.yport));
        right = std::max(right, static_cast<float>(double(view.xport) + view.wport)); // no 32-bit overflow
        bottom = std::max(bottom, static_cast<float>(double(view.yport) + view.hport));
    }
    float sw = 0, sh = 0;
    AppSurfaceSize(&sw, &sh);
    // Ports spanning nothing (or no visible view) leave the scale at 1 rather than divide by 0.
    g_RoomDrawState.portScaleX = right - left > 0 ? sw / (right - left) : 1.0f;
    g_RoomDrawState.portScaleY = bottom - top > 0 ? sh / (bottom - top) : 1.0f;
}
