// Loading a saved game: the one pending-load slot that game_load, game_load_buffer and the room
// change -300 fill, and the frame's run of the queued load at the start of its step.
//
// LEAST(runner) until saved games land: the slot, the file reading and the queue rules with their
// warnings are complete; the load steps read the saved game's format mark only (the sections are
// read with saved games), so a queued load ends with false.
#pragma once

#include <cstdint>

class IBuffer;

// The load-game name the room change -300 loads (a copy is kept; null forgets it).
void GameLoad_SetName(const char* name);
const char* GameLoad_Name();

// game_load: reads the named file (save area first, then for reading) into a new buffer that the
// load frees afterwards and queues it. Warnings on the debug console: a null name, a missing file,
// a load already queued (the queued one stays).
void GameLoad_FromFile(const char* name);
// Queues a buffer that stays its owner's -> false (with the warning) when a load is already queued
// or there is no buffer.
bool GameLoad_QueueBuffer(IBuffer* buffer);
bool GameLoad_IsQueued();

// Runs a queued load: the slot is emptied, the buffer rewound, the load steps run in order (the
// first failing one ends the load with false) and a buffer the runner made is freed. False at once
// without a queued load.
bool Game_RunPendingLoad();
