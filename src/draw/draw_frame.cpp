#include "draw/draw_frame.h"

#include "draw/app_surface_state.h"
#include "draw/camera_manager.h"
#include "draw/camera_rect.h"
#include "draw/room_draw_state.h"
#include "draw/view_ports.h"
#include "gfx/clear.h"
#include "gfx/display.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_change_code.h"

namespace {

// One draw event to every visible instance of the room in list order (the layers' depth order
// joins with layers); an instance added by a draw event is drawn in the same pass.
void DrawPass(int subtype) {
    if (CurrentRoom && g_RoomChangeCode == ROOM_CHANGE_NONE) {
        for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext) {
            if ((instance->m_Instflags & (INSTFLAG_EVENT_EXCLUDED | INSTFLAG_VISIBLE)) != INSTFLAG_VISIBLE)
                continue;
            PerformEvent(instance, instance, instance->i_objectindex, EVENT_DRAW, subtype, false);
        }
    }
    Runner_ApplyDeferredChanges();
}

// The per-frame update of each visible view's camera (its update script, else following its
// target), with view_current naming the view meanwhile.
void UpdateViewCameras() {
    if (!CurrentRoom || !CurrentRoom->m_enableViews) return;
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v) {
        const RoomView& view = CurrentRoom->m_views[v];
        if (!view.visible || view.cameraID == -1) continue;
        CCamera* camera = g_CameraManager.GetCamera(view.cameraID);
        if (!camera) continue;
        g_RoomDrawState.currentView = v;
        camera->Update();
        if (!CurrentRoom) break;
    }
    g_RoomDrawState.currentView = 0;
}

// LEAST(draw): no application surface, views or layers yet. With a device the frame's target is
// cleared (opaque black) before the draw events, and the room is drawn once through the default
// camera over the whole frame.
void ClearFrameTarget() {
    if (!GR_D3D_Device) return;
    int width = 0, height = 0;
    GR_D3D_GetScreenSize(&width, &height);
    GR_D3D_SetViewPort(0, 0, width, height);
    Graphics_Clear(0xFF000000u, 1.0f, 0, kClearColour | kClearDepthBuffer | kClearStencilBuffer);
}

void BeginRoomView() {
    if (!GR_D3D_Device || !CurrentRoom) return;
    Camera_SetDefaultToRect(0.0f, 0.0f, float(CurrentRoom->m_width), float(CurrentRoom->m_height), 0.0f);
}

void EndRoomView() {
    if (GR_D3D_Device) g_CameraManager.SetActiveCamera(-1);
}

} // namespace

void Runner_DrawFrame() {
    ClearFrameTarget();
    // LEAST(draw): no application surface is made yet; like a disabled one it follows the back buffer.
    g_AppSurfaceState.inUse = false;
    g_AppSurfaceState.width = Display_BackBufferWidth();
    g_AppSurfaceState.height = Display_BackBufferHeight();
    DrawPass(EVENT_DRAW_PRE);
    UpdateViewCameras();
    ViewPorts_RecordRoomViews();
    // The room through the default view: Draw Begin, the layers' Draw, Draw End.
    BeginRoomView();
    DrawPass(EVENT_DRAW_BEGIN);
    DrawPass(EVENT_DRAW_NORMAL);
    DrawPass(EVENT_DRAW_END);
    EndRoomView();
    DrawPass(EVENT_DRAW_POST);
    // The GUI pass; the Draw Begin, Draw and Draw End of screen-space UI layers join with them.
    DrawPass(EVENT_DRAW_GUI_BEGIN);
    DrawPass(EVENT_DRAW_GUI);
    DrawPass(EVENT_DRAW_GUI_END);
}
