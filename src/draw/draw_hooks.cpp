#include "draw/draw_hooks.h"

#include "draw/camera_manager.h"
#include "draw/room_draw_state.h"
#include "draw/script_reference.h"
#include "gfx/matrix.h"
#include "world/layers/layer_hooks.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"

namespace {

// The drawing's services to the layer code: the script and effect checks and the view state.
void RegisterLayerHooks() {
    LayerHooks& h = g_LayerHooks;
    h.checkScriptReference = CheckScriptReference;
    h.isFXStruct = Value_IsFXStruct;
    h.getViewport = [](int32_t out[4]) {
        for (int k = 0; k < 4; ++k) out[k] = g_RoomDrawState.viewport[k];
    };
    h.setViewport = [](int32_t x, int32_t y, int32_t width, int32_t height) {
        g_RoomDrawState.viewport[0] = x;
        g_RoomDrawState.viewport[1] = y;
        g_RoomDrawState.viewport[2] = width;
        g_RoomDrawState.viewport[3] = height;
    };
    h.currentView = [] { return g_RoomDrawState.currentView; };
    h.portScale = [](float* x, float* y) {
        *x = g_RoomDrawState.portScaleX;
        *y = g_RoomDrawState.portScaleY;
    };
    h.activeCamera = [] { return g_RoomDrawState.activeCamera; };
    // Cameras have no scripts and no matrices of their own yet: their begin, end and update do nothing.
    h.cameraBeginScript = [](CCamera*) {};
    h.cameraEndScript = [](CCamera*) {};
    h.cameraUpdateView = [](CCamera*) {};
    h.cameraGetView = [](CCamera* camera, float out[4]) {
        out[0] = camera->GetViewX();
        out[1] = camera->GetViewY();
        out[2] = camera->GetViewWidth();
        out[3] = camera->GetViewHeight();
    };
    h.cameraSetView = [](CCamera* camera, float x, float y, float width, float height, float angle) {
        camera->m_viewX = x;
        camera->m_viewY = y;
        camera->m_viewWidth = width;
        camera->m_viewHeight = height;
        camera->m_angle = angle;
    };
}

} // namespace

void Draw_RegisterHooks() {
    RegisterLayerHooks();
    RoomCameraHooks& h = g_RoomCameraHooks;
    h.createFromView = [](const CameraViewRecord& record) {
        return g_CameraManager.CreateFromViewRecord(record)->GetId();
    };
    h.clone = [](int32_t id) {
        const CCamera* clone = g_CameraManager.CloneCamera(id);
        return clone ? clone->GetId() : -1;
    };
    h.keepForDefinition = [](int32_t id) {
        if (CCamera* camera = g_CameraManager.GetCamera(id)) camera->m_temporaryCopy = false;
    };
    h.markDefinitionCameras = [] { g_CameraManager.MarkDefinitionCameras(); };
    GR_SetViewRoomSizeSource([](float* width, float* height) {
        if (!CurrentRoom) return false;
        *width = static_cast<float>(CurrentRoom->m_width);
        *height = static_cast<float>(CurrentRoom->m_height);
        return true;
    });
}
