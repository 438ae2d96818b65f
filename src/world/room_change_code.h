// The pending room change: written by built-ins, the room variable and an aborting error report,
// acted on by the host at the end of a frame (runner/room_change.h); event passes and the draw
// stop early while one is pending.
#pragma once

#include <atomic>
#include <cstdint>

// -1 none; a room index: go to that room; the codes below otherwise.
constexpr int32_t ROOM_CHANGE_NONE = -1;
constexpr int32_t ROOM_CHANGE_END_GAME = -100;
constexpr int32_t ROOM_CHANGE_RESTART_GAME = -200;
constexpr int32_t ROOM_CHANGE_LOAD_GAME = -300;
constexpr int32_t ROOM_CHANGE_ABORT = -400; // an aborting error report or a pending game switch

// Set by built-ins on the main thread and by an aborting error report on any thread.
extern std::atomic<int32_t> g_RoomChangeCode;
