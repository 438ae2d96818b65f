#include "draw/camera_manager.h"

#include <algorithm>

#include "draw/surface_stack.h"
#include "runtime/collector.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/object_type.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"

CCameraManager g_CameraManager;
int32_t g_DefaultCameraID = -1;

CCameraManager::~CCameraManager() {
    for (std::vector<CCamera*>* cameras : {&m_slots, &m_retired}) {
        for (CCamera*& camera : *cameras) {
            if (!camera) continue;
            camera->ForgetForExit();
            delete camera;
            camera = nullptr;
        }
    }
}

void Camera_CreateDefault() {
    g_DefaultCameraID = g_CameraManager.CreateCamera()->GetId();
}

int32_t CCameraManager::FindCameraIndex(int32_t id) {
    if (m_lastHit != -1 && m_slots[static_cast<size_t>(m_lastHit)] &&
        m_slots[static_cast<size_t>(m_lastHit)]->m_id == id)
        return m_lastHit;
    // A camera's id is its slot, so the scan for the id is one look at that slot.
    if (id < 0 || static_cast<size_t>(id) >= m_slots.size() || !m_slots[static_cast<size_t>(id)]) return -1;
    m_lastHit = id;
    return id;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    const int32_t slot = FindCameraIndex(id);
    return slot < 0 ? nullptr : m_slots[static_cast<size_t>(slot)];
}

int32_t CCameraManager::Count() const {
    return static_cast<int32_t>(std::count_if(m_slots.begin(), m_slots.end(), [](CCamera* c) { return c; }));
}

void CCameraManager::Grow(size_t capacity) {
    if (capacity > m_slots.size()) m_slots.resize(capacity, nullptr);
}

int32_t CCameraManager::FindFreeSlot() {
    const size_t capacity = m_slots.size();
    for (size_t slot = static_cast<size_t>(std::max(m_firstFree, 0)); slot < capacity; ++slot) {
        if (!m_slots[slot]) return static_cast<int32_t>(slot);
    }
    Grow(capacity * 2);
    return static_cast<int32_t>(capacity);
}

CCamera* CCameraManager::CreateCamera() {
    auto* camera = new CCamera();
    const int32_t slot = FindFreeSlot();
    camera->m_id = slot;
    m_slots[static_cast<size_t>(slot)] = camera;
    m_lastHit = slot;
    return camera;
}

CCamera* CCameraManager::CreateFromRoomView(const CameraViewRecord& r) {
    CCamera* camera = CreateCamera();
    camera->SetSpeed(static_cast<float>(r.hspeed), static_cast<float>(r.vspeed));
    camera->SetBorder(static_cast<float>(r.hborder), static_cast<float>(r.vborder));
    camera->SetTarget(r.object);
    camera->BuildOrthoView(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                           static_cast<float>(r.height), 0.0f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    CCamera* camera = CreateCamera();
    camera->m_viewX = source->m_viewX;
    camera->m_viewY = source->m_viewY;
    camera->m_viewWidth = source->m_viewWidth;
    camera->m_viewHeight = source->m_viewHeight;
    camera->m_speedX = source->m_speedX;
    camera->m_speedY = source->m_speedY;
    camera->m_borderX = source->m_borderX;
    camera->m_borderY = source->m_borderY;
    camera->m_angle = source->m_angle;
    camera->m_target = source->m_target;
    camera->StoreScript(&camera->m_beginScript, &source->m_beginScript);
    camera->StoreScript(&camera->m_endScript, &source->m_endScript);
    camera->StoreScript(&camera->m_updateScript, &source->m_updateScript);
    camera->SetViewMat(source->m_view);
    camera->SetProjMat(source->m_projection);
    camera->m_roomCopy = true;
    camera->m_persistentRoom = source->m_persistentRoom;
    return camera;
}

bool CCameraManager::AddCameraAt(CCamera* camera, int32_t slot) {
    if (slot == -1) slot = FindFreeSlot();
    const size_t capacity = m_slots.size();
    if (slot >= 0 && static_cast<size_t>(slot) >= capacity)
        Grow(static_cast<size_t>(slot) >= capacity * 2 ? static_cast<size_t>(slot) + 16 : capacity * 2);
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) {
        delete camera;
        return false;
    }
    if (m_slots[static_cast<size_t>(slot)]) DestroyCamera(slot);
    camera->m_id = slot;
    m_slots[static_cast<size_t>(slot)] = camera;
    return true;
}

