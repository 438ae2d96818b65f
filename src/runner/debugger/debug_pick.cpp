// The debugger's instance pick.
#include "input/io.h"
#include "runner/debugger/debug_link.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

constexpr int kLeftButton = 1;
bool g_WasDown = false;
int32_t g_Picked = -1;

} // namespace

void Debug_PickInstance() {
    const bool down = IO_MouseButtonDown(kLeftButton, 0);
    const bool pressed = down && !g_WasDown;
    g_WasDown = down;
    if (!pressed) return;
    // LEAST(draw): a window point is a room point until the views convert it.
    const float x = static_cast<float>(IO_GetDeviceX(0));
    const float y = static_cast<float>(IO_GetDeviceY(0));
    g_Picked = -1;
    if (!CurrentRoom) return;
    for (CInstance* instance = CurrentRoom->m_active.first; instance; instance = instance->m_pNext) {
        if (instance->m_Instflags & INSTFLAG_EVENT_EXCLUDED) continue;
        if (instance->CollidePoint(x, y, true)) {
            g_Picked = instance->id;
            return;
        }
    }
}

int32_t Debug_PickedInstance() {
    return g_Picked;
}
