// A pending switch to another data file, asked for by the running game.
#pragma once

// Takes the pending switch -> true with the new data file, the exit file (may be null) and the
// save-area prefix to keep (may be null), each a memory-manager text the caller frees.
bool GameChange_TakePending(char** dataFile, char** exitFile, char** savePrePend);

// Whether the running game asked to switch to another data file (the frame then ends the game).
bool GameChange_IsPending();
