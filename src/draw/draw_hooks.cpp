#include "draw/draw_hooks.h"

#include "draw/camera_manager.h"
#include "gfx/matrix.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"

void Draw_RegisterHooks() {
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
