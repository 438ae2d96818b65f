#include "gfx/frame_pacing.h"

namespace {
bool g_VBlankBroken = true;
} // namespace

bool Display_VsyncFallback() {
    return g_VBlankBroken;
}

void FramePacing_SetVBlankBroken(bool broken) {
    g_VBlankBroken = broken;
}

void FramePacing_Check() {
    // LEAST(gfx): nothing measures the vertical blank yet.
    g_VBlankBroken = true;
}

bool Timing_PaceFrame() {
    return true;
}

bool Timing_VBlankPaceFrame() {
    return true;
}

int64_t Display_GetFrameInterval() {
    return -1;
}

void FramePacing_ResetStatistics() {}
