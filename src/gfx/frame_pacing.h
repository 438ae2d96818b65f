// Frame pacing by the display and the frame statistics, as the present and the frame loop use them.
//
// LEAST(gfx): no vertical-blank waits or frame statistics. Vertical-blank timing counts as broken
// (the frame loop's sleep paces every frame): the display's reset clears the flag and
// FramePacing_Check sets it again; the pacing calls find no wait needed, as the frame loop's wait
// has paced the frame already.
#pragma once

#include <cstdint>

// Vertical-blank timing is broken: the display falls back to sleep-based timing.
bool Display_VsyncFallback();
void FramePacing_SetVBlankBroken(bool broken);
// After a display reset or a monitor change: decides again whether vertical-blank timing works.
void FramePacing_Check();
// Sleep pacing (timing method 1) and vertical-blank pacing (3) -> true when no wait was needed.
bool Timing_PaceFrame();
bool Timing_VBlankPaceFrame();
// The frame interval measured from the swap chain's frame statistics -> -1 when there is none.
int64_t Display_GetFrameInterval();
// Forgets the frame statistics (a new swap chain): last present count and sync time -1, interval 0.
void FramePacing_ResetStatistics();
