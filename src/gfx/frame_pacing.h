// Frame pacing by the display's present, and the frame interval from the swap chain's frame
// statistics.
//
// Sleep pacing (timing method 1, and every frame that is not presented) waits for each frame's
// deadline: one frame period after the previous present, plus a phase offset that carries how
// early the last frame was (clamped to one refresh period) and the fractions of a microsecond
// of the period. Vertical-blank pacing (method 3) waits whole vertical blanks on the swap chain's
// output, pulls the deadline an eighth of the way towards the middle between two blanks, frees
// dead objects with the remainder and sleeps what is left. Vertical-blank waits that fail, run
// long (ten of the last 60 beyond 1.1 periods) or have no output switch to sleep timing until the
// next display reset or monitor change. Method 2 does no waiting here.
//
// A rate the display does not know (0) counts as 60 Hz, so no period is ever infinite.
// Main thread only.
#pragma once

#include <cstdint>

namespace gpu {
class Output;
struct FrameStatistics;
} // namespace gpu

// What the frame loop gives the pacing before each frame: the target frame rate (60 by default)
// and whether the frame rate is limited (the frame-timing record paces).
extern int32_t g_TargetFrameRate;
extern bool g_FrameRateLimited;

// The clock, the collector and the display's output as the pacing uses them: the display's own
// unless a test sets others.
class PacingServices {
public:
    virtual ~PacingServices() = default;
    virtual int64_t Now() = 0;              // Timing_Time
    virtual void Sleep(int64_t micros) = 0; // Timing_Sleep with spin
    virtual void FreeDeadObjects(int64_t budgetMicros) = 0;
    virtual gpu::Output* ContainingOutput() = 0; // null when there is none
    // The swap chain's frame statistics -> false when they cannot be had.
    virtual bool FrameStatistics(gpu::FrameStatistics* out) = 0;
    virtual int64_t CounterFrequency() = 0; // performance-counter ticks per second, 0 unknown
    virtual int64_t StartCounter() = 0;     // the performance counter at start-up
    virtual float RefreshRate() = 0;
    virtual float CompositionRate() = 0;
};
// Null: the display's services again.
void FramePacing_SetServices(PacingServices* services);

// Vertical-blank timing is broken: the display falls back to sleep-based timing.
bool Display_VsyncFallback();
// The display reset and a monitor change clear it (a monitor change also clears the wait ring).
void FramePacing_SetVBlankBroken(bool broken);
void FramePacing_ClearWaitRing();

// Sleep pacing -> true when no wait was needed (method 2 at once; method 3 paces by the vertical
// blank instead).
bool Timing_PaceFrame();
// Vertical-blank pacing -> true when no wait was needed.
bool Timing_VBlankPaceFrame();
// Waits n vertical blanks of the swap chain's output, watching how long each takes.
void WaitForVBlanks(int32_t n);
// The frame interval in microseconds from the frame statistics (timing method 3 while
// vertical-blank timing works) -> -1 when the frame loop must measure it itself.
int64_t GR_D3D_MeasureFrameInterval();
// Forgets the frame statistics (a new swap chain): last present count and sync time -1, interval 0.
void FramePacing_ResetStatistics();

// The pacing's state, for the debug overlay and tests.
struct FramePacingState {
    int64_t lastPresent = -1;
    int64_t previousPresent = -1;
    int64_t phaseOffset = 0;
    double fraction = 0;
    int64_t waitCounter = 0;
    bool vblankBroken = false;
    int32_t outOfBounds = 0; // long waits among the ring's, plus failed waits
    int64_t lastPresentCount = -1;
    int64_t lastSyncTime = -1;
    int64_t frameInterval = 0;
    int64_t lastVBlankTime = -1; // microseconds since start-up
};
const FramePacingState& FramePacing_State();
// Start-up state: nothing presented, no phase, the ring empty, vertical-blank timing usable.
void FramePacing_Reset();
