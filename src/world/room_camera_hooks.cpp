#include "world/room_camera_hooks.h"

RoomCameraHooks g_RoomCameraHooks{};
