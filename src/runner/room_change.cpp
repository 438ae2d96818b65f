// Room changes: the game start into the first room, room end with persistence, room start with
// the creation events, in the order the rest of the runner relies on.
#include "runner/room_change.h"

#include "draw/camera_manager.h"
#include "input/io.h"
#include "runner/collision_lists.h"
#include "runner/console.h"
#include "runner/deferred_changes.h"
#include "runner/event/event.h"
#include "runner/event/perform_event.h"
#include "runner/event_context.h"
#include "runner/host_state.h"
#include "runner/persistent_instances.h"
#include "runner/step/deferred_changes.h"
#include "world/instance_list.h"
#include "world/room.h"
#include "world/room_table.h"

std::atomic<int32_t> g_RoomChangeCode{ROOM_CHANGE_NONE};

namespace {

// Between the stages of a room start and end.
void ApplyAndRemove() {
    Runner_ApplyDeferredChanges();
    Runner_RemoveMarkedInstances();
}

}  // namespace

bool Runner_GameStart(bool restart) {
    // The layer effects, render states, event object lists and extensions join here in this order.
    const int32_t code = g_RoomChangeCode;
    if (code == ROOM_CHANGE_END_GAME || code == ROOM_CHANGE_ABORT) {
        g_pDebugConsole->Output("Game ended before loading first room\n");
        g_Running = false;
        return true;
    }
    if (!restart) Runner_ClearPersistent();
    g_FirstRoomBuilt = false;
    const int32_t first = Room_First();
    // A game without rooms waits for its end.
    if (first < 0) return true;
    g_pErrorConsole->Output("About to startroom\n");
    Runner_RoomStart(first, true);
    if (g_RoomChangeCode >= 0) Runner_RoomGoto(g_RoomChangeCode);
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
    case ROOM_CHANGE_RESTART_GAME:
        // The restart joins here with the game end; until then the request is dropped.
        g_RoomChangeCode = ROOM_CHANGE_NONE;
        return false;
    default:
        if (code >= 0) Runner_RoomGoto(code);
        else g_RoomChangeCode = ROOM_CHANGE_NONE;
        return false;
    }
}

void Runner_RoomGoto(int32_t index) {
    // The remote debugger's room-switch line joins here with the debugger link.
    Runner_RoomEnd(false);
    Runner_RoomStart(index, false);
}

void Runner_RoomStart(int32_t index, bool firstStart) {
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    if (firstStart) IO_Clear();
    if (index < 0) return;

    CRoom* room = Room_RunningRoom(index);
    const bool newRoom = room == nullptr;
    if (room) {
        CurrentRoom = room;
        room->Revisit();
    } else {
        room = new CRoom();
        Room_SetRunningRoom(index, room);
        // An index without a definition gives an empty room.
        room->CopyFrom(Room_Data(index), false, true);
        CurrentRoom = room;
    }
    g_CurrentRoom = index;
    Room_SetRunning(true);

    // The cameras, particle systems, view surfaces, pending and UI layers join here in this order.
    CollisionTree_Rebuild(false);
    Runner_RestorePersistent();
    // The layers' run-time parts start here with layers.

    if (newRoom) room->RunCreationOrder();
    ApplyAndRemove();

    if (firstStart) {
        PerformEventAll(EVENT_OTHER, OTHER_GAME_START);
        ApplyAndRemove();
    }
    if (newRoom) room->RunCreationCode();
    PerformEventAll(EVENT_OTHER, OTHER_ROOM_START);
    // The layer effects are told "room_start" here.
    ApplyAndRemove();
}

void Runner_RoomEnd(bool gameEnd) {
    CRoom* room = CurrentRoom;
    if (!room) return;
    ApplyAndRemove();
    {
        // The events run as if no change were pending.
        const int32_t code = g_RoomChangeCode.exchange(ROOM_CHANGE_NONE);
        // The layer effects are told "room_end" here.
        PerformEventAll(EVENT_OTHER, OTHER_ROOM_END);
        ApplyAndRemove();
        if (gameEnd) {
            PerformEventAll(EVENT_OTHER, OTHER_GAME_END);
            room->CleanUpPersistentInstances();
            ApplyAndRemove();
        }
        g_RoomChangeCode = code;
    }
    // Particle systems and the input state end here with them.
    room->UpdateActiveLists();
    Runner_ClearInstanceSets();
    Runner_CollectPersistent(true);

    const int32_t index = g_CurrentRoom;
    if (room->m_persistent) {
        // The room's layers are kept here with layers.
        room->LeaveDormant();
    } else {
        // Its cameras were temporary copies.
        for (const RoomView& view : room->m_views) {
            if (view.cameraID >= 0) g_CameraManager.DestroyCamera(view.cameraID);
        }
        room->Clear();
        if (Room_RunningRoom(index) == room) Room_SetRunningRoom(index, nullptr);
        else delete room;
    }
    CollisionTree_Drop();
    CurrentRoom = nullptr;
    g_CurrentRoom = -1;
    Room_SetRunning(false);
}
