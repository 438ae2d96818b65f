#include "gfx/frame_pacing.h"

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/timing.h"
#include "gfx/display.h"
#include "gfx/main_window_state.h"
#include "platform/clock.h"
#include "platform/gpu/gpu.h"
#include "runtime/collector.h"

int32_t g_TargetFrameRate = 60;
bool g_FrameRateLimited = true;

namespace {

constexpr int kRingSize = 60;
constexpr double kMicrosPerSecond = 1000000.0;
constexpr int32_t kTooManyLongWaits = 9; // more than this many switch to sleep timing

class DisplayPacingServices final : public PacingServices {
public:
    int64_t Now() override { return Timing_Time(); }
    void Sleep(int64_t micros) override { Timing_Sleep(micros, true); }
    void FreeDeadObjects(int64_t budgetMicros) override { GC_FreeDeadObjects(budgetMicros); }
    gpu::Output* ContainingOutput() override {
        gpu::Output* output = nullptr;
        gpu::SwapChain* chain = Display_SwapChain();
        if (!chain || chain->GetContainingOutput(&output) != gpu::kOk) return nullptr;
        return output;
    }
    bool FrameStatistics(gpu::FrameStatistics* out) override {
        gpu::SwapChain* chain = Display_SwapChain();
        return chain && chain->GetFrameStatistics(out) == gpu::kOk;
    }
    int64_t CounterFrequency() override { return platform::Clock_Frequency(); }
    int64_t StartCounter() override { return Timing_StartCount(); }
    float RefreshRate() override { return static_cast<float>(Display_RefreshRate()); }
    float CompositionRate() override { return Display_CompositionRate(); }
};

DisplayPacingServices g_DisplayServices;
PacingServices* g_Services = &g_DisplayServices;
FramePacingState g_State;

// The vertical-blank wait ring: the last 60 durations and whether each ran long.
struct WaitRing {
    int64_t durations[kRingSize] = {};
    bool longWait[kRingSize] = {};
    int32_t write = 0, read = 0, count = 0;
};
WaitRing g_Ring;

// A rate the display could not tell counts as 60 Hz.
double Rate(double rate) {
    return rate > 0 ? rate : 60.0;
}

void ClearRing() {
    g_Ring = WaitRing{};
    g_State.outOfBounds = 0;
}

// One wait into the ring: the entry it replaces stops counting.
void RecordWait(int64_t duration, bool isLong) {
    WaitRing& r = g_Ring;
    if (r.count == kRingSize) {
        if (r.longWait[r.read]) --g_State.outOfBounds;
        r.read = (r.read + 1) % kRingSize;
        --r.count;
    }
    r.durations[r.write] = duration;
    r.longWait[r.write] = isLong;
    if (isLong) ++g_State.outOfBounds;
    r.write = (r.write + 1) % kRingSize;
    ++r.count;
}

} // namespace

void FramePacing_SetServices(PacingServices* services) {
    g_Services = services ? services : &g_DisplayServices;
}

bool Display_VsyncFallback() {
    return g_State.vblankBroken;
}

void FramePacing_SetVBlankBroken(bool broken) {
    g_State.vblankBroken = broken;
}

void FramePacing_ClearWaitRing() {
    ClearRing();
}

bool Timing_PaceFrame() {
    if (g_TimingMethod == 2) return true;
    if (g_TimingMethod == 3) return Timing_VBlankPaceFrame();
    PacingServices& s = *g_Services;
    FramePacingState& st = g_State;
    const int64_t previous = st.lastPresent;
    const int64_t now = s.Now();
    if (st.lastPresent == -1) st.lastPresent = now;

    // The composition rate's period when the target is within 1 of it, else the target's.
    const double composition = Rate(s.CompositionRate());
    const double target = Rate(g_TargetFrameRate);
    const double period = kMicrosPerSecond / (std::fabs(target - composition) <= 1.0 ? composition : target);
    const auto wholePeriod = static_cast<int64_t>(period);
    const auto bound = static_cast<int64_t>(kMicrosPerSecond / Rate(s.RefreshRate()));
    const int64_t deadline = st.phaseOffset + previous + wholePeriod;

    bool noWait = true;
    if (g_DisplayResetCountdown == 1) {
        noWait = false;
    } else if (g_FrameRateLimited) {
        if (now < deadline) {
            s.Sleep(deadline - now);
            noWait = false;
        }
        ++st.waitCounter;
    }

    st.fraction += period - static_cast<double>(wholePeriod);
    if (st.fraction >= 1.0) {
        st.phaseOffset += 1;
        st.fraction -= 1.0;
    }
    st.previousPresent = previous;
    st.lastPresent = now;
    if (previous != -1)
        st.phaseOffset = std::clamp(previous + st.phaseOffset + wholePeriod - now, -bound, bound);
    return noWait;
}

