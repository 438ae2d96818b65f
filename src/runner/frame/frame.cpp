#include "runner/frame/frame.h"

#include <mutex>

#include "audio/audio.h"
#include "base/job_manager.h"
#include "base/profiler_hook.h"
#include "base/timing.h"
#include "draw/draw_frame.h"
#include "draw/window_state.h"
#include "gfx/display.h"
#include "gfx/frame_pacing.h"
#include "gfx/render_state.h"
#include "gfx/texture_load_manager.h"
#include "gfx/vector_cache.h"
#include "gfx/video_player.h"
#include "input/io.h"
#include "io/buffer_mutex.h"
#include "io/pause_event.h"
#include "platform/window/window.h"
#include "runner/debugger/debug_link.h"
#include "runner/frame/frame_wait.h"
#include "runner/game_change.h"
#include "runner/game_options.h"
#include "runner/host_state.h"
#include "runner/profiler/profiler.h"
#include "runner/room_change.h"
#include "runner/save/game_load.h"
#include "runner/step/update.h"
#include "runner/time_source/time_source_tree.h"
#include "runner/window/main_window.h"
#include "runner/window/window_messages.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/nursery.h"
#include "runtime/script_exception.h"
#include "ui/frame_timing.h"
#include "world/deferred_changes.h"
#include "world/frame_timing.h"

bool g_FrameWaitSection = true;
int64_t g_DrawCounter = 0;

namespace {

// Colours of the overlay's frame-timing sections.
constexpr uint32_t kColourTimingWait = 0xFF804040;
constexpr uint32_t kColourGarbageCollector = 0xFFFF0000;
constexpr uint32_t kColourIO = 0xFF00FF00;
constexpr uint32_t kColourDraw = 0xFF00FFFF;

constexpr int32_t kEndedFps = 60;
constexpr int64_t kMicrosPerSecond = 1000000;

FrameClocks g_Clocks;
bool g_TestNoWait = false;

// (integer) of a speed: a game speed too large for 32 bits (or not a number) must not wrap.
int32_t WholeFps(double fps) {
    if (!(fps > 0)) return 0;
    return fps >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(fps);
}

bool RoomChangePending() {
    return g_RoomChangeCode != ROOM_CHANGE_NONE;
}

// The game window is the active one (a frame without a window has none to lose).
bool GameWindowActive() {
    PlatformWindow* window = MainWindow_Get();
    return !window || window->HasFocus();
}

void TimingWait(const FrameWaitPlan& plan) {
    int64_t wait = g_TestNoWait ? 0 : plan.waitMicros;
    FrameTiming_Begin(kColourTimingWait, "TimingWait");
    ProfilerStageScope section(PROFILE_STAGE_ROOM_SPEED_SYNC);
    if (g_pJobManager) wait = g_pJobManager->RunMainThreadJobs(wait);
    if (wait > 0) wait = Runner_FreeDeadObjects(wait);
    SpriteCache_Trim();
    Timing_Sleep(wait, true);
    FrameTiming_End();
}

void CountFrame() {
    FrameClocks& c = g_Clocks;
    const int64_t now = Timing_Time();
    c.frameStart = now;
    if (now < c.secondStart) c.secondStart = now;
    if (now / kMicrosPerSecond > c.secondStart / kMicrosPerSecond) {
        c.fpsShown = c.framesThisSecond;
        c.framesThisSecond = 0;
        c.secondStart = now;
    }
    ++c.framesThisSecond;
    ++g_FrameCount;
}

void DisplayRecovery() {
    if (g_DisplayResetCountdown > 1) {
        --g_DisplayResetCountdown;
        Display_Check();
    } else if (g_DisplayResetCountdown == 1) {
        Graphics_ResetDevice();
        g_DisplayResetCountdown = 0;
    }
}

void MeasureInterval() {
    FrameClocks& c = g_Clocks;
    const int64_t now = Timing_Time();
    int64_t interval = GR_D3D_MeasureFrameInterval();
    if (interval < 0) {
        if (c.lastFrameEnd == -1) c.lastFrameEnd = now - kMicrosPerSecond / (c.stepFps > 0 ? c.stepFps : 60);
        interval = now - c.lastFrameEnd;
    }
    c.frameInterval = interval;
    c.lastFrameEnd = now;
    ++c.measuredFrames;
}

int32_t FrameBody() {
    FrameClocks& c = g_Clocks;
    Nursery_Reset();
    g_Profiler.FrameBegin(); // decides whether profiling is active in this frame

    const int64_t now = Timing_Time();
    const int64_t elapsed = now - c.lastCallTime;
    c.lastCallTime = now;
    if (now < c.frameStart) c.frameStart = now;
    TimeSources_AddFrameTime(elapsed);

    Timing_TickAt(now);
    VectorSpriteCache_Prune(IO_GetFrameCounter());
    c.stepFps = 60;
    c.stepSpeedSet = false;
    if (g_FrameTiming.fixedRate.load()) {
        c.stepFps = WholeFps(Timing_GetFPS());
        c.stepSpeedSet = true;
    }

    // What the display's pacing holds the present to; test frames run back to back.
    g_TargetFrameRate = c.stepFps > 0 ? c.stepFps : 60;
    g_FrameRateLimited = c.stepSpeedSet && !g_TestNoWait;

    FrameWaitInput in{};
    in.timingActive = g_FrameTiming.fixedRate.load();
    in.speedSet = c.stepSpeedSet;
    in.fps = c.stepFps;
    in.usedMicros = now - c.frameStart - g_Profiler.FrameOverhead();
    in.timingMethod = g_TimingMethod;
    in.waitSection = g_FrameWaitSection;
    in.vsyncFallback = Display_VsyncFallback();
    in.vsync = g_Sync;
    in.refreshRate = Display_RefreshRate();
    in.presentInterval = g_SyncInterval;
    const FrameWaitPlan plan = Frame_PlanWait(in);
    g_SyncInterval = plan.presentInterval;
    if (plan.waitSection) TimingWait(plan);

    if (!g_Running) {
        g_Profiler.FrameEnd();
        return kEndedFps;
    }
    CountFrame();
    // The live-wallpaper covering test joins here with the wallpaper mode.

    std::lock_guard<Mutex> bufferLock(BufferMutex());
    Audio_Tick();
    if (g_DebuggerPause) {
        g_Profiler.FrameEnd();
        Debug_Poll();
        return c.stepFps;
    }
    DisplayRecovery();
    GR_D3D_StartFrame();
    if (Profiler_Active()) g_Profiler.StepBegin();
    Runner_StepAndDraw();
    if (Profiler_Active()) g_Profiler.StepEnd();
    IO_EndFrame();

    c.workTime = Timing_Time() - c.frameStart;
    GR_D3D_Present(g_RoomChangeCode < 0 && g_DrawEnabled);

    if (GameChange_IsPending()) g_RoomChangeCode = ROOM_CHANGE_ABORT;
    if (Runner_CheckRoomChange()) return kEndedFps;
    g_Profiler.FrameEnd();
    Debug_Poll();
    MeasureInterval();
    return WholeFps(Timing_GetFPS());
}

} // namespace