void CCameraManager::Free(CCamera* camera) {
    if (camera->m_scriptDepth > 0) {
        camera->m_retired = true;
        m_retired.push_back(camera);
    } else {
        delete camera;
    }
}

void CCameraManager::FreeRetired() {
    std::vector<CCamera*> retired;
    retired.swap(m_retired);
    for (CCamera* camera : retired) delete camera;
}

void CCameraManager::DestroyCamera(int32_t id) {
    if (id == -1) return;
    const int32_t slot = FindCameraIndex(id);
    if (slot < 0) return;
    CCamera* camera = m_slots[static_cast<size_t>(slot)];
    if (m_active == camera) m_active = nullptr;
    if (m_fallback == camera) m_fallback = nullptr;
    // Without a current room the refresh below leaves the table alone: no entry may keep it.
    for (CCamera*& entry : m_viewCameras) {
        if (entry == camera) entry = nullptr;
    }
    GR_Surface_ForgetCamera(id);
    m_slots[static_cast<size_t>(slot)] = nullptr;
    if (m_lastHit == slot) m_lastHit = -1;
    Free(camera);
    RefreshViewCameras();
}

CCamera* CCameraManager::GetFallbackCamera() {
    if (!m_fallback) m_fallback = CreateCamera();
    return m_fallback;
}

void CCameraManager::RefreshViewCameras() {
    if (!CurrentRoom) return;
    const int32_t slot = FindCameraIndex(g_DefaultCameraID);
    m_viewCameras[0] = slot < 0 ? nullptr : m_slots[static_cast<size_t>(slot)];
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        const int32_t id = CurrentRoom->m_views[n].cameraID;
        m_viewCameras[1 + n] = id == -1 ? nullptr : GetCamera(id);
    }
}

CCamera* CCameraManager::GetViewCamera(int32_t entry) const {
    return entry >= 0 && entry < CAMERA_VIEW_TABLE_SIZE ? m_viewCameras[entry] : nullptr;
}

void CCameraManager::RoomStart() {
    if (!m_scriptInstance) {
        m_scriptInstance = new CInstance(0, 0, 0, Object_InternalIndex(), false);
        Room_SetRuntimeInstance(RUNTIME_INSTANCE_CAMERA, m_scriptInstance);
    }
    RefreshViewCameras();
}

void CCameraManager::DropScriptInstance() {
    CInstance* instance = m_scriptInstance;
    if (!instance) return;
    m_scriptInstance = nullptr;
    Room_SetRuntimeInstance(RUNTIME_INSTANCE_CAMERA, nullptr);
    // No script runs on it any more: it lets its object type go now, since the types may be freed
    // before the collector frees the instance.
    instance->DetachFromRoom();
    if (!GC_IsEnabled()) delete instance;
}

void CCameraManager::RoomEnd() {
    // With the collector on, the instance is left to it.
    DropScriptInstance();
    for (size_t slot = static_cast<size_t>(std::max(m_firstFree, 0)); slot < m_slots.size(); ++slot) {
        const CCamera* camera = m_slots[slot];
        if (camera && camera->m_roomCopy && !camera->m_persistentRoom)
            DestroyCamera(static_cast<int32_t>(slot));
    }
    std::fill(std::begin(m_viewCameras), std::end(m_viewCameras), nullptr);
}

void CCameraManager::Clear() {
    for (CCamera*& camera : m_slots) {
        if (!camera) continue;
        Free(camera);
        camera = nullptr;
    }
    std::fill(std::begin(m_viewCameras), std::end(m_viewCameras), nullptr);
    m_active = nullptr;
    m_fallback = nullptr;
    if (m_scriptInstance) Room_SetRuntimeInstance(RUNTIME_INSTANCE_CAMERA, nullptr);
    m_scriptInstance = nullptr;
    m_lastHit = -1;
}

void CCameraManager::Reset() {
    DropScriptInstance();
    Clear();
    FreeRetired();
    m_scriptRuns = 0;
    m_slots.assign(1, nullptr);
    m_firstFree = 0;
    g_DefaultCameraID = -1;
}
