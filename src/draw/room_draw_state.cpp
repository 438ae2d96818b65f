#include "draw/room_draw_state.h"

RoomDrawState g_RoomDrawState;
