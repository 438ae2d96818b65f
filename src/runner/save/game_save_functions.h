// The saved-game built-ins: game_save, game_save_buffer, game_load, game_load_buffer.
#pragma once

void GameSaveFunctions_Register();
