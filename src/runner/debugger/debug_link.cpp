// The link's state and its per-frame work. See debug_link.h.
#include "runner/debugger/debug_link.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/thread.h"
#include "base/timing.h"
#include "draw/window_state.h"
#include "runner/debugger/debug_buffer.h"
#include "runner/debugger/debug_profiler.h"
#include "runner/debugger/debug_server.h"
#include "runner/frame/frame.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runner/window/main_window.h"
#include "runtime/bytecode/vm_debug.h"
#include "runtime/variable_names.h"

namespace {

constexpr int64_t kPingInterval = 500000;  // microseconds
constexpr int64_t kThreadInterval = 16000; // microseconds between the thread's services
constexpr int32_t kFirstMessageCapacity = 64;

struct QueuedMessage {
    uint16_t kind;
    char* text; // memory-manager copy
};

struct LinkState {
    bool connected = false;
    bool ready = false;
    bool restartRequested = false;
    bool quitRequested = false;
    bool waitForDebugger = false;
    bool polling = false; // inside Debug_Poll (a watch the poll runs may reach the byte-code loop's poll)
    int64_t lastService = 0;
    // The ping.
    std::string pingHost;
    int32_t pingPort = 0;
    int32_t pingSocket = -1;
    bool ping = false;
    int64_t lastPing = 0;
    // The frame-rate history.
    float fps[DEBUG_FPS_HISTORY] = {};
    int32_t fpsCount = 0;
    std::string pendingError;
    RunnerThread* thread = nullptr;
};
LinkState g_Link;

// The event log and the output buffer: any thread may add to them.
struct Queues {
    std::mutex lock;
    QueuedMessage* messages = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    bool overflow = false;
    char output[DEBUG_OUTPUT_SIZE];
    int32_t outputLength = 0;
    bool forward = false;
};
Queues& TheQueues() {
    static auto* queues = new Queues(); // lives for the process: consoles print until the end
    return *queues;
}

void FreeMessages(Queues& q) {
    for (int32_t i = 0; i < q.count; ++i) MemMgr_Free(q.messages[i].text);
    q.count = 0;
    q.overflow = false;
}

void ForwardToLink(const char* text) {
    Debug_AppendOutput(text);
}

int ThreadProcedure(void* argument) {
    auto* thread = static_cast<RunnerThread*>(argument);
    for (;;) {
        if (DebugServer* server = Debug_Server()) server->Service();
        if (thread->StopRequested()) return 0;
        thread->Wait(kThreadInterval);
        if (thread->StopRequested()) return 0;
    }
}

// Stops a step request and forgets where it was made.
void ClearStopPosition() {
    const int32_t state = g_VMStep.state;
    g_VMStep = VMStepRequest{};
    g_VMStep.state = state;
}

} // namespace

// --- connection -------------------------------------------------------------------------------------------

bool Debug_IsConnected() {
    return g_Link.connected;
}

void Debug_SetConnected(bool connected) {
    g_Link.connected = connected;
    // A debugger that logs in knows no variable name until its game-data packet.
    if (connected) Debug_SetKnownVariableLimit(VARIABLE_ID_FIRST_USER);
    g_pErrorConsole->Output(connected ? "Debugger connected\n" : "Debugger disconnected\n");
    if (!connected) {
        g_FrameWaitSection = true;
        DebugProfiler_SetEnabled(false);
    }
}

// --- the event log ---------------------------------------------------------------------------------------

void Debug_QueueMessage(int32_t kind, const char* format, ...) {
    char text[DEBUG_MESSAGE_TEXT_MAX + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    if (q.count >= DEBUG_MESSAGE_MAX) {
        q.overflow = true;
        return;
    }
    if (q.count == q.capacity) {
        const int32_t capacity = q.capacity ? q.capacity * 2 : kFirstMessageCapacity;
        q.messages = static_cast<QueuedMessage*>(
            MemMgr_Realloc(q.messages, sizeof(QueuedMessage) * static_cast<uint64_t>(capacity)));
        q.capacity = capacity;
    }
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(length + 1));
    memcpy(copy, text, length + 1);
    q.messages[q.count++] = {static_cast<uint16_t>(kind), copy};
}

