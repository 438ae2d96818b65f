#include "runner/save/game_load.h"

// Saving and loading join here; until then no load is ever pending.
void GameLoad_ApplyPending() {}
