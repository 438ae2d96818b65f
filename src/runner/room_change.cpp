// Room changes: the game start into the first room, room end with persistence, room start with
// the creation events, in the order the rest of the runner relies on.
//
// LEAST(ui): the UI layers are not laid out at room start; the particle systems' (motion) and view
// surfaces' (draw) start-up join at the places marked in Runner_RoomStart.
#include "runner/room_change.h"

#include <cstdio>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/camera_manager.h"
#include "draw/draw_state.h"
#include "draw/effects/effects_manager.h"
#include "draw/screen_size.h"
#include "gfx/render_state.h"
#include "gfx/text/text.h"
#include "input/io.h"
#include "runner/datafile/game_header.h"
#include "runner/debugger/debug_link.h"
#include "runner/extension/extension.h"
#include "runner/host.h"
#include "runner/host_state.h"
#include "runner/save/game_load.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/event/event_context.h"
#include "world/event/event_object_lists.h"
#include "world/event/perform_event.h"
#include "world/instance_list.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_runtime.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

// Between the stages of a room start and end.
void ApplyAndRemove() {
    Runner_ApplyDeferredChanges();
    Runner_RemoveMarkedInstances();
}

} // namespace

bool Runner_GameStart(bool restart) {
    g_EffectsManager.GameStart();
    g_pErrorConsole->Output("Done g_EffectsManager.Init()\n");
    // Back to the states saved when the game was prepared, kept on the stack for the next start.
    RenderStateManager::PopStates(false);
    RenderStateManager::PushStates();
    RenderStateManager::Reset();
    // A restart also forgets the text state and draws opaque again; each start and restart draws
    // in the default colour.
    if (restart) Text_ResetState();
    DrawState_GameStart();
    g_pErrorConsole->Output("Done RenderStateManager\n");
    ObjectLists_Build();
    g_pErrorConsole->Output("Done ObjectLists\n");
    if (!Extension_Initialize()) return false;
    g_pErrorConsole->Output("Done Extension_Initialize\n");
    // On a restart the UI layers are reset here with UI layers.
    if (Runner_PersistentCount() > 0) {
        g_pErrorConsole->Output("Doing Persistent Instances\n");
        // A first start forgets them all. A restart lets the previous game's persistent instances
        // go (their Game End and CleanUp have run): the restarted game makes its own from the rooms.
        if (restart)
            Runner_DropPersistentInstances();
        else
            Runner_ClearPersistent();
        g_pErrorConsole->Output("Done Persistent Instances\n");
    }

    const int32_t code = g_RoomChangeCode;
    if (code == ROOM_CHANGE_END_GAME || code == ROOM_CHANGE_ABORT) {
        g_pDebugConsole->Output("Game ended before loading first room\n");
        g_Running = false;
        return true;
    }
    g_FirstRoomBuilt = false;
    if (code == ROOM_CHANGE_NONE || code == ROOM_CHANGE_RESTART_GAME) g_RoomChangeCode = Room_First();
    // A game without rooms (-1: none to start) waits for its end.
    if (g_RoomChangeCode >= 0) {
        g_pErrorConsole->Output("About to startroom\n");
        Runner_RoomStart(g_RoomChangeCode, true);
        if (g_RoomChangeCode >= 0) Runner_RoomGoto(g_RoomChangeCode);
    }
    MemoryManager_ReportStats(nullptr, nullptr, false);
    return true;
}

void Runner_GameRestart() {
    Runner_GameEnd();
    // The gamepads are reset here with the gamepad layer.
    Debug_AfterRestart();
    if (g_GameHeader.debugLogOff == 0) Debug_QueueLogMessage(DEBUG_LOG_GAME_FLOW, "Game restarted");
    Runner_GameStart(true);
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
        GameLoad_FromFile(GameLoad_Name());
        return false;
    case ROOM_CHANGE_RESTART_GAME:
        Runner_GameRestart();
        return false;
    default:
        if (code >= 0)
            Runner_RoomGoto(code);
        else
            g_RoomChangeCode = ROOM_CHANGE_NONE;
        return false;
    }
}

void Runner_RoomGoto(int32_t index) {
    if (g_GameHeader.debugLogOff == 0) {
        char line[512];
        snprintf(line, sizeof line, "Room switch from %s to %s", Room_GetName(g_CurrentRoom),
                 Room_GetName(index));
        Debug_QueueLogMessage(DEBUG_LOG_GAME_FLOW, line);
    }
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

    CollisionTree_Rebuild(false);
    g_CameraManager.RoomStart();
    Runner_SizeScreenForRoom();
    // The particle systems and view surfaces join here in this order.
    Layer_FlushPendingLayers(room);
    // The UI layers are laid out here with UI layers.
    Runner_RestorePersistent();
    Layer_InitRoomRuntime(room);

    if (newRoom) room->RunCreationOrder();
    ApplyAndRemove();

    if (firstStart) {
        PerformEventAll(EVENT_OTHER, OTHER_GAME_START);
        ApplyAndRemove();
    }
    if (newRoom) room->RunCreationCode();
    PerformEventAll(EVENT_OTHER, OTHER_ROOM_START);
    g_EffectsManager.BroadcastHook("room_start", room, false);
    ApplyAndRemove();
}

void Runner_RoomEnd(bool gameEnd) {
    CRoom* room = CurrentRoom;
    if (!room) return;
    // A persistent room keeps its views' cameras for the next visit; the other room copies go.
    for (const RoomView& view : room->m_views) {
        if (CCamera* camera = g_CameraManager.GetCamera(view.cameraID))
            camera->SetPersistentRoom(room->m_persistent);
    }
    g_CameraManager.RoomEnd();
    ApplyAndRemove();
    {
        // The events run as if no change were pending.
        const int32_t code = g_RoomChangeCode.exchange(ROOM_CHANGE_NONE);
        g_EffectsManager.BroadcastHook("room_end", room, false);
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
        Layer_HoldUILayers(room);
        room->LeaveDormant();
        Layer_FreeRoomRuntime(room);
    } else {
        Layer_FreeRoomRuntime(room);
        // Emptying the room holds its UI layers for the next room.
        room->Clear();
        if (Room_RunningRoom(index) == room)
            Room_SetRunningRoom(index, nullptr);
        else
            delete room;
    }
    CollisionTrees_Reset();
    CurrentRoom = nullptr;
    g_CurrentRoom = -1;
    Room_SetRunning(false);
}
