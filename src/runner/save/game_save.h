// Saved games: the whole running game written into a byte buffer or a file (game_save,
// game_save_buffer). Sections, in order, little-endian through the buffer's typed writes:
//   1. the header (GameSave_WriteHeader);
//   2. the global variables (Variable_Global_Serialise, io/global_save.h);
//   3. the cameras (CCameraManager::WriteState);
//   4. the rooms: s32 slot count n; s32 last instance id; s32 second id counter; then per slot
//      s32 1 and the room entry (CRoom::Serialise), or s32 0 for a slot without a running room;
//   5. the input state (IO_WriteSaveState).
// game_load.h reads them back.
#pragma once

#include <cstdint>

class IBuffer;

// The format mark that opens the header and the input state.
constexpr int32_t SAVE_FORMAT_MARK = 854;

// s32 854; s32 game id, current room index, room-change code, transition kind, score;
// s32 flags show_score and "show_score assigned"; string caption_score; s32 lives;
// s32 flag show_lives; string caption_lives; f64 health; s32 flag show_health;
// string caption_health; s32 cursor_sprite, frame counter; s32 flag draw_enable_drawevent.
bool GameSave_WriteHeader(IBuffer* buffer);
// s32 854; s32 record count; per record of the input devices two s16 and ten s32 fields.
bool IO_WriteSaveState(IBuffer* buffer);

// The five sections at the buffer's position -> false when a write failed. A room with a physics
// world raises its runtime error through the room's writer.
bool GameSave_Write(IBuffer* buffer);
// game_save_buffer -> false when no buffer has the index (or the game did not fit in it).
bool GameSave_ToBuffer(int32_t bufferIndex);
// game_save: the sections into a new growable buffer (128 KB, alignment 1), written to the named
// save-area file through a temporary file beside it, so a failed write (reported as a warning on
// the debug console) leaves the previous save as it was.
void GameSave_ToFile(const char* name);