void Debug_QueueLogMessage(int32_t kind, const char* text) {
    Debug_QueueMessage(kind, "%s", text ? text : "");
}

int32_t Debug_LogMessageCount() {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    return q.count;
}

const char* Debug_LogMessage(int32_t index) {
    static std::string line;
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    if (index < 0 || index >= q.count) return nullptr;
    line = std::to_string(q.messages[index].kind) + ":" + q.messages[index].text;
    return line.c_str();
}

void Debug_ClearLogMessages() {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    FreeMessages(q);
}

bool Debug_MessageOverflow() {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    return q.overflow;
}

void Debug_TakeMessages(void (*visit)(void* context, int32_t kind, const char* text), void* context) {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    for (int32_t i = 0; i < q.count; ++i) visit(context, q.messages[i].kind, q.messages[i].text);
    FreeMessages(q);
}

// --- forwarded output ----------------------------------------------------------------------------------

void Debug_AppendOutput(const char* text) {
    if (!text) return;
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    const size_t length = strlen(text);
    if (q.outputLength + length > static_cast<size_t>(DEBUG_OUTPUT_MAX)) return; // dropped whole
    memcpy(q.output + q.outputLength, text, length);
    q.outputLength += static_cast<int32_t>(length);
    q.output[q.outputLength] = '\0';
}

void Debug_SetForwardOutput(bool on) {
    TheQueues().forward = on;
    Console_SetDebuggerHook(on ? ForwardToLink : nullptr);
}

bool Debug_ForwardOutput() {
    return TheQueues().forward;
}

std::string Debug_OutputText() {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    return std::string(q.output, static_cast<size_t>(q.outputLength));
}

std::string Debug_TakeOutput() {
    Queues& q = TheQueues();
    std::lock_guard<std::mutex> lock(q.lock);
    std::string text(q.output, static_cast<size_t>(q.outputLength));
    q.outputLength = 0;
    return text;
}

// --- the link's work ---------------------------------------------------------------------------------------

void Debug_Poll() {
    DebugServer* server = Debug_Server();
    if (!server || g_Link.polling) return;
    g_Link.polling = true;
    g_Link.lastService = Timing_Time();
    // The server's commands see the code as the program has it.
    Debug_ClearBreakpoints();
    server->Service();
    Debug_SetBreakpoints();
    g_Link.polling = false;

    if (g_Link.waitForDebugger && !g_DebuggerPause) g_Link.waitForDebugger = false;

    server = Debug_Server();
    if (g_Link.ping && server && Timing_Time() - g_Link.lastPing > kPingInterval) {
        g_Link.lastPing = Timing_Time();
        g_pErrorConsole->Output("PingIP %s Port:%d\n", g_Link.pingHost.c_str(), g_Link.pingPort);
        if (g_Link.pingSocket >= 0 && g_Link.pingSocket < 1024 && server->SocketInUse(g_Link.pingSocket)) {
            const int32_t sent = server->SendDatagram(g_Link.pingSocket, g_Link.pingHost.c_str(),
                                                      g_Link.pingPort, "TXS:Ping", 8);
            g_pDebugConsole->Output("---sent= %d\n", sent);
        }
    }

    if (g_DebuggerPause) {
        Debug_PickInstance();
    } else if (g_Link.fpsCount < DEBUG_FPS_HISTORY) {
        g_Link.fps[g_Link.fpsCount++] = static_cast<float>(Frame_Clocks().fpsShown);
    }

    if (!g_Link.connected && g_Link.quitRequested) {
        g_pErrorConsole->Output("Killing debug server\n");
        g_Link.quitRequested = false;
        Debug_SetServer(nullptr);
    }
}

bool Debug_PausedLoop() {
    if (!Debug_Server()) return false;
    g_DebuggerPause = true;
    for (;;) {
        Debug_PickInstance();
        g_Link.lastService = Timing_Time();
        Runner_ProcessMessages();
        DebugServer* server = Debug_Server();
        if (!server) return false;
        server->Service();
        if (g_VMStep.state >= 0) return true;
        if (!g_DebuggerPause || g_QuitSeen) return false;
        Timing_Sleep(1000, false); // the debugger's next packet
    }
}

