#include "world/room_change_code.h"

std::atomic<int32_t> g_RoomChangeCode{ROOM_CHANGE_NONE};
