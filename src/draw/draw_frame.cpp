#include "draw/draw_frame.h"

#include "base/profiler_hook.h"
#include "base/timing.h"
#include "draw/app_surface_state.h"
#include "draw/camera_manager.h"
#include "draw/camera_rect.h"
#include "draw/draw_clear.h"
#include "draw/gui_pass.h"
#include "draw/layer_draw.h"
#include "draw/room_draw_state.h"
#include "draw/surface_stack.h"
#include "draw/surface_table.h"
#include "draw/view_ports.h"
#include "draw/window_state.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/sprite.h"
#include "gfx/vertex_builder.h"
#include "runtime/error_report.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/instance.h"
#include "world/layers/layer_records.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/variable_builtin.h"

namespace {

// Layer masks: the kinds of layer a walk visits.
constexpr int32_t kMaskRoomAndUI = LAYER_KIND_ROOM | LAYER_KIND_UI;
constexpr int32_t kMaskScreenUI = LAYER_KIND_SCREEN_UI;

int64_t g_FrameNumber = 0;
int64_t g_TargetTime = 0;

bool RoomClearsDisplay() {
    return CurrentRoom && CurrentRoom->m_clearDisplayBuffer;
}

void ClearToWindowColour() {
    GR_Draw_Clear(g_Window.colour);
}

void SetCullRect(const float rect[4]) {
    g_ViewCullRect = {rect[0], rect[1], rect[2], rect[3]};
}

// A draw event over the layers of the mask, then the deferred changes its events asked for.
void DrawEventPass(const float rect[4], int32_t subtype, int32_t mask) {
    Layer_PerformDrawEvent(rect, EVENT_DRAW, subtype, mask);
    Runner_ApplyDeferredChanges();
}

// The Draw walk over the layers of the mask with rect as the culling rectangle, then the deferred
// changes.
void DrawLayersPass(const float rect[4], int32_t mask) {
    SetCullRect(rect);
    Layer_DrawLayers(mask);
    Runner_ApplyDeferredChanges();
}

// LEAST(ui): UI layers lay themselves out for a rectangle and a kind (2 room space, 4 screen space)
// once the UI layers exist; until then there is nothing to lay out.
void UILayers_Layout(const float[4], int32_t) {}

int32_t Round(float v) {
    return static_cast<int32_t>(v + 0.5f);
}

// A camera's begin script, then the camera (looked up again: the script may have destroyed it)
// applied -> the camera, or null when there is none any more.
CCamera* BeginCamera(CCamera* camera) {
    if (!camera) return nullptr;
    const int32_t id = camera->GetId();
    camera->RunBeginScript();
    camera = g_CameraManager.GetCamera(id);
    if (camera) camera->Apply();
    return camera;
}

void CullRectOut(float out[4]) {
    out[0] = g_ViewCullRect.left, out[1] = g_ViewCullRect.top;
    out[2] = g_ViewCullRect.right, out[3] = g_ViewCullRect.bottom;
}

void DrawView(const RoomView& view) {
    float viewWidth = 0, viewHeight = 0;
    bool pushed = false;
    const SurfaceEntry* surface = view.surfaceId != -1 ? GR_Surface_Get(view.surfaceId) : nullptr;
    if (surface) {
        VertexBuilder_Flush();
        g_CameraManager.SetActiveCamera(view.cameraID);
        pushed = GR_Surface_SetTarget(0, view.surfaceId, -1);
        surface = GR_Surface_Get(view.surfaceId);
    }
    if (pushed && surface) {
        GR_D3D_SetViewPort(0, 0, surface->width, surface->height);
        viewWidth = static_cast<float>(surface->width), viewHeight = static_cast<float>(surface->height);
    } else {
        const float sx = g_RoomDrawState.portScaleX, sy = g_RoomDrawState.portScaleY;
        GR_D3D_SetViewPort(Round(float(view.xport) * sx), Round(float(view.yport) * sy),
                           Round(float(view.wport) * sx), Round(float(view.hport) * sy));
        viewWidth = static_cast<float>(view.wport), viewHeight = static_cast<float>(view.hport);
    }
    GR_D3D_GetViewPort(g_RoomDrawState.viewport);
    g_CameraManager.SetActiveCamera(view.cameraID);
    if (CCamera* camera = BeginCamera(g_CameraManager.GetActiveCamera())) {
        viewWidth = camera->GetViewWidth(), viewHeight = camera->GetViewHeight();
    }
    float rect[4];
    CullRectOut(rect);
    Runner_DrawRoomView(rect, viewWidth, viewHeight);
    g_CameraManager.SetActiveCamera(view.cameraID);
    if (CCamera* camera = g_CameraManager.GetActiveCamera()) camera->RunEndScript();
    g_CameraManager.SetActiveCamera(-1);
    if (pushed) SurfaceResetTarget();
}

void DrawViews() {
    if (CurrentRoom->m_clearViewportBackground) ClearToWindowColour();
    for (int32_t v = 0; v < ROOM_VIEW_COUNT && CurrentRoom; ++v) {
        g_RoomDrawState.currentView = v;
        const RoomView& view = CurrentRoom->m_views[v];
        if (!view.visible) continue;
        DrawView(view);
    }
    VertexBuilder_Flush();
}

void DrawWithoutViews() {
    g_RoomDrawState.currentView = 0;
    VertexBuilder_Flush();
    const AppSurfaceState& app = g_AppSurfaceState;
    GR_D3D_SetViewPort(0, 0, app.width, app.height);
    GR_D3D_GetViewPort(g_RoomDrawState.viewport);
    Camera_SetDefaultToRect(0.0f, 0.0f, float(CurrentRoom->m_width), float(CurrentRoom->m_height), 0.0f);
    float viewWidth = static_cast<float>(app.width), viewHeight = static_cast<float>(app.height);
    if (CCamera* camera = BeginCamera(g_CameraManager.GetActiveCamera())) {
        viewWidth = camera->GetViewWidth(), viewHeight = camera->GetViewHeight();
    }
    float rect[4];
    CullRectOut(rect);
    Runner_DrawRoomView(rect, viewWidth, viewHeight);
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraID);
    if (!camera) camera = g_CameraManager.GetFallbackCamera();
    if (camera) camera->RunEndScript();
    g_CameraManager.SetActiveCamera(-1);
}