int64_t Debug_LastServiceTime() {
    return g_Link.lastService;
}

void Debug_SetPaused(bool paused) {
    DebugProfiler_SetPaused(paused);
    g_DebuggerPause = paused;
    ClearStopPosition();
    if (!paused && !Window_GetFullscreen()) Runner_ShowWindow();
}

bool Debug_IsPaused() {
    return g_DebuggerPause;
}

void Debug_StartThread() {
    DebugProfiler_SetPaused(true);
    if (g_Link.thread) return;
    g_Link.thread = new RunnerThread();
    g_Link.thread->m_passSelf = 1;
    if (!Thread_Start(g_Link.thread, ThreadProcedure, nullptr, "Debugger Thread", 1)) {
        delete g_Link.thread;
        g_Link.thread = nullptr;
    }
}

void Debug_StopThread() {
    DebugProfiler_SetPaused(false);
    if (!g_Link.thread) return;
    g_Link.thread->RequestStop();
    g_Link.thread->Join();
    delete g_Link.thread;
    g_Link.thread = nullptr;
}

bool Debug_ThreadRunning() {
    return g_Link.thread != nullptr;
}

void Debug_AfterRestart() {
    g_Link.restartRequested = false;
    if (!Debug_Server()) return;
    VM_SetBreakpointsSuspended(false);
    Debug_SetBreakpoints();
}

bool Debug_RestartRequested() {
    return g_Link.restartRequested;
}

void Debug_SetPingTarget(const char* host, int32_t port, int32_t socket) {
    g_Link.pingHost = host ? host : "";
    g_Link.pingPort = port;
    g_Link.pingSocket = socket;
}

void Debug_SetPing(bool on) {
    g_Link.ping = on;
}

void DebuggerDestroyIPSocket() {
    if (g_Link.pingSocket >= 0) {
        g_pErrorConsole->Output("DebuggerDestroyIPSocket %d\n", g_Link.pingSocket);
        if (DebugServer* server = Debug_Server()) server->CloseSocket(g_Link.pingSocket);
        g_Link.pingSocket = -1;
    }
    g_Link.ping = false;
}

void Debug_SetWaitForDebugger(bool wait) {
    g_Link.waitForDebugger = wait;
}

bool Debug_WaitForDebugger() {
    return g_Link.waitForDebugger;
}

bool Debug_QuitRequested() {
    return g_Link.quitRequested;
}

bool Debug_Ready() {
    return g_Link.ready;
}

void Debug_SetReady() {
    g_Link.ready = true;
}

void Debug_RequestRestart() {
    g_Link.restartRequested = true;
}

void Debug_RequestQuit() {
    g_Link.quitRequested = true;
}

void Debug_SetPendingError(const char* text) {
    g_Link.pendingError = text ? text : "";
}

std::string Debug_TakePendingError() {
    std::string text = std::move(g_Link.pendingError);
    g_Link.pendingError.clear();
    return text;
}

int32_t Debug_FpsHistoryCount() {
    return g_Link.fpsCount;
}

float Debug_FpsHistoryValue(int32_t index) {
    return index >= 0 && index < g_Link.fpsCount ? g_Link.fps[index] : 0;
}

void Debug_ClearFpsHistory() {
    g_Link.fpsCount = 0;
}

void Debug_Reset() {
    Debug_StopThread();
    Debug_SetServer(nullptr);
    Debug_SetForwardOutput(false);
    VM_ForgetBreakpoints(); // the code they named may be gone (shut-down)
    VM_SetBreakpointsSuspended(false);
    g_VMStep = VMStepRequest{};
    g_Link = LinkState{};
    g_DebuggerPause = false;
    Debug_SetKnownVariableLimit(VARIABLE_ID_FIRST_USER);
    Debug_ClearLogMessages();
    Debug_TakeOutput();
}
