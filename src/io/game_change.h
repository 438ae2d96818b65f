// The game change: this program starts again as a new process with other parameters in another
// working folder, hands its window state over through the shared runner block
// (platform/shared_block/shared_block.h) and ends once the new game shows its first frame, so the
// window seems to stay in place.
#pragma once

struct SharedRunnerBlock;

// What lies above the file layer, registered by the host at start-up.
struct GameChangeHooks {
    // Whether the game runs as a live wallpaper (game_change then refuses).
    bool (*liveWallpaper)() = nullptr;
    // Writes the window's state into the block: client size (8, 12), the client area's screen
    // position (16, 20), the style without WS_VISIBLE (32) and the placement record (92).
    void (*writeWindowState)(SharedRunnerBlock* block) = nullptr;
    // Takes the window out of full screen (with the display reset that follows).
    void (*leaveFullscreen)() = nullptr;
    // Shuts down audio and the display before this process waits for the new one.
    void (*shutDown)() = nullptr;
};
void GameChange_SetHooks(const GameChangeHooks& hooks);

// executable "" means this program. The working folder is the current directory followed
// directly by workingFolder ("Setting workingdir to %s\n"). The new process gets the command line
// "%s %s" (program, parameters) and TORVEX_RUNNER_BLOCK_HANDLE when the block is shared; its
// process id goes to offset 80. A process that cannot be started prints "CreateProcess() failed
// with error code: 0x%x\n", the variable is removed and false returns: the game goes on.
//
// Otherwise this never returns: exclusive full screen is left with its warning (offset 65 set
// again so the new game starts in full screen), audio, the display, the data structures and the
// collector are shut down, and the process waits for the first-frame counter at offset 88 to move,
// then exits with 0. When the new process ends before that, the wait stops with "game_change(): the
// new game ended before its first frame (exit code %d)\n" and exit code 1.
bool GameChange(const char* executable, const char* parameters, const char* workingFolder);

// The built-in game_change(working folder, parameters); registered with the "Game.." group.
void GameChangeFunctions_Register();
