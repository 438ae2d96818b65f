#include "draw/camera.h"

#include <cmath>

#include "draw/camera_gc_proxy.h"
#include "draw/camera_manager.h"
#include "draw/script_reference.h"
#include "gfx/matrix_set.h"
#include "runtime/calls.h"
#include "runtime/collector.h"
#include "runtime/conversions.h"
#include "runtime/functions/function_registry.h"
#include "runtime/scripts/script.h"
#include "world/event/event_context.h"
#include "world/instance.h"
#include "world/instance_map.h"
#include "world/object_type.h"
#include "world/room.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f; // the float pi / 180
constexpr float kEyeDistance2D = -16000.0f;
constexpr float kFarZ = 32000.0f;
constexpr int32_t kFirstInstanceId = 100000;

void SetMinusOne(RValue* v) {
    RValue_InitReal(v, -1);
    v->flags = 0;
}

// event_object reads the camera's id while one of its scripts runs; the camera counts the run.
class ScriptRun {
public:
    ScriptRun(int32_t cameraId, int32_t* depth) : object_(g_EventObject), depth_(depth) {
        g_EventObject = cameraId;
        ++*depth_;
    }
    ~ScriptRun() {
        --*depth_;
        g_EventObject = object_;
    }
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

private:
    int32_t object_;
    int32_t* depth_;
};

// The first live instance a target names: the instance with that id, or the first instance, in
// joining order, of that object or a descendant. Marked, deactivated and rollback-destroyed
// instances do not count.
CInstance* FindTarget(int32_t target) {
    if (target >= kFirstInstanceId) {
        CInstance* instance = Instance_FindById(target);
        return instance && !(instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED) ? instance : nullptr;
    }
    const CObjectType* object = Object_FindByIndex(target);
    if (!object) return nullptr;
    for (const ObjectInstanceNode* node = object->m_familyInstances.first; node; node = node->next) {
        if (node->instance && !(node->instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED)) return node->instance;
    }
    return nullptr;
}

// The new view position along one axis: the position p of a view of size w keeps the target t at
// least the border b from its edges (centred when the border is at least half the size).
float FollowAxis(float p, float w, float b, float t) {
    if (2.0f * b >= w) return t - w * 0.5f;
    if (p > t - b) return t - b;
    if (t + b > p + w) return t + b - w;
    return p;
}

// Clamped to the room (a view larger than the room ends at a negative position), then limited to
// the speed (negative: unlimited).
float ClampAxis(float p, float next, float w, float roomSize, bool hasRoom, float speed) {
    next = std::fmax(next, 0.0f);
    if (hasRoom && next + w > roomSize) next = roomSize - w;
    if (speed >= 0.0f) {
        if (p - next > speed) next = p - speed;
        if (next - p > speed) next = p + speed;
    }
    return next;
}

} // namespace

CCamera::CCamera() {
    Matrix_Identity(&m_projection);
    m_view = m_viewProjection = m_inverseProjection = m_inverseView = m_inverseViewProjection = m_projection;
    SetMinusOne(&m_beginScript);
    SetMinusOne(&m_endScript);
    SetMinusOne(&m_updateScript);
}

CCamera::~CCamera() {
    if (m_proxy) {
        m_proxy->Detach();
        m_proxy = nullptr;
    }
    RValue_AssignUndefined(&m_beginScript);
    RValue_AssignUndefined(&m_endScript);
    RValue_AssignUndefined(&m_updateScript);
}

void CCamera::ForgetForExit() {
    m_proxy = nullptr;
    for (RValue* script : {&m_beginScript, &m_endScript, &m_updateScript}) RValue_InitUndefined(script);
}

void CCamera::GetFlippedProjMat(Matrix44* out) const {
    *out = m_projection;
    for (int row = 0; row < 4; ++row) out->m[row * 4 + 1] = -out->m[row * 4 + 1];
}

void CCamera::CopyViewFrom(const CCamera& other) {
    m_projection = other.m_projection;
    m_view = other.m_view;
    m_viewProjection = other.m_viewProjection;
    m_inverseProjection = other.m_inverseProjection;
    m_inverseView = other.m_inverseView;
    m_inverseViewProjection = other.m_inverseViewProjection;
    m_is2D = other.m_is2D;
    m_viewX = other.m_viewX;
    m_viewY = other.m_viewY;
    m_viewWidth = other.m_viewWidth;
    m_viewHeight = other.m_viewHeight;
    m_angle = other.m_angle;
}

