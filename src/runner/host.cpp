#include "runner/host.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "audio/audio.h"
#include "base/console.h"
#include "base/crc32.h"
#include "base/game_header.h"
#include "base/job_manager.h"
#include "base/main_thread.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "draw/camera_functions.h"
#include "draw/camera_manager.h"
#include "draw/draw_state.h"
#include "draw/shader_table.h"
#include "draw/vertex_buffer.h"
#include "draw/vertex_format_functions.h"
#include "draw/view_ports.h"
#include "draw/window_state.h"
#include "gfx/background.h"
#include "gfx/builtin_images.h"
#include "gfx/display.h"
#include "gfx/render_state.h"
#include "gfx/skeleton_sprite.h"
#include "gfx/text/text.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_format.h"
#include "gfx/video_player.h"
#include "input/io.h"
#include "io/async_requests.h"
#include "io/ds_map.h"
#include "io/file_find.h"
#include "io/file_read.h"
#include "platform/process.h"
#include "platform/shared_block/shared_block.h"
#include "runner/asset_name_lookups.h"
#include "runner/at_file_move.h"
#include "runner/command_line.h"
#include "runner/crash/crash_filter.h"
#include "runner/debugger/debug_link.h"
#include "runner/extension/extension.h"
#include "runner/frame/frame.h"
#include "runner/game_change.h"
#include "runner/host_paths.h"
#include "runner/host_state.h"
#include "runner/load_game.h"
#include "runner/options.h"
#include "runner/process_priority.h"
#include "runner/profiler/profiler.h"
#include "runner/room_change.h"
#include "runner/runner_hooks.h"
#include "runner/scheduler_resolution.h"
#include "runner/shared_block/shared_runner_block.h"
#include "runner/splash/splash.h"
#include "runner/time_source/time_source_tree.h"
#include "runner/timeline/timeline_table.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper_config.h"
#include "runner/window/main_window.h"
#include "runner/window/mouse_hook.h"
#include "runtime/builtin_variables.h"
#include "runtime/bytecode/vm.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/error_show.h"
#include "runtime/functions/extension_functions.h"
#include "runtime/global_object.h"
#include "runtime/script_exception.h"
#include "ui/ui_hooks.h"
#include "world/collision_lists.h"
#include "world/event/event_context.h"
#include "world/event/event_object_lists.h"
#include "world/frame_timing.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

// The client size of the window when the file has no header that gives one.
constexpr int32_t kDefaultWindowWidth = 640;
constexpr int32_t kDefaultWindowHeight = 480;

char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(MemMgr_AllocNoClear(text.size() + 1));
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void ReplaceText(char** place, char* text) {
    if (*place) MemMgr_Free(*place);
    *place = text;
}

void SetCommandLine(char* line) {
    ReplaceText(&g_CommandLine, line);
    ReplaceText(&g_CommandLineCopy, CopyText(line));
}

