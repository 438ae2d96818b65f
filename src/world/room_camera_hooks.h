// The cameras of rooms' views, which the draw layer above the world makes and owns. Draw fills the
// hooks at start-up (Draw_RegisterHooks); while they are empty a view gets no camera (id -1).
#pragma once

#include <cstdint>

// A view record of a room in the data file, as a camera is made from it.
struct CameraViewRecord {
    int32_t x, y, width, height;
    int32_t hborder, vborder, hspeed, vspeed;
    int32_t object; // followed object or instance, -1 none
};

struct RoomCameraHooks {
    // A new camera with the view record's settings -> its id.
    int32_t (*createFromView)(const CameraViewRecord& record);
    // A new camera with every setting of the camera with that id (a temporary copy for a running
    // room) -> its id, -1 when there is no such camera.
    int32_t (*clone)(int32_t id);
    // The camera belongs to a room definition (not a temporary copy).
    void (*keepForDefinition)(int32_t id);
    // Every camera made so far belongs to the room definitions (the end of the room chunk's load).
    void (*markDefinitionCameras)();
};
extern RoomCameraHooks g_RoomCameraHooks;
