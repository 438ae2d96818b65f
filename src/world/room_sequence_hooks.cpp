#include "world/room_sequence_hooks.h"

RoomSequenceHooks g_RoomSequenceHooks{};
