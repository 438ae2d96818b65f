// What the room drawing keeps while it draws: the viewport, the view being drawn, the port scales
// and the camera being drawn with; the layer code switches the view state of UI layers with them.
//
// LEAST(draw): the room drawing is not built yet; the state holds its start values (the 640 x 480
// viewport, view 0, port scales 1, no camera) and the layer hooks read and write it.
#pragma once

#include <cstdint>

class CCamera;

struct RoomDrawState {
    int32_t viewport[4] = {0, 0, 640, 480}; // x, y, width, height
    int32_t currentView = 0;                // 0 to 7
    float portScaleX = 1;
    float portScaleY = 1;
    CCamera* activeCamera = nullptr; // the camera being drawn with, null between draws
};

extern RoomDrawState g_RoomDrawState;