void GuiPass() {
    g_InGUIPass = true;
    // The back buffer's viewport, the GUI projection and view, the visible GUI rectangle as the
    // culling rectangle.
    GUI_RestoreMatrices();
    float rect[4];
    CullRectOut(rect);
    UILayers_Layout(rect, LAYER_KIND_SCREEN_UI);
    Runner_ApplyDeferredChanges();
    DrawEventPass(rect, EVENT_DRAW_BEGIN, kMaskScreenUI);
    DrawEventPass(rect, EVENT_DRAW_GUI_BEGIN, kMaskRoomAndUI);
    DrawLayersPass(rect, kMaskScreenUI);
    DrawEventPass(rect, EVENT_DRAW_GUI, kMaskRoomAndUI);
    DrawEventPass(rect, EVENT_DRAW_END, kMaskScreenUI);
    DrawEventPass(rect, EVENT_DRAW_GUI_END, kMaskRoomAndUI);
    g_InGUIPass = false;
}

void DrawCursor(int width, int height) {
    CSprite* sprite = g_CursorSprite >= 0 ? Sprite_Get(g_CursorSprite) : nullptr;
    if (!sprite) return;
    Matrix44 view;
    Matrix_Identity(&view);
    view.m[12] = -static_cast<float>(width) * 0.5f;
    view.m[13] = -static_cast<float>(height) * 0.5f;
    view.m[14] = 16000.0f;
    GR_SetMatrix(MATRIX_VIEW, view);
    int32_t x = 0, y = 0;
    Mouse_GetWindowPosition(0, &x, &y);
    const bool cullOff = g_SpriteCullOff;
    g_SpriteCullOff = true;
    sprite->Draw(static_cast<float>(static_cast<int32_t>(g_FrameNumber)), static_cast<float>(x),
                 static_cast<float>(y), 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    g_SpriteCullOff = cullOff;
}

} // namespace

void DrawFrame_SetFrameNumber(int64_t frame) {
    g_FrameNumber = frame;
}

int64_t DrawFrame_TargetTime() {
    return g_TargetTime;
}

void DrawFrame_ResetTargetTime() {
    g_TargetTime = 0;
}

void Views_PrepareFrame() {
    if (!CurrentRoom) return;
    if (CurrentRoom->m_enableViews) {
        for (int32_t v = 0; v < ROOM_VIEW_COUNT && CurrentRoom; ++v) {
            const RoomView& view = CurrentRoom->m_views[v];
            if (!view.visible || view.cameraID == -1) continue;
            CCamera* camera = g_CameraManager.GetCamera(view.cameraID);
            if (!camera) continue;
            g_RoomDrawState.currentView = v;
            camera->Update();
        }
        g_RoomDrawState.currentView = 0;
    }
    ViewPorts_RecordRoomViews();
}

