#include "runner/frame/frame_wait.h"

#include <cmath>

namespace {
constexpr float kMaxWait = 1000000.0f;
constexpr int32_t kDisplayPacedRefreshes = 5; // below this many refreshes the display paces
} // namespace

int64_t Frame_WaitMicros(int32_t fps, int64_t usedMicros) {
    // The quotient would be infinite: the clamp's upper end.
    if (fps <= 0) return static_cast<int64_t>(kMaxWait);
    float wait = kMaxWait / static_cast<float>(fps) - static_cast<float>(usedMicros);
    if (wait < 0.0f) wait = 0.0f;
    float whole = static_cast<float>(static_cast<int64_t>(wait));
    if (whole > kMaxWait) whole = kMaxWait;
    return static_cast<int64_t>(whole);
}

int32_t Frame_RefreshesPerFrame(int32_t refreshRate, int32_t fps) {
    if (fps <= 0 || refreshRate <= 0) return 0;
    const float r = static_cast<float>(refreshRate) / static_cast<float>(fps);
    const float down = std::floor(r);
    const float fraction = r - down;
    return static_cast<int32_t>(fraction > 1.0f - fraction ? std::ceil(r) : down);
}

FrameWaitPlan Frame_PlanWait(const FrameWaitInput& in) {
    FrameWaitPlan plan{false, 0, in.presentInterval};
    if (in.timingActive) plan.waitMicros = Frame_WaitMicros(in.fps, in.usedMicros);
    if (!in.waitSection || in.timingMethod == TIMING_METHOD_NO_WAIT) {
        plan.waitMicros = 0;
        return plan;
    }
    plan.waitSection = true;
    if ((in.timingMethod == 1 || in.timingMethod == 3) && !in.vsyncFallback) {
        plan.presentInterval = in.vsync ? 1 : 0;
        if (in.speedSet) {
            const int32_t n = Frame_RefreshesPerFrame(in.refreshRate, in.fps);
            // n = 0 (a speed above the refresh rate) cannot be paced by the display: keep the sleep.
            if (n >= 1 && n < kDisplayPacedRefreshes) {
                if (n > plan.presentInterval) plan.presentInterval = n;
                plan.waitMicros = 0;
            }
        }
    }
    return plan;
}
