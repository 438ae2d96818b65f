#include "runner/save/game_load.h"

#include <string>

#include "base/console.h"
#include "base/memory_manager.h"
#include "io/buffer.h"
#include "io/file_read.h"
#include "runner/datafile/game_header.h"
#include "runner/debugger/debug_link.h"

namespace {

constexpr int32_t kSaveFormatMark = 854;

// The one pending load: the buffer and whether the runner made it (then the load frees it).
IBuffer* g_QueuedBuffer = nullptr;
bool g_QueuedOwned = false;
std::string* g_LoadName = nullptr;

void LogLoad() {
    if (g_GameHeader.debugLogOff == 0) Debug_QueueLogMessage(DEBUG_LOG_GAME_FLOW, "Load game");
}

// The first load step: the saved game's header. The header fields and the later sections (globals,
// cameras, rooms, input) are read here with saved games.
bool GameSave_ReadHeader(IBuffer* buffer) {
    RValue mark;
    RValue_InitUndefined(&mark);
    const bool read = buffer->Read(BUFFER_S32, &mark) == 0;
    const bool ok = read && (mark.kind & KIND_MASK) == VALUE_REAL && mark.val == kSaveFormatMark;
    RValue_Release(&mark);
    if (!ok) return false;
    return false; // nothing further of a saved game can be read yet
}

} // namespace

void GameLoad_SetName(const char* name) {
    delete g_LoadName;
    g_LoadName = name ? new std::string(name) : nullptr;
}

const char* GameLoad_Name() {
    return g_LoadName ? g_LoadName->c_str() : nullptr;
}

bool GameLoad_IsQueued() {
    return g_QueuedBuffer != nullptr;
}

void GameLoad_FromFile(const char* name) {
    if (!name) {
        g_pDebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    int32_t size = 0;
    uint8_t* block = SaveFileExists(name) ? ReadSaveFile(name, &size) : ReadBundleFile(name, &size);
    if (!block) {
        char path[1024];
        if (ResolveReadPath(path, sizeof path, name) < 0) path[0] = 0;
        g_pDebugConsole->Output("WARNING: Game load failed, %s not found\n", path[0] ? path : name);
        return;
    }
    if (g_QueuedBuffer) {
        g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        MemMgr_Free(block);
        return;
    }
    g_QueuedBuffer = new Buffer_Standard(block, size, BUFFER_GROW, 1, true);
    g_QueuedOwned = true;
    LogLoad();
}

bool GameLoad_QueueBuffer(IBuffer* buffer) {
    if (g_QueuedBuffer) {
        g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (!buffer) return false;
    g_QueuedBuffer = buffer;
    g_QueuedOwned = false;
    LogLoad();
    return true;
}

bool Game_RunPendingLoad() {
    IBuffer* buffer = g_QueuedBuffer;
    if (!buffer) return false;
    const bool owned = g_QueuedOwned;
    g_QueuedBuffer = nullptr;
    g_QueuedOwned = false;
    if (buffer->position != 0) buffer->Seek(0, 0);
    const bool ok = GameSave_ReadHeader(buffer);
    if (owned) delete buffer;
    return ok;
}
