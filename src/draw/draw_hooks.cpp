#include "draw/draw_hooks.h"

#include "draw/camera_manager.h"
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/room_draw_state.h"
#include "draw/script_reference.h"
#include "draw/surface_table.h"
#include "draw/tile_draw.h"
#include "draw/window_state.h"
#include "gfx/display_hooks.h"
#include "gfx/matrix.h"
#include "gfx/text/text.h"
#include "gfx/texture_draw.h"
#include "runtime/ref_type.h"
#include "runtime/value.h"
#include "world/layers/layer_hooks.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"
#include "world/variable_builtin.h"

namespace {

// The drawing's services to the layer code: the script and effect checks, the tile drawing and
// the view state.
void RegisterLayerHooks() {
    LayerHooks& h = g_LayerHooks;
    h.checkScriptReference = CheckScriptReference;
    h.tileDraw = Tile_Draw;
    h.tilemapDraw = Tilemap_Draw;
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
    h.activeCamera = [] { return g_CameraManager.GetActiveCamera(); };
    // A script may destroy its camera: the layer code asks for the active camera again after it.
    h.cameraBeginScript = [](CCamera* camera) { camera->RunBeginScript(); };
    h.cameraEndScript = [](CCamera* camera) { camera->RunEndScript(); };
    h.cameraUpdateView = [](CCamera* camera) {
        if (camera->IsDirty()) camera->RebuildMatrices();
    };
    h.cameraGetView = [](CCamera* camera, float out[4]) {
        out[0] = camera->GetViewX();
        out[1] = camera->GetViewY();
        out[2] = camera->GetViewWidth();
        out[3] = camera->GetViewHeight();
    };
    // The active camera shows the rectangle from now on (its projection keeps its kind).
    h.cameraSetView = [](CCamera* camera, float x, float y, float width, float height, float angle) {
        camera->SetViewX(x);
        camera->SetViewY(y);
        camera->SetViewWidth(width);
        camera->SetViewHeight(height);
        camera->SetViewAngle(angle);
        camera->RebuildMatrices();
        camera->Apply();
    };
}

} // namespace

void Draw_RegisterHooks() {
    RegisterLayerHooks();
    g_DisplayHooks.freeAllSurfaces = GR_Surface_FreeAll;
    g_TextureDrawHooks.drawAlpha = GR_Draw_GetAlpha;
    g_TextHooks.drawColour = GR_Draw_GetColour;
    g_TextHooks.drawAlpha = GR_Draw_GetAlpha;
    g_TextHooks.resetDrawState = [] {
        DrawState_GameStart();
        DrawSetAlpha(1.0f);
    };
    g_TextureDrawHooks.perspectiveCameraActive = [] {
        const CCamera* camera = g_CameraManager.GetActiveCamera();
        return camera && !camera->Is2D();
    };
    g_DisplayHooks.keepOnVisibleMonitor = Window_KeepOnVisibleMonitor;
    // The application surface the frame draw keeps, as a surface reference.
    BuiltinVariable_Provide(
        "application_surface",
        [](BRObjectBase*, int32_t, RValue* out) {
            RValue_Release(out);
            RValue_InitRefValue(out, REFTYPE_SURFACE, GR_Surface_GetApplicationSurface());
            return true;
        },
        nullptr);
    RoomCameraHooks& h = g_RoomCameraHooks;
    h.createFromView = [](const CameraViewRecord& record) {
        return g_CameraManager.CreateFromRoomView(record)->GetId();
    };
    h.clone = [](int32_t id) {
        const CCamera* clone = g_CameraManager.CloneCamera(id);
        return clone ? clone->GetId() : -1;
    };
    h.keepForDefinition = [](int32_t id) {
        if (CCamera* camera = g_CameraManager.GetCamera(id)) camera->SetRoomCopy(false);
    };
    h.markDefinitionCameras = [] { g_CameraManager.SetFirstFreeToLastHit(); };
    GR_SetViewRoomSizeSource([](float* width, float* height) {
        if (!CurrentRoom) return false;
        *width = static_cast<float>(CurrentRoom->m_width);
        *height = static_cast<float>(CurrentRoom->m_height);
        return true;
    });
}
