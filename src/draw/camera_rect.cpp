#include "draw/camera_rect.h"

#include <cmath>
#include <memory>

#include "draw/camera_manager.h"
#include "gfx/matrix.h"

namespace {

constexpr int kCacheSize = 16;
constexpr float kCacheTolerance = 0.00001f;

struct CachedCamera {
    std::unique_ptr<CCamera> state; // the matrices and the view rectangle
    int64_t lastUsed = -1;          // frame number; -1 free
};
CachedCamera g_Cache[kCacheSize];
int64_t g_CacheFrame = 0;

bool Near(float a, float b) {
    return std::fabs(a - b) <= kCacheTolerance;
}

CachedCamera* Lookup(float x, float y, float width, float height, float angle) {
    for (CachedCamera& c : g_Cache) {
        if (c.lastUsed < 0) continue;
        const CCamera& s = *c.state;
        if (Near(s.GetViewHeight(), height) && Near(s.GetViewWidth(), width) && Near(s.GetViewX(), x) &&
            Near(s.GetViewY(), y) && Near(s.GetViewAngle(), angle))
            return &c;
    }
    return nullptr;
}

// The first free entry, else the least recently used one (the earlier on equal frames).
CachedCamera& Victim() {
    CachedCamera* victim = &g_Cache[0];
    for (CachedCamera& c : g_Cache) {
        if (c.lastUsed < 0) return c;
        if (c.lastUsed < victim->lastUsed) victim = &c;
    }
    return *victim;
}

} // namespace

void CameraRectCache_SetFrame(int64_t frame) {
    g_CacheFrame = frame;
}

void CameraRectCache_Clear() {
    for (CachedCamera& c : g_Cache) c.lastUsed = -1;
}

int32_t CameraRectCache_Count() {
    int32_t n = 0;
    for (const CachedCamera& c : g_Cache) n += c.lastUsed >= 0;
    return n;
}

void Camera_SetToRect(float x, float y, float width, float height, float angle, CCamera* camera) {
    if (!camera) return;
    // An orthographic projection (no perspective divide) makes a 2D camera.
    if (camera->GetProjMat().m[CAMERA_PERSPECTIVE_ELEMENT] == 0.0f) {
        if (CachedCamera* hit = Lookup(x, y, width, height, angle)) {
            hit->lastUsed = g_CacheFrame;
            camera->CopyViewFrom(*hit->state);
            camera->Apply();
            return;
        }
        camera->BuildOrthoView(x, y, width, height, angle);
        camera->Apply();
        CachedCamera& slot = Victim();
        if (!slot.state) slot.state = std::make_unique<CCamera>();
        slot.state->CopyViewFrom(*camera);
        slot.lastUsed = g_CacheFrame;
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
