// Preparing the loaded game's scripts (PrepareGame): binding every script of the table, then the
// global initialisation code, which stops early when the game asked to end.
#pragma once

#include <cstdint>
#include <vector>

// Binds every script and runs the global-initialisation code -> false when a script cannot bind.
bool Script_Prepare();
// The global-initialisation code indices (GLOB), run by Script_Prepare.
void Script_SetGlobalInit(const std::vector<int32_t>& codeIndices);
int32_t Script_GlobalInitCount();
