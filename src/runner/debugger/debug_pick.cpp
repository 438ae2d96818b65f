// The debugger's instance pick.
#include "draw/view_ports.h"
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
    g_Picked = -1;
    if (!CurrentRoom) return;
    // The window point in the room, through the top-most view whose port holds it.
    int32_t roomX = IO_GetDeviceX(0), roomY = IO_GetDeviceY(0);
    WindowToRoom(roomX, roomY, true, &roomX, &roomY);
    const float x = static_cast<float>(roomX), y = static_cast<float>(roomY);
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
