// The two id counters of layers and elements, and the room that layer built-ins act on.
//
// Element ids come from one counter that starts at 0 and never restarts while a game runs: every
// element made (by room data, a saved game, a built-in or another subsystem) takes the next one;
// elements copied from a definition into a running room keep the definition's ids. A layer made at
// run time takes max(last layer id, largest room-data layer id) + 1, so removing layers never
// frees an id for reuse.
#pragma once

#include <cstdint>

class CRoom;

// The next element id (the counter's value, then the counter advances).
int32_t Layer_TakeElementId();
int32_t Layer_NextElementId();
// The next layer id for a layer made at run time; it becomes the last layer id.
int32_t Layer_TakeLayerId();
int32_t Layer_LastLayerId();
int32_t Layer_RoomMaxLayerId();
// Sets the largest room-data layer id outright (sequence loading raises it to its layers' ids).
void Layer_SetRoomMaxLayerId(int32_t id);
// Raises it to the id when larger (room layers as they load).
void Layer_RaiseRoomMaxLayerId(int32_t id);
// Both counters and the target room as at start (a new game data file).
void Layer_ResetIds();

// The room index layer_set_target_room chose, -1 for the current room.
extern int32_t Layer_TargetRoom;
// The room layer built-ins act on: the current room; or, for a chosen index, its running room when
// that is persistent, else its definition, else the current room.
CRoom* Layer_GetTargetRoom();
