// A window position in room coordinates, through the current mouse transform (what instances on
// screen-space UI layers read as mouse_x and mouse_y).
//
// LEAST(io): no mouse transform is kept yet (the display and the UI layers set it): a window
// position is its own room position.
#pragma once

#include <cstdint>

float WindowToRoomX(int32_t windowX, int32_t windowY);
float WindowToRoomY(int32_t windowX, int32_t windowY);
