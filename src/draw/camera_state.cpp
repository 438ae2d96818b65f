// The camera table of saved games, through the buffer's typed writes and reads: s32 as type 6,
// f32 as type 8, each aligned as the buffer requires.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "draw/camera_manager.h"
#include "io/buffer.h"
#include "runtime/conversions.h"

namespace {

bool WriteS32(IBuffer* buffer, int32_t v) {
    RValue value;
    RValue_InitReal(&value, v);
    value.flags = 0;
    return buffer->Write(BUFFER_S32, &value) == 0;
}

bool WriteF32(IBuffer* buffer, float v) {
    RValue value;
    RValue_InitReal(&value, v);
    value.flags = 0;
    return buffer->Write(BUFFER_F32, &value) == 0;
}

bool WriteMatrix(IBuffer* buffer, const Matrix44& m) {
    bool ok = true;
    for (float f : m.m) ok = WriteF32(buffer, f) && ok;
    return ok;
}

// A script as the table keeps it: a method cannot be written, so it becomes -1.
int32_t ScriptNumber(const RValue& script) {
    return (script.kind & KIND_MASK) == VALUE_OBJECT ? -1 : RValue_AsInt32(&script);
}

// Typed reads that remember whether one failed (the buffer ended).
class Reader {
public:
    explicit Reader(IBuffer* buffer) : buffer_(buffer) {}
    int32_t S32() {
        RValue value;
        if (!Read(BUFFER_S32, &value)) return 0;
        return (value.kind & KIND_MASK) == VALUE_INT32 ? value.v32 : static_cast<int32_t>(value.val);
    }
    float F32() {
        RValue value;
        return Read(BUFFER_F32, &value) ? static_cast<float>(value.val) : 0.0f;
    }
    void Matrix(Matrix44* m) {
        for (float& f : m->m) f = F32();
    }
    bool ok() const { return ok_; }

private:
    // A number value (the buffer's reads give plain numbers and int32 for these types).
    bool Read(int type, RValue* value) {
        RValue_InitReal(value, 0);
        if (ok_ && buffer_->Read(type, value) != 0) ok_ = false;
        return ok_;
    }
    IBuffer* buffer_;
    bool ok_ = true;
};

void SetNumber(RValue* script, int32_t number) {
    RValue_AssignReal(script, number);
    script->flags = 0;
}

template <typename... A>
bool Fail(std::string* error, const char* format, A... args) {
    if (error) {
        char text[200];
        snprintf(text, sizeof text, format, args...);
        *error = text;
    }
    return false;
}

} // namespace

bool CCamera::WriteState(IBuffer* buffer) const {
    bool ok = WriteS32(buffer, m_id);
    for (const Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                              &m_inverseViewProjection})
        ok = WriteMatrix(buffer, *m) && ok;
    for (float f :
         {m_viewX, m_viewY, m_viewWidth, m_viewHeight, m_speedX, m_speedY, m_borderX, m_borderY, m_angle})
        ok = WriteF32(buffer, f) && ok;
    ok = WriteS32(buffer, m_target) && ok;
    for (const RValue* script : {&m_beginScript, &m_endScript, &m_updateScript})
        ok = WriteS32(buffer, ScriptNumber(*script)) && ok;
    ok = WriteS32(buffer, m_is2D ? 1 : 0) && ok;
    return WriteS32(buffer, m_dirty ? 1 : 0) && ok;
}

bool CCamera::ReadState(IBuffer* buffer) {
    Reader r(buffer);
    m_id = r.S32();
    for (Matrix44* m : {&m_projection, &m_view, &m_viewProjection, &m_inverseProjection, &m_inverseView,
                        &m_inverseViewProjection})
        r.Matrix(m);
    for (float* f : {&m_viewX, &m_viewY, &m_viewWidth, &m_viewHeight, &m_speedX, &m_speedY, &m_borderX,
                     &m_borderY, &m_angle})
        *f = r.F32();
    m_target = r.S32();
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) SetNumber(script, r.S32());
    m_is2D = r.S32() != 0;
    m_dirty = r.S32() != 0;
    return r.ok();
}

bool CCameraManager::WriteState(IBuffer* buffer) const {
    bool ok = WriteS32(buffer, static_cast<int32_t>(m_slots.size()));
    for (const CCamera* camera : m_slots) {
        ok = WriteS32(buffer, camera ? 1 : 0) && ok;
        if (camera) ok = camera->WriteState(buffer) && ok;
    }
    return ok;
}

bool CCameraManager::ReadState(IBuffer* buffer, std::string* error) {
    // Read into a table of its own first: a damaged table changes nothing.
    struct ReadTable {
        std::vector<CCamera*> cameras;
        ~ReadTable() {
            for (CCamera* camera : cameras) delete camera;
        }
    } table;
    Reader r(buffer);
    const int32_t count = r.S32();
    if (!r.ok()) return Fail(error, "the camera table ends before its slot count");
    if (count < 0) return Fail(error, "the camera table's slot count %d is negative", count);
    const uint32_t left = buffer->position < buffer->size ? buffer->size - buffer->position : 0;
    // Every slot takes at least its presence mark.
    if (static_cast<uint64_t>(count) * 4 > left)
        return Fail(error, "the camera table lists %d slots but the buffer holds room for %u", count,
                    left / 4);
    table.cameras.assign(static_cast<size_t>(count), nullptr);
    for (int32_t slot = 0; slot < count; ++slot) {
        const int32_t present = r.S32();
        if (!r.ok()) return Fail(error, "the camera table ends at slot %d", slot);
        if (present == 0) continue;
        if (present != 1) return Fail(error, "camera slot %d has the presence mark %d", slot, present);
        auto* camera = new CCamera();
        const bool read = camera->ReadState(buffer);
        const int32_t id = camera->m_id;
        if (!read || id < 0 || id >= count) {
            delete camera;
            if (!read) return Fail(error, "the camera table ends inside the camera of slot %d", slot);
            return Fail(error, "the camera of slot %d has the id %d, outside the table's %d slots", slot, id,
                        count);
        }
        // A second camera with the same id replaces the first, as placing it would.
        delete table.cameras[static_cast<size_t>(id)];
        table.cameras[static_cast<size_t>(id)] = camera;
    }

    for (size_t slot = 0; slot < m_slots.size(); ++slot) {
        if (m_slots[slot]) DestroyCamera(static_cast<int32_t>(slot));
    }
    for (size_t id = 0; id < table.cameras.size(); ++id) {
        CCamera* camera = table.cameras[id];
        if (!camera) continue;
        table.cameras[id] = nullptr;
        AddCameraAt(camera, static_cast<int32_t>(id));
    }
    RefreshViewCameras();
    return true;
}