void CCamera::UpdateIs2D() {
    const float* p = m_projection.m;
    const float* v = m_view.m;
    m_is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
             p[6] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

void CCamera::UpdateViewProjection() {
    Matrix_MultiplyNoAlias(&m_viewProjection, m_view, m_projection);
    m_inverseViewProjection = m_viewProjection;
    Matrix_Inverse(&m_inverseViewProjection);
    UpdateIs2D();
}

void CCamera::SetViewMat(const Matrix44& m) {
    m_view = m;
    m_inverseView = m;
    Matrix_Inverse(&m_inverseView);
    UpdateViewProjection();
}

void CCamera::SetProjMat(const Matrix44& m) {
    m_projection = m;
    m_inverseProjection = m;
    Matrix_Inverse(&m_inverseProjection);
    UpdateViewProjection();
}

void CCamera::RebuildMatrices() {
    const float cx = m_viewX + m_viewWidth * 0.5f;
    const float cy = m_viewY + m_viewHeight * 0.5f;
    const float a = -(m_angle * kDegreesToRadians);
    const float upX = std::sin(a), upY = std::cos(a);
    Matrix44 view, projection;
    if (m_projection.m[CAMERA_PERSPECTIVE_ELEMENT] == 0.0f) {
        Matrix_BuildLookAt(&view, cx, cy, kEyeDistance2D, cx, cy, 0.0f, upX, upY, 0.0f);
        Matrix_BuildOrtho(&projection, m_viewWidth, m_viewHeight, 0.0f, kFarZ);
    } else {
        Matrix_BuildLookAt(&view, cx, cy, -m_viewWidth, cx, cy, 0.0f, upX, upY, 0.0f);
        Matrix_BuildPerspective(&projection, 1.0f, -(m_viewHeight / m_viewWidth), 1.0f, kFarZ);
    }
    // As SetViewMat then SetProjMat, with the view-projection made once.
    m_view = m_inverseView = view;
    Matrix_Inverse(&m_inverseView);
    m_projection = m_inverseProjection = projection;
    Matrix_Inverse(&m_inverseProjection);
    UpdateViewProjection();
    m_dirty = false;
}

void CCamera::BuildOrthoView(float x, float y, float width, float height, float angle) {
    m_viewX = x;
    m_viewY = y;
    m_viewWidth = width;
    m_viewHeight = height;
    m_angle = angle;
    // An orthographic projection first, so the rebuild makes orthographic matrices.
    m_projection.m[CAMERA_PERSPECTIVE_ELEMENT] = 0.0f;
    RebuildMatrices();
}

void CCamera::Follow() {
    const CInstance* instance = FindTarget(m_target);
    if (!instance) return;
    const float tx = std::floor(instance->i_x), ty = std::floor(instance->i_y);
    const bool hasRoom = CurrentRoom != nullptr;
    const float roomWidth = hasRoom ? static_cast<float>(CurrentRoom->m_width) : 0.0f;
    const float roomHeight = hasRoom ? static_cast<float>(CurrentRoom->m_height) : 0.0f;
    const float x = ClampAxis(m_viewX, FollowAxis(m_viewX, m_viewWidth, m_borderX, tx), m_viewWidth,
                              roomWidth, hasRoom, m_speedX);
    const float y = ClampAxis(m_viewY, FollowAxis(m_viewY, m_viewHeight, m_borderY, ty), m_viewHeight,
                              roomHeight, hasRoom, m_speedY);
    m_viewX = x;
    m_viewY = y;
    RebuildMatrices();
}

void CCamera::Update() {
    CameraScriptScope scope;
    const bool scripted = RunScript(m_updateScript);
    if (m_retired) return; // its script destroyed it
    // An update script replaces following.
    if (!scripted && m_target >= 0) Follow();
    if (m_dirty) RebuildMatrices();
}

void CCamera::Apply() {
    if (m_dirty) RebuildMatrices();
    GR_ViewFromMatrices(m_view, m_projection, &m_inverseView, &m_inverseViewProjection);
    Matrix44 flipped;
    GetFlippedProjMat(&flipped);
    GR_SetMatrices(nullptr, &m_view, &flipped);
}

bool CCamera::RunBeginScript() {
    CameraScriptScope scope;
    return RunScript(m_beginScript);
}

bool CCamera::RunEndScript() {
    CameraScriptScope scope;
    return RunScript(m_endScript);
}

bool CCamera::RunScript(const RValue& script) {
    // A plain copy: script values hold no counted payload, and the camera's own value may be
    // replaced while the script runs (a destroyed camera keeps its values until it is freed).
    const RValue callable = script;
    CInstance* instance = g_CameraManager.GetScriptInstance();
    ScopedRValue result;
    if ((callable.kind & KIND_MASK) == VALUE_OBJECT) {
        ScriptRun run(m_id, &m_scriptDepth);
        Method_Invoke(instance, &result, &callable, 0, nullptr);
        return true;
    }
    int32_t id = RValue_AsInt32(&callable);
    if (id == -1) return false;
    if (id < FUNCTION_ID_SCRIPT_BASE) id += FUNCTION_ID_SCRIPT_BASE;
    ScriptRun run(m_id, &m_scriptDepth);
    if (instance) Script_Perform(id, instance, instance, 0, result, nullptr);
    return true;
}

void CCamera::StoreScript(RValue* slot, const RValue* value) {
    if ((value->kind & KIND_MASK) == VALUE_OBJECT && !m_proxy) m_proxy = new Camera_GCProxy(this);
    if (m_proxy) GCContainer_Push(m_proxy);
    RValue_Assign(slot, value);
    if (m_proxy) GCContainer_Pop(1);
}

void CCamera::SetBeginScript(const RValue* value) {
    CheckScriptReference(value, "camera_set_begin_script");
    if (Value_IsScriptReference(value)) StoreScript(&m_beginScript, value);
}

void CCamera::SetEndScript(const RValue* value) {
    CheckScriptReference(value, "camera_set_end_script");
    if (Value_IsScriptReference(value)) StoreScript(&m_endScript, value);
}

void CCamera::SetUpdateScript(const RValue* value) {
    CheckScriptReference(value, "camera_set_update_script");
    if (Value_IsScriptReference(value)) StoreScript(&m_updateScript, value);
}

void CCamera::MarkScripts(BRObjectBase* proxy) {
    GC_MarkValue(&m_beginScript, proxy);
    GC_MarkValue(&m_endScript, proxy);
    GC_MarkValue(&m_updateScript, proxy);
}
