// The link's server and what a server does at a debugger's log-in and close.
#include "runner/debugger/debug_server.h"

#include <cstring>

#include "runner/debugger/debug_link.h"
#include "runtime/bytecode/vm_debug.h"

namespace {

DebugServer* g_Server = nullptr;

uint32_t WordAt(const uint8_t* at) {
    uint32_t word;
    memcpy(&word, at, 4);
    return word;
}

} // namespace

void Debug_SetServer(DebugServer* server) {
    if (server == g_Server) return;
    DebugServer* old = g_Server;
    g_Server = server;
    delete old;
}

DebugServer* Debug_Server() {
    return g_Server;
}

bool Debug_IsLoginRecord(const uint8_t* record, uint32_t length) {
    return record && length == DEBUG_LOGIN_LENGTH && WordAt(record) == DEBUG_LOGIN_WORD0 &&
           WordAt(record + 4) == DEBUG_LOGIN_WORD1 && WordAt(record + 8) == 16;
}

void Debug_LoginReply(uint8_t reply[DEBUG_LOGIN_LENGTH]) {
    const uint32_t words[3] = {DEBUG_LOGIN_REPLY_WORD0, DEBUG_LOGIN_REPLY_WORD1, 12};
    memcpy(reply, words, sizeof words);
}

void Debug_SocketLoggedIn() {
    DebuggerDestroyIPSocket();
    Debug_SetConnected(true);
}

void Debug_SocketClosed() {
    VM_ResetBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}
