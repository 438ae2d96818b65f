#include "draw/camera_rect.h"

#include <cmath>

#include "draw/camera_manager.h"
#include "gfx/matrix.h"

void Camera_SetToRect(float x, float y, float width, float height, float angle, CCamera* camera) {
    if (!camera) return;
    // An orthographic projection (no perspective divide) makes a 2D camera.
    if (camera->GetProjMat().m[CAMERA_PERSPECTIVE_ELEMENT] == 0.0f) {
        camera->BuildOrthoView(x, y, width, height, angle);
        camera->Apply();
        return;
    }
    const float cx = x + width * 0.5f, cy = y + height * 0.5f;
    const float a = -angle * 0.017453292f;
    Matrix44 view, projection;
    Matrix_BuildLookAt(&view, cx, cy, -width, cx, cy, 0.0f, std::sin(a), std::cos(a), 0.0f);
    Matrix_BuildPerspective(&projection, 1.0f, -(height / width), 1.0f, 32000.0f);
    camera->SetViewMat(view);
    camera->SetProjMat(projection);
    camera->Apply();
    g_ViewArea = {x, y, width, height, angle};
    GR_SetViewBounds(x, y, width, height, angle);
}

CCamera* Camera_SetDefaultToRect(float x, float y, float width, float height, float angle) {
    CCamera* previous = g_CameraManager.GetActiveCamera();
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraID);
    if (!camera) camera = g_CameraManager.GetFallbackCamera();
    Camera_SetToRect(x, y, width, height, angle, camera);
    if (camera) g_CameraManager.SetActiveCamera(camera->GetId());
    return previous;
}
