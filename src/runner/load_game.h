// Loading the game data file: reading it, the header pass and the chunk dispatch.
//
// The file image lives until the next RunnerLoadGame (a game switch) or the end of the program;
// texts of the header point into it.
#pragma once

#include <cstdint>

// Reads the data file whole, with options.ini and the debug side file beside it -> false, with a
// line on the error console naming the file, when there is no file, it cannot be read, or it is
// not a FORM container whose size field is the file size minus 8. With no path (no data.win beside
// the program and no -game) there is nothing to ask: the line says how to name one.
bool RunnerLoadGame(const char* path);
// The same for an image already in memory (embedded data, tests and the fuzzer): takes ownership
// of a memory-manager block of size + 128 bytes.
bool RunnerLoadGameImage(uint8_t* image, int64_t size, const char* name);

// The image read by RunnerLoadGame (null before) and its size.
const uint8_t* Game_FileImage();
int64_t Game_FileSize();
// Frees the image (shut-down): nothing of the loaded game may be used after it.
void Game_FreeFileImage();

// The header pass over the file image (the "Get Resolution" stage): strings, header, variables,
// extensions, built-in registration -> false (reported) for a damaged file.
bool Runner_HeaderPass(const uint8_t* image, int64_t size);
// Hands every chunk to its loader -> false when the file is damaged or a chunk is unknown.
bool Runner_DispatchChunks(const uint8_t* image, int64_t size);
// The chunk dispatch (the "Do The Work" stage) -> false when the game could not be loaded.
bool LoadGameData();
// Prepares the loaded assets -> false when the game cannot run.
bool PrepareGame();
// Game speed, room-change state and counters for a new game.
void Game_Prepare();

// From the header: the project name (names the save folder; "" while none) and the option flags.
extern const char* g_GameProjectName;
extern uint32_t g_GameOptionFlags;
// The display name (the window caption); null while the header names none.
extern const char* g_GameDisplayName;
// Header option flag: the save area is under the roaming application data.
constexpr uint32_t GAME_OPTION_ROAMING_SAVES = 0x2000;
