#include "world/layers/layer_view_state.h"

#include "world/layers/layer_hooks.h"
#include "world/layers/layer_records.h"
#include "world/room.h"

namespace {

CCamera* ActiveCamera() {
    return g_LayerHooks.activeCamera ? g_LayerHooks.activeCamera() : nullptr;
}

} // namespace

void LayerViewState_Save(RoomLayer* layer) {
    if (!layer || layer->kind != LAYER_KIND_UI) return;
    const LayerHooks& h = g_LayerHooks;
    if (h.getViewport) h.getViewport(layer->savedViewport);
    CCamera* camera = ActiveCamera();
    if (camera) {
        if (h.cameraBeginScript) h.cameraBeginScript(camera);
        if (h.cameraUpdateView) h.cameraUpdateView(camera);
        if (h.cameraGetView) h.cameraGetView(camera, layer->savedCameraView);
    }
    if (!CurrentRoom || !CurrentRoom->m_enableViews) return;
    int32_t index = h.currentView ? h.currentView() : 0;
    if (index < 0 || index >= ROOM_VIEW_COUNT) index = 0;
    const RoomView& view = CurrentRoom->m_views[index];
    float sx = 1, sy = 1;
    if (h.portScale) h.portScale(&sx, &sy);
    if (h.setViewport)
        h.setViewport(static_cast<int32_t>(static_cast<float>(view.xport) * sx),
                      static_cast<int32_t>(static_cast<float>(view.yport) * sy),
                      static_cast<int32_t>(static_cast<float>(view.wport) * sx),
                      static_cast<int32_t>(static_cast<float>(view.hport) * sy));
    if (camera && h.cameraSetView)
        h.cameraSetView(camera, 0, 0, layer->savedCameraView[2], layer->savedCameraView[3], 0);
}

void LayerViewState_Restore(RoomLayer* layer) {
    if (!layer || layer->kind != LAYER_KIND_UI) return;
    const LayerHooks& h = g_LayerHooks;
    if (CurrentRoom && CurrentRoom->m_enableViews && h.setViewport) {
        const int32_t* v = layer->savedViewport;
        h.setViewport(v[0], v[1], v[2], v[3]);
    }
    CCamera* camera = ActiveCamera();
    if (!camera) return;
    if (h.cameraEndScript) h.cameraEndScript(camera);
    if (h.cameraSetView) {
        const float* v = layer->savedCameraView;
        h.cameraSetView(camera, v[0], v[1], static_cast<float>(static_cast<int32_t>(v[2])),
                        static_cast<float>(static_cast<int32_t>(v[3])), 0);
    }
}