int32_t Runner_Frame() {
    try {
        return FrameBody();
    } catch (const RuntimeErrorException& exception) {
        ExceptionUnhandled_Fatal(exception);
    }
}

void Runner_GCSectionOnly() {
    FrameTiming_Begin(kColourGarbageCollector, "Garbage Collector");
    FrameTiming_End();
    RenderStateManager::Reset();
}

void Runner_IOOnly() {
    FrameTiming_Begin(kColourIO, "IO&Brelo");
    IO_StartFrame();
    PauseEvent_Update();
    FrameTiming_End();
}

void Runner_DrawOnly() {
    FrameTiming_Begin(kColourDraw, "Draw");
    TheTextureLoadManager().Update();
    Runner_RemoveMarkedInstances();
    if (g_DrawEnabled) {
        DrawFrame_SetFrameNumber(g_FrameCount);
        Runner_DrawFrame();
        Runner_ApplyDeferredChanges();
    }
    FrameTiming_End();
    Video_Update();
    Runner_ApplyDeferredChanges();
    ++g_DrawCounter;
}

void Runner_GCOnly() {
    FrameTiming_Begin(kColourGarbageCollector, "Garbage Collector");
    // The collector's budget of a negative target frame time and its thread's pacing read these.
    GC_SetFrameTiming(g_FrameTiming.fixedRate.load(), Timing_GetFPS(), g_Clocks.frameStart,
                      g_Clocks.workTime);
    GC_FrameStep();
    FrameTiming_End();
}

void Runner_StepAndDraw() {
    // The rollback layer's update callback replaces everything below once it exists.
    Runner_GCSectionOnly();
    // The frame does not use the load's result.
    Game_RunPendingLoad();
    Runner_IOOnly();
    if (g_OptionFreezeWhenInactive && !GameWindowActive()) return;
    Runner_Update();
    if (RoomChangePending()) return;
    Runner_DrawOnly();
    if (!RoomChangePending()) Runner_GCOnly();
}

int64_t Runner_FreeDeadObjects(int64_t budgetMicros) {
    return GC_FreeDeadObjects(budgetMicros);
}

const FrameClocks& Frame_Clocks() {
    return g_Clocks;
}

void Frame_ResetClocks(int64_t now) {
    FrameClocks& c = g_Clocks;
    c.lastCallTime = now;
    c.frameStart = now;
    c.secondStart = now;
    c.framesThisSecond = 0;
    c.fpsShown = 0;
    c.lastFrameEnd = now;
    c.measuredFrames = 0;
}

void Frame_SetTimingMethod(int32_t method) {
    Display_SetTimingMethod(method);
}

int32_t Frame_TimingMethod() {
    return g_TimingMethod;
}

void Frame_SetTestNoWait(bool on) {
    g_TestNoWait = on;
}
