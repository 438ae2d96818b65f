#include "io/game_change.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/console.h"
#include "io/ds_map.h"
#include "platform/process_start.h"
#include "platform/shared_block/shared_block.h"
#include "runtime/arguments.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"

namespace {

GameChangeHooks g_Hooks;

constexpr useconds_t kWaitStepMicros = 5000;

uint32_t FirstFrameCounter() {
    return __atomic_load_n(&g_pSharedRunnerBlock->firstFrameCounter, __ATOMIC_SEQ_CST);
}

[[noreturn]] void EndProcess(int exitCode) {
    fflush(nullptr);
    _exit(exitCode);
}

// game_change(working folder, parameters)
void F_GameChange(RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue* args) {
    if (g_Hooks.liveWallpaper && g_Hooks.liveWallpaper()) {
        ReportRuntimeError("Error :: %s invalid in a Live Wallpaper\n", "game_change");
        return;
    }
    const char* workingFolder = Arg_GetString(args, 0);
    const char* parameters = Arg_GetString(args, 1);
    GameChange("", parameters, workingFolder);
}

} // namespace

void GameChange_SetHooks(const GameChangeHooks& hooks) {
    g_Hooks = hooks;
}

bool GameChange(const char* executable, const char* parameters, const char* workingFolder) {
    std::string program = executable ? executable : "";
    if (program.empty()) {
        program = platform::Process_ExecutablePath();
        if (program.empty()) return false;
    }
    const std::string folder = platform::Process_CurrentDirectory() + (workingFolder ? workingFolder : "");
    g_pDebugConsole->Output("Setting workingdir to %s\n", folder.c_str());

    SharedRunnerBlock* block = g_pSharedRunnerBlock;
    if (g_Hooks.writeWindowState) g_Hooks.writeWindowState(block);
    if (g_SharedRunnerBlockShared) platform::SharedBlock_Export(g_SharedRunnerBlockHandle);
    const uint32_t noted = FirstFrameCounter();

    // The program path is quoted so a folder with spaces stays one token.
    const std::string commandLine = "\"" + program + "\" " + (parameters ? parameters : "");
    int pid = -1;
    const uint32_t error = platform::Process_Start(commandLine.c_str(), folder.c_str(), &pid);
    if (error != 0) {
        g_pDebugConsole->Output("CreateProcess() failed with error code: 0x%x\n", error);
        platform::SharedBlock_ClearExport(g_SharedRunnerBlockHandle);
        return false;
    }
    block->threadId = static_cast<uint32_t>(pid);
    if (block->fullscreen && !block->borderlessFullscreen) {
        g_pDebugConsole->Output("WARNING: game_change() called while in full-screen mode! This will not "
                                "transition cleanly due to mode switching. Use of windowed/borderless "
                                "full-screen is suggested instead.");
        if (g_Hooks.leaveFullscreen) g_Hooks.leaveFullscreen();
        block->fullscreen = 1; // so the new game starts in full screen
    }

    // The new process runs already (nothing here starts suspended); this one now winds down.
    if (g_Hooks.shutDown) g_Hooks.shutDown();
    // The buffer table is freed here once it exists.
    Ds_DestroyAll();
    GC_Shutdown();
    GC_FullCollect();
    GC_Reset();

    while (FirstFrameCounter() == noted) {
        int exitCode = 0;
        if (platform::Process_HasEnded(pid, &exitCode)) {
            g_pDebugConsole->Output(
                "game_change(): the new game ended before its first frame (exit code %d)\n", exitCode);
            EndProcess(1);
        }
        usleep(kWaitStepMicros);
    }
    EndProcess(0);
}

void GameChangeFunctions_Register() {
    Function_Add("game_change", F_GameChange, 2, true);
}
