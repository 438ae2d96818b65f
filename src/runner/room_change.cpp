#include "runner/room_change.h"

#include "runner/console.h"
#include "runner/host_state.h"

std::atomic<int32_t> g_RoomChangeCode{ROOM_CHANGE_NONE};

bool Runner_GameStart(bool restart) {
    // The rooms, object lists and extensions join here as they are built; with no room to start,
    // the game waits for its end.
    if (g_RoomChangeCode == ROOM_CHANGE_END_GAME || g_RoomChangeCode == ROOM_CHANGE_ABORT) {
        g_pDebugConsole->Output("Game ended before loading first room\n");
        g_Running = false;
    }
    return true;
}