bool Timing_VBlankPaceFrame() {
    if (g_TimingMethod == 2) return true;
    PacingServices& s = *g_Services;
    FramePacingState& st = g_State;
    const float vblank = static_cast<float>(kMicrosPerSecond / Rate(s.RefreshRate()));
    const int64_t now = s.Now();
    if (st.lastPresent == -1) st.lastPresent = now;
    const int64_t previous = st.lastPresent;
    const float frame = static_cast<float>(kMicrosPerSecond / Rate(g_TargetFrameRate));
    const auto wholeFrame = static_cast<int64_t>(frame);

    // The deadline, moved an eighth of the way towards the middle between two vertical blanks.
    int64_t deadline = st.phaseOffset + previous;
    int64_t correction = 0;
    int64_t nextVBlank = 0;
    if (g_SyncInterval <= 0 || st.lastVBlankTime == -1) {
        deadline += wholeFrame;
    } else {
        const auto sinceVBlank = static_cast<float>(deadline + wholeFrame - st.lastVBlankTime);
        const float whole = static_cast<float>(static_cast<int64_t>(sinceVBlank / vblank)) * vblank;
        correction = static_cast<int64_t>(
            (vblank * 0.5f - static_cast<float>(static_cast<int64_t>(sinceVBlank - whole))) * 0.125f);
        nextVBlank = st.lastVBlankTime + static_cast<int64_t>(whole);
        deadline += wholeFrame + correction;
    }

    bool noWait = true;
    if (g_DisplayResetCountdown == 1) {
        noWait = false;
    } else if (g_FrameRateLimited) {
        const auto margin = static_cast<int64_t>(vblank * 0.1f);
        auto blanks = static_cast<int32_t>(static_cast<float>(deadline - margin - now) / vblank);
        if (blanks == 0 && now < nextVBlank - margin && nextVBlank > 0) blanks = 1;
        WaitForVBlanks(blanks);
        const int64_t after = s.Now();
        if (after < deadline) {
            // The remainder frees dead objects first; what is left of it is slept.
            s.FreeDeadObjects(std::min<int64_t>(deadline - after, 1000000));
            const int64_t left = deadline - s.Now();
            if (left > 0) s.Sleep(left);
            noWait = false;
        }
        ++st.waitCounter;
    }

    st.previousPresent = previous;
    st.lastPresent = now;
    st.phaseOffset =
        std::clamp(previous + st.phaseOffset + correction + wholeFrame - now, -wholeFrame, wholeFrame);
    return noWait;
}

void WaitForVBlanks(int32_t n) {
    if (n <= 0) return;
    PacingServices& s = *g_Services;
    gpu::Output* output = s.ContainingOutput();
    if (!output) {
        g_pDebugConsole->Output(
            "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
        ClearRing();
        g_State.vblankBroken = true;
        return;
    }
    const double vblank = kMicrosPerSecond / Rate(s.RefreshRate());
    for (int32_t i = 0; i < n; ++i) {
        const int64_t start = s.Now();
        const gpu::HRESULT hr = output->WaitForVBlank();
        const int64_t duration = s.Now() - start;
        if (gpu::Failed(hr)) {
            g_pDebugConsole->Output("Error 0x%08x waiting for vblank\n", static_cast<uint32_t>(hr));
            ++g_State.outOfBounds; // stays counted: it never enters the ring
        } else {
            RecordWait(duration, static_cast<double>(duration) > vblank * 1.1);
        }
        if (g_State.outOfBounds > kTooManyLongWaits) {
            g_pDebugConsole->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
            ClearRing();
            g_State.vblankBroken = true;
            return;
        }
    }
}

int64_t GR_D3D_MeasureFrameInterval() {
    FramePacingState& st = g_State;
    if (g_TimingMethod != 3 || st.vblankBroken) return -1;
    PacingServices& s = *g_Services;
    gpu::FrameStatistics stats;
    if (!s.FrameStatistics(&stats)) return -1;
    const int64_t count = stats.presentCount;
    const int64_t sync = stats.syncQPCTime;
    if (count != st.lastPresentCount && sync > st.lastSyncTime) {
        const int64_t frequency = s.CounterFrequency();
        if (st.lastSyncTime == -1) {
            st.frameInterval = static_cast<int64_t>(kMicrosPerSecond / Rate(g_TargetFrameRate));
        } else if (frequency > 0 && sync > 0) {
            st.frameInterval =
                Timing_CounterToMicros(sync - st.lastSyncTime, frequency) / (count - st.lastPresentCount);
            st.lastVBlankTime = Timing_CounterToMicros(sync - s.StartCounter(), frequency);
        }
        st.lastPresentCount = count;
        st.lastSyncTime = sync;
    }
    return g_SyncInterval > 0 ? st.frameInterval : -1;
}

void FramePacing_ResetStatistics() {
    g_State.lastPresentCount = -1;
    g_State.lastSyncTime = -1;
    g_State.frameInterval = 0;
}

const FramePacingState& FramePacing_State() {
    return g_State;
}

void FramePacing_Reset() {
    g_State = FramePacingState{};
    g_Ring = WaitRing{};
}
