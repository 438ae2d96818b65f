// The cameras' section of a saved game.
#include <memory>
#include <utility>
#include <vector>

#include "draw/camera_manager.h"
#include "io/buffer_io.h"

namespace {

constexpr int32_t kMatrixFloats = 6 * 16;
// A present camera's state: id, matrices, nine settings, target, three scripts, two flags.
constexpr uint32_t kCameraStateBytes = 4 + kMatrixFloats * 4 + 9 * 4 + 4 + 3 * 4 + 2 * 4;

void WriteIdentity(BufferWriter& w) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) w.F32(r == c ? 1.0f : 0.0f);
    }
}

} // namespace

bool CCameraManager::WriteState(IBuffer* buffer) const {
    BufferWriter w(buffer);
    w.S32(static_cast<int32_t>(m_cameras.size()));
    for (const auto& camera : m_cameras) {
        w.Flag(camera != nullptr);
        if (!camera) continue;
        w.S32(camera->m_id);
        for (int m = 0; m < 5; ++m) WriteIdentity(w);
        float inverse[4][4];
        camera->GetInverseViewProjection(inverse);
        for (const auto& row : inverse) {
            for (float f : row) w.F32(f);
        }
        for (float f :
             {camera->m_viewX, camera->m_viewY, camera->m_viewWidth, camera->m_viewHeight,
              static_cast<float>(camera->m_hspeed), static_cast<float>(camera->m_vspeed),
              static_cast<float>(camera->m_hborder), static_cast<float>(camera->m_vborder), camera->m_angle})
            w.F32(f);
        w.S32(camera->m_object);
        for (int s = 0; s < 3; ++s) w.S32(-1); // begin, end and update scripts
        w.Flag(true);                          // is 2D
        w.Flag(camera->IsDirty());
    }
    return w.ok();
}

bool CCameraManager::ReadState(BufferReader& r) {
    const int32_t slots = r.S32();
    if (!r.CheckCount(slots, 4, "camera")) return false;
    std::vector<std::unique_ptr<CCamera>> cameras(static_cast<size_t>(slots));
    for (int32_t slot = 0; slot < slots; ++slot) {
        const int32_t present = r.S32();
        if (r.failed()) return false;
        if (present == 0) continue;
        if (present != 1) return r.Fail("a camera's presence mark is neither 0 nor 1"), false;
        if (r.Remaining() < kCameraStateBytes) return r.Fail("a camera's state ends early"), false;
        auto camera = std::make_unique<CCamera>();
        const int32_t id = r.S32();
        if (id != slot) return r.Fail("a camera's id is not its slot"), false;
        for (int32_t i = 0; i < kMatrixFloats; ++i) r.F32(); // made again from the settings
        camera->m_viewX = r.F32();
        camera->m_viewY = r.F32();
        camera->m_viewWidth = r.F32();
        camera->m_viewHeight = r.F32();
        camera->m_hspeed = static_cast<int32_t>(r.F32());
        camera->m_vspeed = static_cast<int32_t>(r.F32());
        camera->m_hborder = static_cast<int32_t>(r.F32());
        camera->m_vborder = static_cast<int32_t>(r.F32());
        camera->m_angle = r.F32();
        camera->m_object = r.S32();
        for (int s = 0; s < 3; ++s) r.S32(); // scripts
        r.S32();                             // is 2D
        r.S32();                             // dirty
        if (r.failed()) return false;
        cameras[static_cast<size_t>(slot)] = std::move(camera);
    }
    // The definitions' cameras come back in their slots: new cameras are still searched for after them.
    const size_t searchStart = m_searchStart;
    Reset();
    m_searchStart = searchStart;
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (cameras[static_cast<size_t>(slot)])
            AddCameraAt(slot, std::move(cameras[static_cast<size_t>(slot)]));
    }
    return true;
}
