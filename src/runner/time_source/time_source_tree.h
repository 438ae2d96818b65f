// The time-source tree: its three roots, the registry of sources by id, the time each frame and
// each step feed it, and its visit in the step.
//
// Roots: 0 the global root (real time), 1 the game root (the step's delta_time; starts active),
// 2 the hidden root of the call_later sources (real time). Every other source takes the next value
// of one counter, so the first is 3. The registry holds 0, 1 and every time_source_create source;
// the hidden root and the call_later sources are not in it. Main thread only.
#pragma once

#include <cstdint>

class CTimeSource;
class CStatefulTimeSource;

constexpr int32_t TIME_SOURCE_GLOBAL = 0;
constexpr int32_t TIME_SOURCE_GAME = 1;
constexpr int32_t TIME_SOURCE_HIDDEN = 2;

// Runner start-up: makes each missing root (a new root sets the id counter to its id + 1) and,
// when there is none, the registry with the roots 0 and 1.
void TimeSource_Init();
// Shut-down: deletes the three roots with their trees and the registry.
void TimeSource_Free();
// Game end: the sources under the game root are destroyed.
void TimeSource_DestroyGameSources();

CTimeSource* TimeSource_Find(int32_t id); // the registry's source, or null
CTimeSource* TimeSource_GlobalRoot();
CStatefulTimeSource* TimeSource_GameRoot();
CTimeSource* TimeSource_HiddenRoot();
// The next id of the counter.
int32_t TimeSource_NextId();
void TimeSource_Register(CTimeSource* source);
void TimeSource_Unregister(int32_t id);
// call_cancel: the source with the id in the hidden root's tree is destroyed (only flagged while its
// callback runs); the console says why when there is no such source or it is a root.
void TimeSource_DestroySelfDestructing(int32_t id);
// Sources made by scripts: children of the hidden root plus the registry's entries minus the roots.
int32_t TimeSource_Count();

// The frame: the real time since the last frame, to the global and the hidden root.
void TimeSources_AddFrameTime(int64_t elapsedMicros);
// The step's stage: the global and hidden roots pass their time on, the game root gets the step's
// delta_time and passes it on, then the three are visited in that order.
void ProcessTimeSources();
// The same with the game root's time given (microseconds).
void TimeSource_ProcessStep(int64_t gameMicros);
