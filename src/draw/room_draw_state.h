// What the room drawing keeps while it draws: the viewport, the view being drawn and the port
// scales (the camera being drawn with is the camera manager's active camera); the layer code
// switches the view state of UI layers with them.
//
// LEAST(draw): the room drawing is not built yet; the state holds its start values (the 640 x 480
// viewport, view 0) and the layer hooks read and write it. The port scales are set each frame when
// the room's views are recorded (view_ports.h).
#pragma once

#include <cstdint>

struct RoomDrawState {
    int32_t viewport[4] = {0, 0, 640, 480}; // x, y, width, height
    int32_t currentView = 0;                // 0 to 7
    float portScaleX = 1;
    float portScaleY = 1;
};

extern RoomDrawState g_RoomDrawState;
