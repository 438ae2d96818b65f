#include "runner/frame.h"

#include "runner/host_state.h"
#include "runner/room_change.h"
#include "runner/support/timing.h"

namespace {
constexpr int32_t kGameSpeed = 60;
}

// The frame's sections (time sources, step, draw, present) join here as they are built. Until
// then a frame waits for its moment at the game speed and acts on a pending end of the game.
int32_t Runner_Frame() {
    int64_t frameMicros = 1000000 / kGameSpeed;
    int64_t wait = g_LastFrameEnd + frameMicros - Timing_Time();
    if (wait > frameMicros) wait = frameMicros;
    Timing_Sleep(wait, true);
    ++g_FrameCount;
    g_LastFrameEnd = Timing_Time();

    int32_t code = g_RoomChangeCode;
    if (code == ROOM_CHANGE_END_GAME || code == ROOM_CHANGE_ABORT) {
        g_Running = false;
        g_RoomChangeCode = ROOM_CHANGE_NONE;
    }
    return kGameSpeed;
}
