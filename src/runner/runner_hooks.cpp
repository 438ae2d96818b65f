#include "runner/runner_hooks.h"

#include <string>

#include "audio/audio_hooks.h"
#include "draw/draw_debug_log.h"
#include "draw/draw_hooks.h"
#include "gfx/display_hooks.h"
#include "gfx/modal_dialog.h"
#include "gfx/video_player_hooks.h"
#include "input/input_hooks.h"
#include "motion/motion_hooks.h"
#include "net/net_hooks.h"
#include "runner/debugger/debug_link.h"
#include "runner/error_dialog.h"
#include "runner/extension/extension.h"
#include "runner/file_search/file_search.h"
#include "runner/frame/frame.h"
#include "runner/host.h"
#include "runner/host_paths.h"
#include "runner/host_state.h"
#include "runner/options.h"
#include "runner/room_change.h"
#include "runner/shared_block/game_change_host.h"
#include "runner/tags/tag_store.h"
#include "runner/vm_services.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runtime/error_show.h"
#include "runtime/runtime_hooks.h"
#include "runtime/script_exception.h"
#include "runtime/value.h"
#include "sequence/sequence_hooks.h"
#include "ui/ui_hooks.h"
#include "world/variable_builtin.h"
#include "world/world_hooks.h"

namespace {

inline bool Real(RValue* out, double d) {
    RValue_AssignReal(out, d);
    return true;
}

// --- the built-in variables the host answers ---------------------------------------------------------
bool GV_GameSaveId(BRObjectBase*, int32_t, RValue* out) {
    RValue_SetDirectory(out, GetSavePrePend());
    return true;
}
bool GV_ProgramDirectory(BRObjectBase*, int32_t, RValue* out) {
    std::string path = GetExecutablePath() ? GetExecutablePath() : "";
    const size_t slash = path.find_last_of("/\\");
    path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    RValue_SetDirectory(out, path.c_str());
    return true;
}

bool GV_Fps(BRObjectBase*, int32_t, RValue* out) {
    return Real(out, Frame_Clocks().fpsShown);
}
bool GV_FpsReal(BRObjectBase*, int32_t, RValue* out) {
    const int64_t work = Frame_Clocks().workTime;
    return Real(out, work > 0 ? 1000000.0 / static_cast<double>(work) : 0.0);
}
bool GV_DeltaTime(BRObjectBase*, int32_t, RValue* out) {
    RValue_AssignInt64(out, Frame_Clocks().frameInterval);
    return true;
}

// The frame's elapsed time the video clock advances by: the last measured frame, or one frame at the
// step's speed before the first measurement.
int64_t VideoFrameElapsed() {
    const FrameClocks& c = Frame_Clocks();
    if (c.measuredFrames > 0) return c.frameInterval;
    return 1000000 / (c.stepFps > 0 ? c.stepFps : 60);
}

// --- the error reporter's and the uncaught exception's host side ---------------------------------------
// The code-error dialog: none with -headless; with -noerrors none either (the report goes on).
bool ShowErrorDialog(const char* text, bool abort) {
    if (g_Headless) return abort;
    BeforeModalDialog();
    if (!g_ErrorDialogEnabled) return abort;
    if (abort) {
        ErrorDialog_Show(text, false);
        return true;
    }
    return ErrorDialog_Show(text, true);
}

void AbortGame() {
    g_RoomChangeCode = ROOM_CHANGE_ABORT;
    Runner_Quit();
}

int32_t EndGameAfterUncaughtException(int32_t exitCode) {
    g_ExitCode = exitCode;
    try {
        Runner_GameEnd();
        Runner_Shutdown();
    } catch (...) {
        // A further error while ending does not start another report.
    }
    return g_ExitCode;
}

} // namespace

void Runner_RegisterHooks() {
    Runtime_RegisterHooks();
    World_RegisterHooks();
    Draw_RegisterHooks();
    Input_RegisterHooks();
    Audio_RegisterHooks();
    Sequence_RegisterHooks();
    Motion_RegisterHooks();
    UI_RegisterHooks();
    Net_RegisterHooks();
    Extension_RegisterHooks();
    Runner_RegisterVMServices();
    Debug_RegisterVMServices();
    FileSearch_RegisterHooks();
    GameChange_RegisterHooks();

    g_DisplayHooks.processMessages = Runner_ProcessMessages;
    g_DrawDebugHooks.queueMessage = Debug_QueueLogMessage;
    g_DisplayHooks.wallpaperMode = [] { return g_Wallpaper; };
    g_VideoPlayerHooks.frameElapsedMicros = VideoFrameElapsed;

    g_ErrorShowHooks.showDialog = ShowErrorDialog;
    g_ErrorShowHooks.abortGame = AbortGame;
    g_ScriptExceptionHooks.endGame = EndGameAfterUncaughtException;
    Tags_RegisterHooks();

    BuiltinVariable_Provide("game_save_id", GV_GameSaveId, nullptr);
    BuiltinVariable_Provide("program_directory", GV_ProgramDirectory, nullptr);
    BuiltinVariable_Provide("fps", GV_Fps, nullptr);
    BuiltinVariable_Provide("fps_real", GV_FpsReal, nullptr);
    BuiltinVariable_Provide("delta_time", GV_DeltaTime, nullptr);
    Wallpaper_ProvideVariables();
}
