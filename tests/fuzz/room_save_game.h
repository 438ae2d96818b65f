// The game the room reader's fuzz target and its seed writer share: two persistent rooms with
// every kind of element a saved room keeps and a few instances with variables, built with the
// data-file writer and started in-process; the game runs in its second room, the first one lies
// dormant. Consoles are quiet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Builds and starts the game once -> false when it could not start.
bool RoomFuzzGame_Start();
// The saved game of the running game; the offset of the room section's first room entry (after
// its presence mark) in *roomsAt, and its end in *roomsEnd (where the input records start).
std::vector<uint8_t> RoomFuzzGame_Save(size_t* roomsAt, size_t* roomsEnd);
