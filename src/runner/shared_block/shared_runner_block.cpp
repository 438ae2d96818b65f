#include "runner/shared_block/shared_runner_block.h"

#include <cstdlib>

#include "base/console.h"
#include "platform/shared_block/shared_block.h"

void SharedRunnerBlock_Open() {
    if (g_SharedRunnerBlockShared) return;
    int handle = -1;
    SharedRunnerBlock* view = nullptr;
    uint32_t error = 0;
    if (const char* text = getenv(kSharedBlockVariable)) {
        if (!platform::SharedBlock_MapInherited(text, &handle, &view, &error)) {
            g_pDebugConsole->Output("Unable to map inherited SharedRunnerBlock (error %u)!\n", error);
            exit(1);
        }
        g_SharedRunnerBlockFreshStart = false;
        g_SharedRunnerBlockShared = true;
        g_SharedRunnerBlockHandle = handle;
        g_pSharedRunnerBlock = view;
        SharedRunnerBlock_ClearHandle();
        return;
    }
    bool mapFailed = false;
    if (!platform::SharedBlock_Create(&handle, &view, &error, &mapFailed)) {
        g_pDebugConsole->Output(mapFailed
                                    ? "Unable to map SharedRunnerBlock (error %u), game_change() will be "
                                      "unavailable\n"
                                    : "Unable to create file mapping for SharedRunnerBlock (error %u), "
                                      "game_change() will be unavailable\n",
                                error);
        return;
    }
    SharedRunnerBlock_SetDefaults(view);
    g_pSharedRunnerBlock = view;
    g_SharedRunnerBlockShared = true;
    g_SharedRunnerBlockHandle = handle;
}

void SharedRunnerBlock_ExportHandle() {
    if (g_SharedRunnerBlockShared) platform::SharedBlock_Export(g_SharedRunnerBlockHandle);
}

void SharedRunnerBlock_ClearHandle() {
    platform::SharedBlock_ClearExport(g_SharedRunnerBlockHandle);
}
