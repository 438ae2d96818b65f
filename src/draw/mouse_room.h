// The mouse position in room coordinates, as mouse_x and mouse_y read it.
//
// The input state lies above the drawing, so the caller passes the device's window position.
//
// LEAST(draw): the window point goes through view 0 when the current room's views are on (its port
// onto its view rectangle); otherwise, and without a room, the window point is the room point. The
// room drawing's own mapping (every view, cameras, the application surface's placement) replaces
// it.
#pragma once

#include <cstdint>

int32_t MouseGetRoomX(int32_t windowX, int32_t windowY);
int32_t MouseGetRoomY(int32_t windowX, int32_t windowY);
