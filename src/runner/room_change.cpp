#include "runner/room_change.h"

#include "input/io.h"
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

bool Runner_CheckRoomChange() {
    const int32_t code = g_RoomChangeCode;
    switch (code) {
    case ROOM_CHANGE_NONE:
        return false;
    case ROOM_CHANGE_END_GAME:
    case ROOM_CHANGE_ABORT:
        g_Running = false;
        return true;
    case ROOM_CHANGE_LOAD_GAME:
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        IO_Clear();
        // The saved game's load joins here.
        return false;
    default:
        // The restart and the room goto join here with the rooms; until then there is no room to
        // leave or enter, and the request is dropped.
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        return false;
    }
}
