#include "runner/room_change.h"

std::atomic<int32_t> g_RoomChangeCode{ROOM_CHANGE_NONE};