void Runner_DrawRoomView(const float rect[4], float viewWidth, float viewHeight) {
    ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_DRAW_THE_ROOM);
    SetCullRect(rect);
    if (RoomClearsDisplay()) {
        const int64_t start = Timing_Time();
        VertexBuilder_Flush();
        Graphics_Clear(0, 1.0f, 0, kClearDepthBuffer | kClearStencilBuffer);
        g_TargetTime += Timing_Time() - start;
    }
    const float layout[4] = {0.0f, 0.0f, viewWidth, viewHeight};
    UILayers_Layout(layout, LAYER_KIND_UI);
    DrawEventPass(rect, EVENT_DRAW_BEGIN, kMaskRoomAndUI);
    DrawLayersPass(rect, kMaskRoomAndUI);
    DrawEventPass(rect, EVENT_DRAW_END, kMaskRoomAndUI);
}

void Runner_DrawFrame() {
    ProfilerScope profile(PROFILE_KIND_STAGE, PROFILE_STAGE_DRAW_ROOM);
    CameraRectCache_SetFrame(g_FrameNumber);
    // 1. The application surface, and this frame's copy of its enabled flag.
    AppSurface_Prepare();
    const bool useApp = g_AppSurfaceState.inUse;
    const int32_t appId = GR_Surface_GetApplicationSurface();
    const int width = Display_BackBufferWidth(), height = Display_BackBufferHeight();
    const float back[4] = {0.0f, 0.0f, float(width), float(height)};

    // 2. The back buffer's viewport and default view.
    GR_D3D_SetViewPort(0, 0, width, height);
    Camera_SetDefaultToRect(0.0f, 0.0f, float(width), float(height), 0.0f);
    g_RoomDrawState.portScaleX = g_RoomDrawState.portScaleY = 1.0f;

    // 3. Pre-Draw, clearing first when the room clears the display.
    const bool roomClears = RoomClearsDisplay();
    const bool preCleared = Layer_PerformPreDraw(back, EVENT_DRAW, EVENT_DRAW_PRE, roomClears);
    Runner_ApplyDeferredChanges();

    // 4. The clear: now without the application surface, after the views with it.
    bool deferredClear = false;
    if (roomClears && !preCleared) {
        if (useApp)
            deferredClear = true;
        else
            ClearToWindowColour();
    }

    // 5 and 6.
    if (useApp) GR_Surface_SetTarget(0, appId, -1);
    Views_PrepareFrame();

    // 7. The room.
    if (CurrentRoom) {
        if (CurrentRoom->m_enableViews)
            DrawViews();
        else
            DrawWithoutViews();
    }

    // 8.
    if (useApp) {
        const int64_t start = Timing_Time();
        SurfaceResetTarget();
        g_TargetTime += Timing_Time() - start;
    }

    // 9. The back buffer's 2D view, and a clear deferred until now.
    GR_D3D_SetViewPort(0, 0, width, height);
    GR_D3D_SetView(0.0f, 0.0f, float(width), float(height), 0.0f);
    Camera_SetDefaultToRect(0.0f, 0.0f, float(width), float(height), 0.0f);
    const float savedScaleX = g_RoomDrawState.portScaleX, savedScaleY = g_RoomDrawState.portScaleY;
    g_RoomDrawState.portScaleX = g_RoomDrawState.portScaleY = 1.0f;
    if (deferredClear) ClearToWindowColour();

    // 10. Post-Draw.
    DrawEventPass(back, EVENT_DRAW_POST, kMaskRoomAndUI);
    g_RoomDrawState.portScaleX = savedScaleX, g_RoomDrawState.portScaleY = savedScaleY;
    SetCurrentDrawDepth(0.0f);

    // 11. The application surface onto the back buffer.
    if (useApp && g_AppSurfaceState.drawEnabled) {
        AppSurface_DrawToBackBuffer(appId, 0.0f, 0.0f, float(width), float(height), g_KeepAspect, true);
    }

    // 12.
    GuiPass();

    // 13. Every surface set must have been reset; only then the cursor.
    const int32_t unbalanced = GR_Surface_StackCount();
    if (unbalanced > 0) {
        ReportRuntimeErrorAndContinue(
            "Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", unbalanced);
    } else {
        DrawCursor(width, height);
    }
    g_RoomDrawState.currentView = 0;
}
