#include "draw/draw_hooks.h"

#include "draw/camera_manager.h"
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "draw/primitives.h"
#include "draw/room_draw_state.h"
#include "draw/script_reference.h"
#include "draw/shader_select.h"
#include "draw/shader_table.h"
#include "draw/surface_table.h"
#include "draw/texture_functions.h"
#include "draw/tile_draw.h"
#include "draw/vertex_buffer.h"
#include "draw/window_state.h"
#include "gfx/display_hooks.h"
#include "gfx/font/font_sdf.h"
#include "gfx/matrix.h"
#include "gfx/shader_asset.h"
#include "gfx/shader_program.h"
#include "gfx/shader_uniforms.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/sprite_add_ext.h"
#include "gfx/text/text.h"
#include "gfx/texture_draw.h"
#include "gfx/texture_load_manager.h"
#include "runtime/asset_names.h"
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
    h.tilemapDraw = Layer_DrawTilemap;
    h.tilesetGetTexture = F_TilesetGetTexture;
    h.tilesetGetUvs = F_TilesetGetUVs;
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

// The shader assets' services to the SDF text passes of the font code.
void RegisterFontShaderHooks() {
    FontShaderHooks& h = g_FontShaderHooks;
    h.findShader = [](const char* name) -> void* {
        const int32_t index = GR_Shader_FindByName(name);
        return index >= 0 ? Shader_Get(index) : nullptr;
    };
    h.uniformIndex = [](void* shader, const char* name) -> int32_t {
        return Shader_GetUniformIndex(static_cast<const CShader*>(shader), name);
    };
    // The pass's shader is pending and committed already; the write still flushes the batch first.
    h.setUniformF = [](int32_t handle, int32_t count, const float* values) {
        Shader_PrepareUniformWrite();
        double v[4] = {};
        for (int32_t k = 0; k < count && k < 4; ++k) v[k] = values[k];
        Shader_SetUniformF(handle, count, v);
    };
    h.userShaderCurrent = [] { return GR_Shader_Pending() != nullptr; };
    h.setPendingShader = [](void* shader) {
        GR_Shader_SetPending(static_cast<CShader*>(shader));
        if (GR_Shader_IsDirty()) GR_Shader_CommitPending();
    };
    h.baseTextureStage = [](void* shader) {
        const int32_t stage = static_cast<const CShader*>(shader)->baseTextureSampler;
        return stage >= 0 ? stage : 0;
    };
}

} // namespace

void Draw_RegisterHooks() {
    RegisterLayerHooks();
    RegisterFontShaderHooks();
    g_DisplayHooks.releaseVertexBuffers = VertexBuffer_ReleaseAllGPU;
    // Shaders by name, for the text of a shader reference.
    Asset_RegisterNameLookup(REFTYPE_SHADER - REFTYPE_ASSET_BASE, [](int32_t index) -> const char* {
        return Shader_Exists(index) ? Shader_GetName(index) : nullptr;
    });
    g_DisplayHooks.freeAllSurfaces = GR_Surface_FreeAll;
    g_TextureDrawHooks.drawAlpha = GR_Draw_GetAlpha;
    g_TextHooks.drawColour = GR_Draw_GetColour;
    // Skeleton bounds are drawn as the line built-in draws.
    g_SkeletonDrawHooks.drawLine = GR_Draw_Line;
    g_SkeletonDrawHooks.drawColour = GR_Draw_GetColour;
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
    // Each finished sprite_add_ext request posts its Image Loaded event.
    TheTextureLoadManager().imageDone = Sprite_OnImageRequestDone;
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
