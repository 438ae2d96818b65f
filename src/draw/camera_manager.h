// The camera manager: every camera in one table indexed by the camera's id, the default camera, the
// active camera (the one being drawn with), the cameras of the current room's views, the instance
// camera scripts run on, and the camera table of saved games.
//
// Invariants:
//   - a camera's id is its slot; an empty slot is null; the capacity only grows (doubling, or to a
//     read slot + 16), from 1;
//   - the active, fallback and view-table pointers name cameras in the table, or are null;
//   - a camera destroyed while one of its own scripts runs leaves the table at once and is freed
//     when the outermost camera script returns (CameraScriptScope), so the code running the script
//     never sees it freed; callers of CCamera::Update and the script runners look the camera up
//     again by id afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/camera.h"

class CInstance;
struct CameraViewRecord;

// Entries of the view-camera table: 0 the default camera, 1 + n the camera of view n.
constexpr int32_t CAMERA_VIEW_TABLE_SIZE = 9;

class CCameraManager {
public:
    CCameraManager() = default;
    // Process exit: the cameras' memory goes without touching the collector (their proxies and
    // methods are the object table's, which may be gone by then).
    ~CCameraManager();
    CCameraManager(const CCameraManager&) = delete;
    CCameraManager& operator=(const CCameraManager&) = delete;

    // The camera with that id, or null (-1 and unknown ids). The last hit is checked first.
    CCamera* GetCamera(int32_t id);
    // Its slot, or -1.
    int32_t FindCameraIndex(int32_t id);

    CCamera* GetActiveCamera() const { return m_active; }
    // The camera with that id becomes active; null when there is none.
    void SetActiveCamera(int32_t id) { m_active = GetCamera(id); }

    // A camera with the defaults in the first free slot from the first-free index (the table
    // doubling when none is free); it becomes the last hit. Never null.
    CCamera* CreateCamera();
    // A camera with a room definition's view rectangle, borders, speeds and followed object, with
    // orthographic matrices around the rectangle's centre.
    CCamera* CreateFromRoomView(const CameraViewRecord& record);
    // A new camera with the settings, scripts and matrices of the camera with that id, marked as a
    // room copy (its persistent-room flag copied) -> null when no camera has the id.
    CCamera* CloneCamera(int32_t id);
    // Places the camera at the slot (the table growing to hold it; -1: the first free slot),
    // destroying a camera there first -> false (the camera freed) for a slot outside the table.
    bool AddCameraAt(CCamera* camera, int32_t slot);
    // Nothing for -1 or an unknown id. Clears the active and fallback cameras and every view-table
    // entry that were this camera, tells the surface stack, frees the camera and empties its slot,
    // then refreshes the view cameras.
    void DestroyCamera(int32_t id);
    // The camera used when none is given, made on first request.
    CCamera* GetFallbackCamera();

    // With a room current: entry 0 the default camera, entry 1 + n the camera of the room's view n.
    void RefreshViewCameras();
    CCamera* GetViewCamera(int32_t entry) const;
    // The camera-script instance (made when missing), then the view cameras.
    void RoomStart();
    // The camera-script instance goes (deleted now only with the collector off); every room copy
    // from the first-free index up that is not kept for a persistent room is destroyed; the view
    // table empties. The room-end sequence sets the persistent-room flags of its views' cameras first.
    void RoomEnd();
    // Start of data loading: every camera freed (capacity and first-free index kept); no active,
    // fallback or view camera, no camera-script instance, no last hit.
    void Clear();
    // Clear, then back to the start state: capacity 1, first-free index 0, no default camera
    // (shut-down and tests).
    void Reset();

    // The cameras made so far belong to the room definitions: later cameras are searched for from
    // the slot of the last one made (the ROOM loader, after the last room).
    void SetFirstFreeToLastHit() { m_firstFree = m_lastHit; }

    // The camera table of a saved game: s32 capacity, then per slot s32 1 and the camera's record
    // (CCamera::WriteState), or s32 0. False when a write failed.
    bool WriteState(IBuffer* buffer) const;
    // Reads a table written by WriteState. The whole table is read and checked first: a negative
    // slot count, one the buffer cannot hold, a presence mark other than 0 or 1, an id outside the
    // saved slots or a record the buffer ends inside fails with the reason in *error and leaves
    // every camera as it was. Then every camera is destroyed and the read ones are placed at their
    // ids (scripts as numbers, not room copies).
    bool ReadState(IBuffer* buffer, std::string* error = nullptr);

    CInstance* GetScriptInstance() const { return m_scriptInstance; }
    int32_t Capacity() const { return static_cast<int32_t>(m_slots.size()); }
    int32_t Count() const;
    int32_t FirstFree() const { return m_firstFree; }

private:
    friend class CameraScriptScope;

    // Forgets the camera-script instance: deleted with the collector off, else left to it.
    void DropScriptInstance();
    int32_t FindFreeSlot();
    void Grow(size_t capacity);
    // Frees the camera now, or retires it while a script of its own runs.
    void Free(CCamera* camera);
    void FreeRetired();

    CCamera* m_active = nullptr;
    CInstance* m_scriptInstance = nullptr; // self and other of camera scripts; made at room start
    std::vector<CCamera*> m_slots = std::vector<CCamera*>(1, nullptr);
    CCamera* m_viewCameras[CAMERA_VIEW_TABLE_SIZE] = {};
    int32_t m_firstFree = 0;
    int32_t m_lastHit = -1;
    CCamera* m_fallback = nullptr;

    std::vector<CCamera*> m_retired; // destroyed inside their own scripts, freed after them
    int32_t m_scriptRuns = 0;        // camera scripts running now
};

extern CCameraManager g_CameraManager;

// The id of the camera used when no view camera applies; -1 until the data file's load makes it.
extern int32_t g_DefaultCameraID;
// Makes a camera and records its id as the default camera id (start of data loading).
void Camera_CreateDefault();

// Open while camera scripts run (one per running script, nested): a camera destroyed by its own
// script is freed when the outermost one closes.
class CameraScriptScope {
public:
    CameraScriptScope() { ++g_CameraManager.m_scriptRuns; }
    ~CameraScriptScope() {
        if (--g_CameraManager.m_scriptRuns == 0 && !g_CameraManager.m_retired.empty())
            g_CameraManager.FreeRetired();
    }
    CameraScriptScope(const CameraScriptScope&) = delete;
    CameraScriptScope& operator=(const CameraScriptScope&) = delete;
};
