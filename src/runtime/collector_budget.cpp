// The marking budget of one step.
//
// A non-negative target frame time T is the budget. A negative one follows the frame: the budget is
// |T|, raised while frame timing is active to what is left of the frame minus the margin (2000 µs),
// less the time the previous frame still needed after its own collection step. Never below 1 µs.
#include <algorithm>

#include "runtime/collector_internal.h"

void GC_SetFrameTiming(bool active, double framesPerSecond, int64_t frameStartMicros,
                       int64_t previousWorkMicros) {
    g_GC.frameTimingActive = active;
    g_GC.framesPerSecond.store(framesPerSecond, std::memory_order_relaxed);
    g_GC.frameStart = frameStartMicros;
    g_GC.previousWorkTime = previousWorkMicros;
}

int64_t GC_StepBudget(int64_t nowMicros) {
    const GCSettings& s = g_GC.settings;
    const int64_t target = s.targetFrameTime;
    if (target >= 0) return std::max<int64_t>(target, 1);
    int64_t budget = -target;
    const double fps = g_GC.framesPerSecond.load(std::memory_order_relaxed);
    if (g_GC.frameTimingActive && fps > 0.0) {
        int64_t left = static_cast<int64_t>(1000000.0 / fps) - (nowMicros - g_GC.frameStart) - s.budgetMargin;
        if (g_GC.previousWorkTime > 0) {
            const int64_t after = g_GC.previousWorkTime - g_GC.stepStartInFrame - g_GC.stepDuration;
            if (after > 0) left -= after;
        }
        budget = std::max(budget, left);
    }
    return std::max<int64_t>(budget, 1);
}
