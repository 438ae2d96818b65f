// The pending room change, acted on at the end of a frame, and the room start and end around it.
#pragma once

#include <cstdint>

#include "world/room_change_code.h"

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
