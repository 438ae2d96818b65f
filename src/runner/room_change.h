// The pending room change, acted on at the end of a frame, and the room start and end around it.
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

// Starts the game (restart: again after game_restart) -> false when the extensions failed to
// initialise. With an end pending (-100 or -400) the game ends before its first room; otherwise
// the first room of the room order starts.
bool Runner_GameStart(bool restart);

// The restart (-200): the game end (Room End and Game End, every running room deleted), then the
// game start again in the first room.
void Runner_GameRestart();

// Acts on the room-change code at the end of a frame -> true when the game ended (-100, -400: the
// running flag is cleared). -200 restarts the game, -300 queues the load of the saved game named
// by the load-game name, a room index goes to that room.
bool Runner_CheckRoomChange();

// Room End on the current room, then Room Start on the room of the index.
void Runner_RoomGoto(int32_t index);
// Makes the room of the index current (a kept persistent room, else a new running room from its
// definition), places the carried-over instances, runs the creation events of a new room, Game
// Start (first start), the room's creation code (new room) and Room Start.
void Runner_RoomStart(int32_t index, bool firstStart);
// Room End (and Game End) on the current room; collects the carried-over instances; a persistent
// room is kept with its instances dormant, any other is emptied and deleted. No current room after.
void Runner_RoomEnd(bool gameEnd);
