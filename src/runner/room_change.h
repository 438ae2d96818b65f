// The pending room change, acted on at the end of a frame.
#pragma once

#include <atomic>
#include <cstdint>

// -1 none; a room index: go to that room; the codes below otherwise.
constexpr int32_t ROOM_CHANGE_NONE = -1;
constexpr int32_t ROOM_CHANGE_END_GAME = -100;
constexpr int32_t ROOM_CHANGE_RESTART_GAME = -200;
constexpr int32_t ROOM_CHANGE_LOAD_GAME = -300;
constexpr int32_t ROOM_CHANGE_ABORT = -400;  // an aborting error report or a pending game switch

// Set by built-ins on the main thread and by an aborting error report on any thread.
extern std::atomic<int32_t> g_RoomChangeCode;

// Starts the game (restart: again after game_restart) -> false when the extensions failed to
// initialise. With an end pending (-100 or -400) the game ends before its first room.
bool Runner_GameStart(bool restart);

// Acts on the room-change code at the end of a frame -> true when the game ended (-100, -400: the
// running flag is cleared). -200 restarts the game, -300 loads the saved game, a room index goes
// to that room.
bool Runner_CheckRoomChange();
