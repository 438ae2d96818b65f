// Saved games as the frame sees them.
#pragma once

// Applies a game load that a script asked for during the last frame; nothing when none is pending.
void GameLoad_ApplyPending();
