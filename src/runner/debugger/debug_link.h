// The remote debugger link. LEAST(runner): this program never opens its server, so the link is never
// connected and its per-frame poll returns at once.
#pragma once

#include <cstdint>

// Message kinds of the debugger's log.
constexpr int32_t DEBUG_LOG_EVENTS = 1;    // script and dialog events
constexpr int32_t DEBUG_LOG_GAME_FLOW = 2; // room switches, restarts, loads, saves
constexpr int32_t DEBUG_LOG_GRAPHICS = 4;

bool Debug_IsConnected();
// The link's per-frame work.
void Debug_Poll();
// Queues a line for the debugger's log (callers check the data file's debug-log-off byte). The
// queue keeps the latest 256 lines until a debugger reads them.
void Debug_QueueLogMessage(int32_t kind, const char* text);
// The queued lines, oldest first, as "<kind>:<text>" (tests); and emptying the queue.
int32_t Debug_LogMessageCount();
const char* Debug_LogMessage(int32_t index);
void Debug_ClearLogMessages();
// After a game restart: the restart request is cleared and the breakpoints are written again, once
// a debugger server exists.
void Debug_AfterRestart();

// The debugger's instance pick, run each frame by the link while the game is paused: when the left
// mouse button went down since the last call, the first active instance of the current room (in
// list order) that takes part in the stages and whose shape holds the pointer becomes the picked
// instance (-1 when none does).
void Debug_PickInstance();
int32_t Debug_PickedInstance();
