// The host's side of the shared runner block (platform/shared_block/shared_block.h): opening it at
// start-up, inherited from the game that changed to this one or made fresh, and handing it to the
// next process of a game change.
#pragma once

// Called by Runner_Init before any window exists; once per process (a game switch in the same
// process keeps the block). With TORVEX_RUNNER_BLOCK_HANDLE set: maps the inherited block, clears
// the fresh-start flag and removes the variable; a handle that cannot be mapped prints "Unable to
// map inherited SharedRunnerBlock (error %u)!\n" and ends the process with exit code 1. Otherwise
// makes a fresh block with the defaults; when that fails it prints why ("... game_change() will be
// unavailable\n") and the run goes on with the program's own copy.
void SharedRunnerBlock_Open();
// When the block is shared: sets TORVEX_RUNNER_BLOCK_HANDLE for the process about to be started
// (and lets the descriptor pass to it).
void SharedRunnerBlock_ExportHandle();
// Removes the variable from the environment.
void SharedRunnerBlock_ClearHandle();
