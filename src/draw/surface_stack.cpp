// The surface-target stack: setting targets, popping them, and the targets' first clears.
#include "draw/surface_stack.h"

#include <cstring>

#include "base/console.h"
#include "draw/camera_manager.h"
#include "draw/camera_rect.h"
#include "draw/gui_pass.h"
#include "draw/surface_table.h"
#include "gfx/display.h"
#include "gfx/matrix_set.h"
#include "gfx/render_targets.h"
#include "gfx/texture.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"
#include "runtime/error_report.h"

namespace {

struct Targets {
    int32_t colours[4] = {-1, -1, -1, -1};
    int32_t depth = -1;
};

Targets g_Targets;
SurfaceStackEntry g_Stack[kSurfaceStackSize];
int32_t g_Count = 0;

GRTexture* PageTexture(int32_t index) {
    return TexturePage_GetTexture(index);
}

// Clears a texture still marked as never drawn into (colour 0; depth 1 and stencil 0) and drops
// the mark; it is bound as a target, so its device objects exist.
void ClearIfMarked(GRTexture* texture) {
    if (!texture || !(texture->flags & kTexNeedsClear) || !GR_D3D_Context) return;
    texture->flags &= ~kTexNeedsClear;
    GR_Texture_EnsureGPU(texture, false, -1, nullptr, 0, 0);
    if (!texture->d3d) return;
    if (texture->d3d->rtv) {
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        GR_D3D_Context->ClearRenderTargetView(texture->d3d->rtv, zero);
    }
    if (texture->d3d->dsv) {
        GR_D3D_Context->ClearDepthStencilView(texture->d3d->dsv, gpu::kClearDepth | gpu::kClearStencil, 1.0f,
                                              0);
    }
}

void SaveState(SurfaceStackEntry* e) {
    GR_D3D_GetViewPort(e->viewport);
    if (const CCamera* camera = g_CameraManager.GetActiveCamera()) {
        e->viewX = camera->GetViewX();
        e->viewY = camera->GetViewY();
        e->viewWidth = camera->GetViewWidth();
        e->viewHeight = camera->GetViewHeight();
        e->viewAngle = camera->GetViewAngle();
        e->view = camera->GetViewMat();
        e->projection = camera->GetProjMat();
        e->cameraId = camera->GetId();
    } else {
        e->viewX = g_ViewArea.x;
        e->viewY = g_ViewArea.y;
        e->viewWidth = g_ViewArea.width;
        e->viewHeight = g_ViewArea.height;
        e->viewAngle = g_ViewArea.angle;
        e->cameraId = -1;
    }
    e->spriteCullOff = g_SpriteCullOff ? 1 : 0;
    memcpy(e->colourTargets, g_Targets.colours, sizeof e->colourTargets);
    e->depthTarget = g_Targets.depth;
}

// The view and camera of a popped entry whose targets changed.
void RestoreView(const SurfaceStackEntry& e) {
    GR_D3D_SetViewPort(e.viewport[0], e.viewport[1], e.viewport[2], e.viewport[3]);
    bool defaultView = true;
    if (e.cameraId != -1 && e.cameraId != -2) {
        if (CCamera* camera = g_CameraManager.GetCamera(e.cameraId)) {
            g_CameraManager.SetActiveCamera(e.cameraId);
            camera->SetViewMat(e.view);
            camera->SetProjMat(e.projection);
            camera->Apply();
            defaultView = e.cameraId == g_DefaultCameraID;
        }
    }
    if (!defaultView) return;
    Camera_SetToRect(e.viewX, e.viewY, e.viewWidth, e.viewHeight, e.viewAngle,
                     g_CameraManager.GetActiveCamera());
    CCamera* active = g_CameraManager.GetActiveCamera();
    if (active && e.cameraId != -1) {
        active->SetViewMat(e.view);
        active->SetProjMat(e.projection);
        active->Apply();
    }
}

} // namespace

