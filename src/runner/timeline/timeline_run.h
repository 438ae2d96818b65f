// Running timelines: one moment on an instance, and the step's timeline stage.
#pragma once

#include <cstdint>

class BRObjectBase;

// Runs moment `moment` of timeline `timeline` on self: nothing while a room change is pending, for
// a missing timeline or an empty handler. event_type reads 100000, event_object the timeline index
// and event_number the moment's time while it runs; the three are restored however the moment ends
// (a script exception passes on to the caller). A moment adds no dispatch depth.
void PerformTimelineMoment(BRObjectBase* self, BRObjectBase* other, int32_t timeline, int32_t moment);

// The timeline stage: every active instance of the current room that runs a timeline, from the
// head of the list (successor taken first; instances made during the stage wait for the next one),
// runs the moments its position passes at its speed, then advances:
//   speed s > 0: times in [p, p + s), ascending;  s < 0: times in (p + s, p], descending;
//   s = 0: from the previous position q up to p, ascending.
// The position becomes p + s unless a moment changed it; the previous position becomes p. A looping
// timeline wraps: past the last moment back to 0 (s >= 0), below 0 to the last moment (s < 0).
// The step runs it only when some instance had its timeline running at the step's start.
void ProcessTimelines();
