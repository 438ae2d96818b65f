#include "draw/camera_manager.h"

#include <cmath>

CCameraManager g_CameraManager;

CCamera* CCameraManager::Add(std::unique_ptr<CCamera> camera) {
    size_t slot = m_searchStart;
    while (slot < m_cameras.size() && m_cameras[slot]) ++slot;
    if (slot == m_cameras.size()) m_cameras.emplace_back();
    camera->m_id = static_cast<int32_t>(slot);
    m_cameras[slot] = std::move(camera);
    return m_cameras[slot].get();
}

CCamera* CCameraManager::CreateFromViewRecord(const CameraViewRecord& r) {
    auto camera = std::make_unique<CCamera>();
    camera->m_viewX = static_cast<float>(r.x);
    camera->m_viewY = static_cast<float>(r.y);
    camera->m_viewWidth = static_cast<float>(r.width);
    camera->m_viewHeight = static_cast<float>(r.height);
    camera->m_hborder = r.hborder;
    camera->m_vborder = r.vborder;
    camera->m_hspeed = r.hspeed;
    camera->m_vspeed = r.vspeed;
    camera->m_object = r.object;
    return Add(std::move(camera));
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    const CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    auto camera = std::make_unique<CCamera>(*source);
    camera->m_temporaryCopy = true;
    return Add(std::move(camera));
}

CCamera* CCameraManager::GetCamera(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_cameras.size()) return nullptr;
    return m_cameras[static_cast<size_t>(id)].get();
}

void CCameraManager::DestroyCamera(int32_t id) {
    if (GetCamera(id)) m_cameras[static_cast<size_t>(id)].reset();
}

void CCameraManager::MarkDefinitionCameras() {
    m_searchStart = m_cameras.size();
}

void CCameraManager::Reset() {
    m_cameras.clear();
    m_searchStart = 0;
}

CCamera* CCameraManager::AddCameraAt(int32_t id, std::unique_ptr<CCamera> camera) {
    if (id < 0 || !camera) return nullptr;
    if (static_cast<size_t>(id) >= m_cameras.size()) m_cameras.resize(static_cast<size_t>(id) + 1);
    camera->m_id = id;
    m_cameras[static_cast<size_t>(id)] = std::move(camera);
    return m_cameras[static_cast<size_t>(id)].get();
}

int32_t CCameraManager::Count() const {
    int32_t n = 0;
    for (const auto& c : m_cameras) n += c != nullptr;
    return n;
}

void CCamera::GetInverseViewProjection(float out[4][4]) const {
    const double radians = static_cast<double>(m_angle) * 3.14159265358979323846 / 180.0;
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    const float hw = m_viewWidth / 2, hh = m_viewHeight / 2;
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) out[r][k] = 0;
    }
    out[0][0] = hw * c;
    out[0][1] = hw * s;
    out[1][0] = -hh * s;
    out[1][1] = hh * c;
    out[2][2] = 1;
    out[3][0] = m_viewX + hw;
    out[3][1] = m_viewY + hh;
    out[3][3] = 1;
}
