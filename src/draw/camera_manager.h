// Cameras: the cameras that draw a room's views.
//
// LEAST(draw) until the camera code lands: a camera keeps the view settings it was made with; the
// manager hands out ids, finds, clones and destroys cameras. Ids index the manager's table; a
// destroyed camera's slot is reused by a later camera, searched from the search start on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "world/room_camera_hooks.h" // CameraViewRecord

class BufferReader;
class IBuffer;

class CCamera {
public:
    int32_t GetId() const { return m_id; }
    float GetViewX() const { return m_viewX; }
    float GetViewY() const { return m_viewY; }
    float GetViewWidth() const { return m_viewWidth; }
    float GetViewHeight() const { return m_viewHeight; }
    // The inverse view-projection matrix as four rows of four floats (row vectors): row 0 the
    // view's half-width vector, row 1 its half-height vector (toward increasing room y when
    // unrotated), row 3 the view centre. Least form: made from the view rectangle and the angle
    // (degrees) without a projection of its own.
    void GetInverseViewProjection(float out[4][4]) const;
    // Pending changes (a followed object, changed settings): none until the camera code lands.
    bool IsDirty() const { return false; }
    void Refresh() {}

    int32_t m_id = -1;
    float m_viewX = 0, m_viewY = 0, m_viewWidth = 0, m_viewHeight = 0;
    float m_angle = 0;
    int32_t m_hborder = 0, m_vborder = 0, m_hspeed = -1, m_vspeed = -1;
    int32_t m_object = -1;
    bool m_temporaryCopy = false; // cloned for a running room; destroyed when the room ends
};

class CCameraManager {
public:
    CCamera* CreateFromViewRecord(const CameraViewRecord& record);
    // A new camera with every setting of the camera with that id (marked as a temporary copy);
    // null when there is none.
    CCamera* CloneCamera(int32_t id);
    CCamera* GetCamera(int32_t id) const;
    void DestroyCamera(int32_t id);
    // The cameras made so far belong to the room definitions: the free-slot search for cameras
    // made later starts after the last one.
    void MarkDefinitionCameras();
    // Destroys every camera (a new data file).
    void Reset();
    int32_t Count() const;
    // Puts a camera at a slot (the table grows to hold it), replacing any camera there.
    CCamera* AddCameraAt(int32_t id, std::unique_ptr<CCamera> camera);

    // The camera list of a saved game (camera_state.cpp): s32 slot count, then per slot s32 1 and
    // the camera's state, or s32 0. A camera's state: s32 id; 6 x 16 f32 matrices (projection,
    // view, view-projection and their inverses, row by row); f32 view x, y, width, height, speed
    // x, y, border x, y, angle; s32 target; s32 begin, end and update scripts; s32 is-2D, dirty.
    // LEAST(draw): the matrices are written from the view rectangle (identity but the inverse
    // view-projection) and skipped on reading; the scripts are written as -1.
    bool WriteState(IBuffer* buffer) const;
    // Reads the whole list before anything changes: a damaged list (a count that cannot fit, a
    // slot mark other than 0 or 1, an id other than its slot, a short buffer) fails with the reason
    // and leaves the cameras as they were; otherwise every camera is replaced by the list's.
    bool ReadState(BufferReader& reader);

private:
    CCamera* Add(std::unique_ptr<CCamera> camera);
    std::vector<std::unique_ptr<CCamera>> m_cameras;
    size_t m_searchStart = 0;
};

extern CCameraManager g_CameraManager;
