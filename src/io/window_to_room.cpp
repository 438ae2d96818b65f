#include "io/window_to_room.h"

float WindowToRoomX(int32_t windowX, int32_t) {
    return static_cast<float>(windowX);
}

float WindowToRoomY(int32_t, int32_t windowY) {
    return static_cast<float>(windowY);
}