bool GR_Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId) {
    // 1.
    if (stage > 3) {
        g_pDebugConsole->Output("surface_set_target failing as stage not valid %d %d\n", stage, g_Count);
        return false;
    }
    if (stage < 0) return false;
    if (stage == 0 && depthId == -1) depthId = id;
    // 2.
    const bool changes = id != g_Targets.colours[stage] || (stage == 0 && depthId != g_Targets.depth);
    if (changes) {
        if (!GR_D3D_Device) {
            g_pDebugConsole->Output("surface_set_target failing as graphics are not valid %d\n", g_Count);
            return false;
        }
        VertexBuilder_Flush();
    }
    // 3.
    const SurfaceEntry* surface = GR_Surface_Get(id);
    if (!surface) {
        ReportRuntimeError("Trying to set a surface target that does not exist.");
        return false;
    }
    GRTexture* depthTexture = nullptr;
    if (depthId != -1) {
        const SurfaceEntry* depthSurface = GR_Surface_Get(depthId);
        if (!depthSurface) {
            ReportRuntimeError("Trying to use a depth buffer of a surface target that does not exist.");
            return false;
        }
        if (depthSurface->depthTexture != -1) depthTexture = PageTexture(depthSurface->depthTexture);
    }
    // 4.
    GRTexture* colour = PageTexture(surface->colourTexture);
    if (!colour) {
        g_pDebugConsole->Output("surface_set_target failing as texture is NULL\n");
        return false;
    }
    // 5.
    if (g_Count >= kSurfaceStackSize) {
        ReportRuntimeError(
            "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // 6. Stages 1 to 3 push nothing: the pop of the stage-0 entry before them restores them.
    if (stage > 0) {
        if (!changes) return true;
        g_Targets.colours[stage] = id;
        const bool bound = GR_SetRenderTarget(stage, colour, nullptr);
        ClearIfMarked(colour);
        return bound;
    }
    // 7.
    SaveState(&g_Stack[g_Count]);
    ++g_Count;
    if (!changes) return true;
    // 8.
    if (!GR_PushRenderTarget()) {
        ReportRuntimeError(
            "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    // 9.
    if (!GR_SetRenderTarget(0, colour, depthTexture)) {
        g_pDebugConsole->Output("surface_set_target failing as SetRenderTarget failed %d\n", g_Count);
        return false;
    }
    // 10. Drawing into the surface uses its pixel coordinates.
    GR_D3D_SetViewPort(0, 0, surface->width, surface->height);
    Camera_SetDefaultToRect(0.0f, 0.0f, float(surface->width), float(surface->height), 0.0f);
    // 11.
    ClearIfMarked(colour);
    ClearIfMarked(depthTexture);
    // 12.
    g_Targets.colours[0] = id;
    g_Targets.depth = depthId;
    return true;
}

bool SurfaceResetTarget() {
    // 1.
    if (g_Count == 0) {
        ReportRuntimeError(
            "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    // 2.
    const SurfaceStackEntry& e = g_Stack[g_Count - 1];
    bool changes = e.depthTarget != g_Targets.depth;
    for (int stage = 3; stage >= 0; --stage) changes |= e.colourTargets[stage] != g_Targets.colours[stage];
    // 3.
    if (changes) {
        if (!GR_D3D_Device) {
            g_pDebugConsole->Output("surface_reset_target failing as graphics not valid %d\n", g_Count);
            return false;
        }
        VertexBuilder_Flush();
        if (!RestoreRenderTarget()) {
            g_pDebugConsole->Output("surface_reset_target failing as RestoreRenderTarget fails %d\n",
                                    g_Count);
            return false;
        }
    }
    // 4.
    --g_Count;
    memcpy(g_Targets.colours, e.colourTargets, sizeof g_Targets.colours);
    g_Targets.depth = e.depthTarget;
    g_SpriteCullOff = e.spriteCullOff != 0;
    // 5.
    if (g_InGUIPass && g_Count == 0) {
        GUI_RestoreMatrices();
        return true;
    }
    // 6.
    if (changes) RestoreView(e);
    return true;
}

int32_t GR_Surface_GetTarget() {
    return g_Targets.colours[0];
}

int32_t GR_Surface_GetTargetDepth() {
    return g_Targets.depth;
}

int32_t GR_Surface_GetTargetExt(int32_t stage) {
    return stage >= 0 && stage < 4 ? g_Targets.colours[stage] : -1;
}

bool GR_Surface_IsInUse(int32_t id) {
    if (id < 0) return false;
    if (g_Targets.depth == id) return true;
    for (int32_t c : g_Targets.colours) {
        if (c == id) return true;
    }
    for (int32_t n = 0; n < g_Count; ++n) {
        const SurfaceStackEntry& e = g_Stack[n];
        if (e.depthTarget == id) return true;
        for (int32_t c : e.colourTargets) {
            if (c == id) return true;
        }
    }
    return false;
}

int32_t GR_Surface_StackCount() {
    return g_Count;
}

const SurfaceStackEntry* GR_Surface_StackEntry(int32_t n) {
    return n >= 0 && n < g_Count ? &g_Stack[n] : nullptr;
}

void GR_Surface_ForgetCamera(int32_t cameraId) {
    for (int32_t n = 0; n < g_Count; ++n) {
        if (g_Stack[n].cameraId == cameraId) g_Stack[n].cameraId = -2;
    }
}

void SurfaceStack_Empty() {
    while (g_Count > 0 && SurfaceResetTarget()) {
    }
    if (g_Count > 0) {
        // No device to pop through: back to the state before the first push.
        const SurfaceStackEntry& base = g_Stack[0];
        memcpy(g_Targets.colours, base.colourTargets, sizeof g_Targets.colours);
        g_Targets.depth = base.depthTarget;
        g_SpriteCullOff = base.spriteCullOff != 0;
        g_Count = 0;
        while (GR_RenderTargetTopIndex() > 0) RestoreRenderTarget();
    }
    // Targets of stages 1 to 3 set without a push.
    for (int stage = 1; stage < 4; ++stage) {
        if (g_Targets.colours[stage] == -1) continue;
        g_Targets.colours[stage] = -1;
        GR_SetRenderTarget(stage, nullptr, nullptr);
    }
}
