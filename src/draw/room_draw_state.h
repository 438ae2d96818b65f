// What the room drawing keeps while it draws: the viewport, the view being drawn and the port
// scales (the camera being drawn with is the camera manager's active camera); the layer code
// switches the view state of UI layers with them. The frame draw (draw_frame.cpp) sets them.
#pragma once

#include <cstdint>

struct RoomDrawState {
    int32_t viewport[4] = {0, 0, 640, 480}; // x, y, width, height
    int32_t currentView = 0;                // 0 to 7
    float portScaleX = 1;
    float portScaleY = 1;
};

extern RoomDrawState g_RoomDrawState;
