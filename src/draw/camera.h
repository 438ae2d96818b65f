// A camera: what part of the room a view shows. A view rectangle in room units turned by an angle
// (degrees), an optional object or instance to follow inside borders at a limited speed, the view
// and projection matrices built from the rectangle (or set directly) with their derived matrices,
// and three scripts run around its use (begin, end, update).
//
// Invariants:
//   - the view-projection and the three inverses always match the view and projection (every
//     matrix store goes through SetViewMat or SetProjMat); a singular matrix's inverse is the
//     matrix itself;
//   - is2D is recomputed with every matrix store;
//   - dirty means the rectangle or angle changed since the matrices were last built from them;
//   - id is the camera's slot in the camera manager's table (-1 until placed).
#pragma once

#include <cstdint>

#include "gfx/matrix.h"
#include "runtime/value.h"

class BRObjectBase;
class Camera_GCProxy;
class IBuffer;

// The projection element whose value tells a perspective projection (non-zero) from an
// orthographic one.
constexpr int CAMERA_PERSPECTIVE_ELEMENT = 11;

class CCamera {
public:
    CCamera();
    // Detaches the proxy (the collector then frees it) and releases the scripts.
    ~CCamera();
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    int32_t GetId() const { return m_id; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    float GetViewAngle() const { return m_angle; }
    float GetSpeedX() const { return m_speedX; }
    float GetSpeedY() const { return m_speedY; }
    float GetBorderX() const { return m_borderX; }
    float GetBorderY() const { return m_borderY; }
    int32_t GetTarget() const { return m_target; }
    bool Is2D() const { return m_is2D; }
    bool IsDirty() const { return m_dirty; }
    bool IsRoomCopy() const { return m_roomCopy; }
    bool IsPersistentRoom() const { return m_persistentRoom; }

    const Matrix44& GetProjMat() const { return m_projection; }
    const Matrix44& GetViewMat() const { return m_view; }
    const Matrix44& GetViewProjMat() const { return m_viewProjection; }
    const Matrix44& GetInvProjMat() const { return m_inverseProjection; }
    const Matrix44& GetInvViewMat() const { return m_inverseView; }
    const Matrix44& GetInvViewProjMat() const { return m_inverseViewProjection; }
    // The projection as the renderer takes it: multiplied on the right by diag(1, -1, 1, 1).
    void GetFlippedProjMat(Matrix44* out) const;

    // Store the field only: the caller marks the camera dirty, rebuilds or sets matrices itself.
    void SetViewX(float x) { m_viewX = x; }
    void SetViewY(float y) { m_viewY = y; }
    void SetViewWidth(float width) { m_viewWidth = width; }
    void SetViewHeight(float height) { m_viewHeight = height; }
    void SetViewAngle(float angle) { m_angle = angle; }
    void SetSpeed(float x, float y) { m_speedX = x, m_speedY = y; }
    void SetBorder(float x, float y) { m_borderX = x, m_borderY = y; }
    void SetTarget(int32_t target) { m_target = target; }
    void MarkDirty() { m_dirty = true; }
    void SetRoomCopy(bool copy) { m_roomCopy = copy; }
    void SetPersistentRoom(bool persistent) { m_persistentRoom = persistent; }

    // The six matrices and the rectangle and angle of the other camera (speeds, borders, target,
    // scripts and flags stay).
    void CopyViewFrom(const CCamera& other);
    // Store the matrix, its inverse, the view-projection and its inverse, then the 2D flag.
    void SetViewMat(const Matrix44& m);
    void SetProjMat(const Matrix44& m);
    // View and projection from the rectangle and angle: a look-at from z -16000 with an
    // orthographic projection, or, when the projection is a perspective one, from z -width with a
    // perspective projection; clears the dirty flag.
    void RebuildMatrices();
    // The rectangle and angle, then orthographic matrices around the rectangle's centre (a
    // perspective projection becomes orthographic).
    void BuildOrthoView(float x, float y, float width, float height, float angle);

    // The per-frame update: the update script, or else following the target within the borders
    // and speeds, clamped to the current room; then a rebuild when still dirty. A script may
    // destroy the camera: the caller looks it up again by id before using it further.
    void Update();
    // Makes the matrices current for drawing (rebuilt first when dirty): the view area and culling
    // rectangle, then the view and the flipped projection (the world matrix stays). The active
    // camera does not change.
    void Apply();
    // Run those scripts -> false when none is set. As with Update, the camera may be gone after.
    bool RunBeginScript();
    bool RunEndScript();

    const RValue& GetBeginScript() const { return m_beginScript; }
    const RValue& GetEndScript() const { return m_endScript; }
    const RValue& GetUpdateScript() const { return m_updateScript; }
    // Check the value (reported with the built-in's name when it is no script), then store it; a
    // method makes the camera's collector proxy.
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    void SetUpdateScript(const RValue* value);

    // The camera's record of a saved game (camera_state.cpp): s32 id; 6 x 16 f32 matrices
    // (projection, view, view-projection, inverse projection, inverse view, inverse
    // view-projection, each row by row); f32 view x, y, width, height, speed x, y, border x, y,
    // angle; s32 target; s32 begin, end and update scripts (-1 for a method); s32 is 2D, dirty.
    bool WriteState(IBuffer* buffer) const;
    // Reads the record in that order into this camera -> false when the buffer ends inside it.
    // Scripts become numbers; room copy and persistent room stay as they are.
    bool ReadState(IBuffer* buffer);

    // The collector proxy's view of the scripts.
    void MarkScripts(BRObjectBase* proxy);
    void ForgetProxy() { m_proxy = nullptr; }
    // Process exit: no proxy and no scripts, so destroying the camera touches no collected object.
    void ForgetForExit();

private:
    friend class CCameraManager;
    friend class CameraScriptScope;

    bool RunScript(const RValue& script);
    void StoreScript(RValue* slot, const RValue* value);
    void Follow();
    void UpdateIs2D();
    // The view-projection and its inverse from the view and projection, then the 2D flag.
    void UpdateViewProjection();

    // The record, in order.
    Camera_GCProxy* m_proxy = nullptr; // made when a method is first stored as a script
    Matrix44 m_projection;
    Matrix44 m_view;
    Matrix44 m_viewProjection;
    Matrix44 m_inverseProjection;
    Matrix44 m_inverseView;
    Matrix44 m_inverseViewProjection;
    float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
    float m_speedX = 0, m_speedY = 0; // largest move per update; negative unlimited, 0 never moves
    float m_borderX = 0, m_borderY = 0;
    float m_angle = 0;
    int32_t m_target = -1; // -1 nothing; below 100000 an object index; else an instance id
    int32_t m_id = -1;
    RValue m_beginScript, m_endScript, m_updateScript; // the number -1 when none
    bool m_is2D = true;
    bool m_dirty = false;
    bool m_roomCopy = false;       // made for a running room from a definition's view camera
    bool m_persistentRoom = false; // belongs to a view of a persistent room

    int32_t m_scriptDepth = 0; // scripts of this camera running now
    bool m_retired = false;    // destroyed while its script ran: freed when the script returns
};
