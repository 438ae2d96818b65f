// Loading a saved game (game_save.h gives the sections): the one pending-load slot that game_load,
// game_load_buffer and the room change -300 fill, and the frame's run of the queued load at the
// start of its step-and-draw section.
//
// A saved game is outside input: every count and index it holds is checked against what the buffer
// still holds and what its table has, and each section is read whole before anything of it takes
// effect. A damaged section ends the load with "WARNING: Game load failed, <reason>" on the debug
// console; the sections read before it have taken effect, and the running game is left whole.
#pragma once

#include <cstdint>

class BufferReader;
class IBuffer;

// The load-game name the room change -300 loads (a copy is kept; null forgets it).
void GameLoad_SetName(const char* name);
const char* GameLoad_Name();

// game_load: reads the named file (save area first, then for reading) into a new buffer of the
// buffer table, which the load frees afterwards, and queues it. Warnings on the debug console: a
// null name, a missing file, a load already queued (the queued one stays), no buffer.
void GameLoad_FromFile(const char* name);
// game_load_buffer: queues a script's buffer, which stays the script's (it is looked up again when
// the load runs) -> false (with the warning) when a load is already queued or no buffer has the index.
bool GameLoad_FromBuffer(int32_t bufferIndex);
bool GameLoad_IsQueued();

// The load steps, each false when its section is damaged (the reason in the reader).
// The header into its globals; the current room index is kept for GameSave_ReadRooms.
bool GameSave_ReadHeader(BufferReader& reader);
// The rooms: the running rooms replaced by the saved ones, the saved current room made current.
bool GameSave_ReadRooms(BufferReader& reader);
// The input devices' records.
bool IO_ReadSaveState(BufferReader& reader);

// Runs a queued load: the slot is emptied, the buffer rewound, the load steps run in order (the
// first failing one ends the load with false) and a buffer the runner made is freed. False at once
// without a queued load.
bool Game_RunPendingLoad();
