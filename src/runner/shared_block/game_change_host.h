// The host's part of a game change (io/game_change.h): the window state it hands over, leaving
// full screen and the shut-down of what lies above the file layer.
#pragma once

struct SharedRunnerBlock;

// Registers the hooks (Runner_RegisterHooks).
void GameChange_RegisterHooks();
// Writes the main window's state into the block (nothing without a main window): client size at 8
// and 12, the client area's screen position at 16 and 20, the style at 32 (without WS_VISIBLE)
// and the placement record at 92 (length 44, show state, the frame rectangle).
void GameChange_WriteWindowState(SharedRunnerBlock* block);