// "data.win" beside the program becomes the data file when it can be opened.
void FindDataFileBesideProgram() {
    std::string path = GetExecutablePath();
    size_t slash = path.find_last_of('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "data.win";
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return;
    fclose(file);
    ReplaceText(&g_DataFilePath, CopyText(path));
}

void MakeDataFilePathAbsolute() {
    if (!g_DataFilePath) return;
    if (!*g_DataFilePath) { // -game without a name
        ReplaceText(&g_DataFilePath, nullptr);
        return;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(g_DataFilePath, error);
    if (error) return;
    ReplaceText(&g_DataFilePath, CopyText(absolute.lexically_normal().string()));
}

void Stage(const char* text) {
    g_pStartupConsole->Output("%s\n", text);
}

void SetCaption(CaptionText* caption, const char* text) {
    ReplaceText(&caption->text, text ? CopyText(text) : nullptr);
    caption->show = true;
}

// The stages after the data file was read -> false when the game cannot run.
bool RunStages() {
    Stage("Get Resolution");
    // A file the header pass refuses (reported) stops the start-up like every other load failure.
    if (!Runner_HeaderPass(Game_FileImage(), Game_FileSize())) return false;
    // The header named the project: file names resolve into its save area from here on.
    SaveArea_SetRoot(GetSavePrePend());
    Stage("Create Window");
    const GameHeader& header = g_GameHeader;
    const bool headerSize = header.windowWidth > 0 && header.windowHeight > 0;
    Runner_CreateWindow(headerSize ? header.windowWidth : kDefaultWindowWidth,
                        headerSize ? header.windowHeight : kDefaultWindowHeight);
    Stage("Init Graphics");
    // A display that cannot start skips the remaining stages silently.
    g_pStartupConsole->Output("GR_D3D_Init()\n");
    if (!GR_D3D_Init(MainWindow_Get(), g_pSharedRunnerBlock->clientWidth, g_pSharedRunnerBlock->clientHeight,
                     g_GameOptionFlags)) {
        return true;
    }
    g_pStartupConsole->Output("Tileset_InitTextures()\n");
    Tileset_InitTextures();
    // The start-up texture pass of sprites runs here once it has work; its line is printed already.
    g_pStartupConsole->Output("Sprite_InitTextures()\n");
    Stage("IO Init");
    IO_Init();
    Stage("Process Messages");
    Runner_ProcessMessages();
    Stage("Splash!");
    if (!g_Headless) Splash_RunStage();
    Stage("Start Frame");
    Stage("Part Create Textures");
    Stage("Debug Init Remote Interface"); // the remote debugger link never opens in this program
    Stage("VM Init");
    VM_Init();
    Stage("Wallpaper Network");
    if (g_Wallpaper) NetworkManager_Create();
    Stage("Create Load Form");
    Stage("Do The Work");
    // The C library's generator, not the runner's: its seed is the calendar time.
    srand(static_cast<unsigned>(time(nullptr)));
    InitCrc32Table();
    if (!LoadGameData()) {
        g_pDebugConsole->Output("Failed to load the game\n");
        return false;
    }
    if (SkeletonSprite_ErrorCount() > 0) {
        ReportRuntimeErrorAndContinue("Spine Errors Detected: %d errors found - last error:\n%s\n see "
                                      "console output for further errors",
                                      SkeletonSprite_ErrorCount(), SkeletonSprite_LastError());
    }
    g_pErrorConsole->Output("Variable_Global_Init()\n");
    g_pErrorConsole->Output("PrepareGame()\n");
    if (!PrepareGame()) return false;
    g_pErrorConsole->Output("Run_Start\n");
    Run_Start();
    return true;
}

} // namespace

int Runner_Main(int argc, char** argv) {
    Runner_RegisterHooks();
    g_ExitCode = 0;
    MainThread_Mark();
    SetCommandLine(Runner_CommandLineFromArgs(argc, argv));
    Runner_MoveAtFiles(".");

    do {
        g_GameSwitch = false;
        FindDataFileBesideProgram();
        Runner_ParseCommandLine(g_CommandLine);
        if (g_CrashDumps) CrashFilter_Install();
        MakeDataFilePathAbsolute();
        if (!Runner_Init()) return 0;

        platform::TimerCaps caps;
        if (platform::Timer_GetDevCaps(&caps))
            Timing_SetSchedulerResolution(static_cast<int32_t>(caps.periodMin));
        if (g_HighPriority) Runner_RaisePriority();

        Runner_StartUp();
        Runner_ArmFrameTimer(); // only while the live-wallpaper mouse hook is installed

        if (!g_Headless) {
            while (g_Running) {
                if (g_TimerWaitMode) {
                    Runner_TimerWaitStep();
                } else {
                    Runner_Frame();
                }
                Runner_ProcessMessages();
            }
        }
        // A run that an error report aborted has failed, unless the game chose its own code.
        if (g_ErrorAborting && g_ExitCode == 0) g_ExitCode = 1;

        if (!g_Running) Runner_GameEnd();
        IO_EndRun();
        g_Profiler.FinalReport();
        Audio_Quit();
        MainWindow_PostQuit();
        Runner_Shutdown();
        Runner_GameChangeArgs();
        Runner_FreeGlobals();
    } while (g_GameSwitch);

    if (Timing_GetSchedulerResolution() > 0) Timing_SetSchedulerResolution(0);
    return g_ExitCode;
}

bool Runner_Init() {
    Runner_RegisterHooks(); // again for the callers that start here (tests, benchmarks)
    try {
        BuiltinImages_Init(g_BuiltinImageTable);
        Timing_Init();
        g_StartupTime = Timing_Time();
        InitCrc32Table();
        MemoryManager_Init();
        SharedRunnerBlock_Open();
        // The neighbours' start-up tables join here in this order: asynchronous requests,
        // primitive drawing, timelines, (locale), window-state defaults, particles, (globals), time
        // sources, built-in variables, the spatial index, dialogs, the deferred activation lists,
        // the camera built-ins.
        AsyncRequests_Init();
        GR_Draw_InitCirclePrecision();
        Window_ResetState();
        ViewPort_ResetAll();
        TimeLine_Init();
        // C.UTF-8 stands for the ".UTF8" code page: UTF-8 characters, C rules for the rest.
        setlocale(LC_CTYPE, "C.UTF-8");
        setlocale(LC_NUMERIC, "C");
        setlocale(LC_TIME, "");
        Runner_InitGlobals();
        TimeSource_Init();
        Runner_RegisterAssetNameLookups();
        Variable_Global_Init();
        Variable_BuiltIn_Init();
        Camera_RegisterFunctions();
        Runner_ProcessMessages();
        return true;
    } catch (const RuntimeErrorException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void Runner_StartUp() {
    MainThread_Mark();
    try {
        Stage("Create Error Form");
        // The error form needs nothing here; the texture-group loader follows the job manager.
        JobManager_Create();
        TextureLoadManager_Create();
        MemoryManager_Init();
        MemoryManager_InitMutex();

        if (!RunnerLoadGame(g_DataFilePath)) {
            g_ExitCode = 1;
            return;
        }
        g_CalendarTimeAtLoad = static_cast<int64_t>(time(nullptr));
        if (!RunStages() && g_ExitCode == 0) g_ExitCode = 1;
    } catch (const RuntimeErrorException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void Run_Start() {
    if (!g_Running) {
        g_Running = true;
        Runner_GameStart(false);
    }
    g_DebuggerPause = false;
    Frame_ResetClocks(Timing_Time());
    Runner_ProcessMessages();
    g_pErrorConsole->Output("**********************************.\n");
    g_pErrorConsole->Output("Entering main loop.\n");
    g_pErrorConsole->Output("**********************************.\n");
    if (g_GameHeader.debugLogOff == 0) g_Profiler.Init(g_ProfileDumpFile, g_ProfileDumpCount);
    if (Debug_WaitForDebugger()) {
        g_DebuggerPause = true;
        g_pErrorConsole->Output("...Waiting for debugger to connect...\n");
    }
}

void Runner_Quit() {
    Audio_Quit();
    MainWindow_PostQuit();
}

void Runner_GameEnd() {
    try {
        // The UI layers are removed here with UI layers.
        Runner_RoomEnd(true);
        Room_DeleteRunningRooms();
        g_CurrentRoom = -1;
        if (!Extension_Finalize()) return;
        // The cursor and audio state are reset here with them.
        Text_ResetAll();
        RenderStateManager::Reset();
        CollisionTrees_Reset();
        // The layer effects are freed here with them.
        TimeSource_DestroyGameSources();
        GC_Collect(4);
    } catch (const RuntimeErrorException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void Runner_Shutdown() {
    try {
        // The neighbours free their tables here in this order: gestures and keyboard, cloud and
        // system state, sockets, sequences, dialogs, the function registry, motion grids, rooms,
        // collected-object helpers, persistent instances, collision pairs, particles, sprites,
        // directories and temporary files, time sources, the display, backgrounds, texture pages,
        // scripts, variable tables, fonts, runner defaults, files, timelines, time-source tables,
        // graphics support, the built-in variable table, the profiler's data.
        Room_FreeAll();
        Runner_ClearPersistent();
        NetworkManager_Destroy(); // with the sockets
        Wallpaper_Free();
        FileFind_Close(); // with the directories and temporary files
        ObjectLists_Free();
        TimeSource_Free();
        TimeLine_Free();
        Ds_DestroyAll();
        AsyncRequests_Init();
        VertexBuffer_FreeAll();
        VertexFormatFunctions_Reset();
        VertexFormat_FreeAll();
        // The cameras let their script proxies go before the collector forgets its roots.
        g_CameraManager.Reset();
        BuiltinVariable_Clear();
        g_Profiler.Free();
        Shader_FreeAll();
        Display_Shutdown();
        Background_FreeAll();
        TexturePage_ResetAll();
        TextureGroup_FreeAll();
        // The video player with its file and sound, while the audio and the buffer table still stand.
        Video_Shutdown();
        Audio_Quit();
        RenderStateManager::Shutdown();
        // Then the main window goes, with what was posted to it.
        MainWindow_Destroy();
        // The debug views with their references, function holder and fonts.
        UI_Free();
        // Buffers and data structures join here; then the collector lets the game's objects go.
        GC_Shutdown();
        GC_FullCollect();
        GC_Reset();
        GC_StopThread();
        Object_FreeAll();
    } catch (const RuntimeErrorException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void Runner_GameChangeArgs() {
    char* dataFile = nullptr;
    char* exitFile = nullptr;
    char* savePrePend = nullptr;
    if (GameChange_TakePending(&dataFile, &exitFile, &savePrePend)) {
        std::string line = std::string("-game \"") + dataFile + "\"";
        if (exitFile) {
            line += std::string(" -exit \"") + exitFile + "\"";
            printf("%s\n", line.c_str());
        }
        SetCommandLine(CopyText(line));
        g_GameSwitch = true;
        SetSavePrePend(savePrePend);
        for (char* text : {dataFile, exitFile, savePrePend}) {
            if (text) MemMgr_Free(text);
        }
        return;
    }
    if (g_ExitDataFile && *g_ExitDataFile) {
        SetCommandLine(CopyText(std::string("-game \"") + g_ExitDataFile + "\""));
        g_GameSwitch = true;
        SetSavePrePend(nullptr);
        g_GameProjectName = "";
        // Used once: the game switched to does not switch to it again when it ends.
        ReplaceText(&g_ExitDataFile, nullptr);
    }
}

void Runner_FreeGlobals() {
    for (CaptionText* caption : {&g_CaptionScore, &g_CaptionLives, &g_CaptionHealth}) {
        ReplaceText(&caption->text, nullptr);
    }
    ReplaceText(&g_DataFilePath, nullptr);
    ForgetDataFileDirectory();
    g_WindowRequestWidth = -1;
    g_WindowRequestHeight = -1;
}

void Runner_InitGlobals() {
    SetCaption(&g_CaptionScore, "Score: ");
    SetCaption(&g_CaptionLives, "Lives: ");
    SetCaption(&g_CaptionHealth, "Health: ");
    g_Running = false;
    g_DebuggerPause = false;
    g_QuitSeen = false;
    g_FrameCount = 0;
    g_DrawEnabled = true;
    g_WindowRequestWidth = -1;
    g_WindowRequestHeight = -1;
    g_ErrorAborting = false;
    g_RoomChangeCode = ROOM_CHANGE_NONE;
}
