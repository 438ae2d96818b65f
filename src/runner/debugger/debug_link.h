// The remote debugger link: its state, the event log and the output it forwards, the per-frame
// poll, the pause loop, the thread that services it while a modal dialog blocks the main thread.
//
// The link rides on a debugger server of the network layer (runner/debugger/debug_server.h). This
// program never makes one, so the link is never connected: the poll returns at once, the error
// dialog is shown, nothing waits for a debugger. The event log and the output buffer still fill up
// to their limits while the data file has debug logging on.
//
// Main thread, except the output buffer (any thread: consoles print from anywhere) and the
// debugger thread's service of the server while the main thread waits in a modal dialog.
#pragma once

#include <cstdint>
#include <string>

// Message kinds of the debugger's log.
constexpr int32_t DEBUG_LOG_EVENTS = 1;    // script and dialog events
constexpr int32_t DEBUG_LOG_GAME_FLOW = 2; // room switches, restarts, loads, saves
constexpr int32_t DEBUG_LOG_GRAPHICS = 4;

constexpr int32_t DEBUG_MESSAGE_MAX = 4096;     // queued log messages
constexpr int32_t DEBUG_MESSAGE_TEXT_MAX = 511; // characters kept of one message
constexpr int32_t DEBUG_OUTPUT_SIZE = 32768;    // the output buffer
constexpr int32_t DEBUG_OUTPUT_MAX = 32766;     // bytes it may hold
constexpr int32_t DEBUG_FPS_HISTORY = 128;

bool Debug_IsConnected();
// Stores the state and says so on the error console ("Debugger connected\n" or "Debugger
// disconnected\n"); a disconnect switches the frame's wait section back on and the profiler off.
void Debug_SetConnected(bool connected);

// --- the event log ------------------------------------------------------------------------------------
// Formats a message (cut at 511 characters) and queues it with its kind; with 4096 queued the
// message is dropped and the overflow flag set. Callers check the data file's debug-log-off byte.
void Debug_QueueMessage(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a finished text.
void Debug_QueueLogMessage(int32_t kind, const char* text);
int32_t Debug_LogMessageCount();
// Queued message i as "<kind>:<text>" (in a buffer the next call overwrites), or null.
const char* Debug_LogMessage(int32_t index);
void Debug_ClearLogMessages();
bool Debug_MessageOverflow();

// --- forwarded output -----------------------------------------------------------------------------------
// Appends a console text unless the buffer would then hold more than 32766 bytes (the text is
// dropped whole).
void Debug_AppendOutput(const char* text);
// While set, every console text is appended (nothing in this program sets it).
void Debug_SetForwardOutput(bool on);
bool Debug_ForwardOutput();
// The text waiting in the output buffer.
std::string Debug_OutputText();

// --- the link's work -------------------------------------------------------------------------------------
// The per-frame work: without a server nothing; else the server serviced with the break words out,
// the wait request, the ping, the instance pick while paused, the frame-rate history while running,
// and the server deleted after a quit once disconnected.
void Debug_Poll();
// Runs the link while the game is paused -> true when a step request ended it, false when the pause
// ended, WM_QUIT was seen or there is no server.
bool Debug_PausedLoop();
// When the link was last serviced (Timing_Time).
int64_t Debug_LastServiceTime();
// Sets the profiler's pause flag and the paused flag (the frame loop skips the step and draw while
// it is set), clears the stop position; unpausing shows the main window unless it is full screen.
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();
// Around a modal dialog while connected: the "Debugger Thread" services the server every 16 ms.
void Debug_StartThread();
void Debug_StopThread();
bool Debug_ThreadRunning();
// After a restart the debugger asked for: the request is cleared and the break words are written
// again, when a server exists.
void Debug_AfterRestart();
bool Debug_RestartRequested();
// The ping: while the flag is set the link sends "TXS:Ping" to the target every 0.5 s.
void Debug_SetPingTarget(const char* host, int32_t port, int32_t socket);
void Debug_SetPing(bool on);
// Closes the ping socket (printing "DebuggerDestroyIPSocket %d\n") and stops the ping.
void DebuggerDestroyIPSocket();
// The start-up request to wait for a debugger (nothing in this program makes it).
void Debug_SetWaitForDebugger(bool wait);
bool Debug_WaitForDebugger();

// --- state the commands use -----------------------------------------------------------------------------
bool Debug_QuitRequested();
bool Debug_Ready(); // the first breakpoint list arrived
// The laid-out error report a connected debugger receives with the paused game state.
void Debug_SetPendingError(const char* text);
std::string Debug_TakePendingError();
// The FPS history (one value per unpaused poll, at most 128) and its emptying.
int32_t Debug_FpsHistoryCount();
float Debug_FpsHistoryValue(int32_t index);
void Debug_ClearFpsHistory();
// The output buffer taken whole (then emptied).
std::string Debug_TakeOutput();
// The log messages taken whole (then emptied, the overflow flag cleared): calls visit(kind, text).
void Debug_TakeMessages(void (*visit)(void* context, int32_t kind, const char* text), void* context);
// Internal to the link: the command handlers set these.
void Debug_SetReady();
void Debug_RequestRestart();
void Debug_RequestQuit();

// Fills the byte-code machine's debugger services (Runner_RegisterHooks).
void Debug_RegisterVMServices();
// Every piece of link state back to its start (the server deleted, the thread stopped); shut-down
// and tests.
void Debug_Reset();

// The debugger's instance pick, run each frame by the link while the game is paused: when the left
// mouse button went down since the last call, the first active instance of the current room (in
// list order) that takes part in the stages and whose shape holds the pointer becomes the picked
// instance (-1 when none does).
void Debug_PickInstance();
int32_t Debug_PickedInstance();
