#include "runner/save/game_load.h"

#include <memory>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/memory_manager.h"
#include "draw/camera_manager.h"
#include "draw/screen_size.h"
#include "input/input_records.h"
#include "io/buffer.h"
#include "io/buffer_io.h"
#include "io/buffer_table.h"
#include "io/file_read.h"
#include "io/global_save.h"
#include "runner/datafile/game_header.h"
#include "runner/debugger/debug_link.h"
#include "runner/host_state.h"
#include "runner/save/game_save.h"
#include "runtime/script_exception.h"
#include "world/collision_lists.h"
#include "world/deferred_changes.h"
#include "world/event/event_context.h"
#include "world/instance.h"
#include "world/instance_list.h"
#include "world/instance_map.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layer_runtime.h"
#include "world/object_type.h"
#include "world/persistent_instances.h"
#include "world/room.h"
#include "world/room_change_code.h"
#include "world/room_table.h"
#include "world/variable_builtin.h"

namespace {

// The one pending load: a buffer index, and whether the runner made that buffer (then the load
// frees it). -1: nothing queued.
int32_t g_QueuedIndex = -1;
bool g_QueuedOwned = false;
std::string* g_LoadName = nullptr;
// The header's current room index, for the rooms step of the same load.
int32_t g_SavedRoomIndex = -1;

// A record of the input state: two s16 and ten s32.
constexpr uint32_t kInputRecordBytes = 2 * 2 + 10 * 4;
// A room entry's fixed part: two texts (1 byte each at least), 5 values, 8 views of 17 values,
// the layer count and the two instance counts.
constexpr uint32_t kRoomEntryMinBytes = 2 + 5 * 4 + 8 * 17 * 4 + 3 * 4;

void LogLoad() {
    if (g_GameHeader.debugLogOff == 0) Debug_QueueLogMessage(DEBUG_LOG_GAME_FLOW, "Load game");
}

bool AlreadyQueued() {
    if (g_QueuedIndex < 0) return false;
    g_pDebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
    return true;
}

void ReplaceCaption(CaptionText* caption, const std::string& text) {
    auto* copy = static_cast<char*>(MemMgr_AllocNoClear(text.size() + 1));
    text.copy(copy, text.size());
    copy[text.size()] = 0;
    MemMgr_Free(caption->text);
    caption->text = copy;
}

// A room read from the saved game and not yet (or never) part of the game.
struct ReadRoom {
    CRoom* room = nullptr;
    ~ReadRoom() {
        if (!room) return;
        room->DiscardDormantInstances();
        delete room;
    }
};

// The old running room of a slot goes: its views lose their cameras (the saved list replaced
// them), then it is emptied and deleted.
void DeleteRunningRoom(int32_t index) {
    CRoom* room = Room_TakeRunningRoom(index);
    if (!room) return;
    for (RoomView& view : room->m_views) view.cameraID = -1;
    room->Clear();
    if (CurrentRoom == room) CurrentRoom = nullptr;
    delete room;
}

// The loaded current room's instances join the game: active ones their objects' lists, the id
// map (unless their id is there), the collision set-up and their layer; deactivated ones the id
// map and their layer.
void EnterCurrentRoom(CRoom* room) {
    for (CInstance* instance = room->m_active.first; instance; instance = instance->m_pNext) {
        // An instance saved between its destruction and its removal is removed after the load.
        if (instance->m_Instflags & INSTFLAG_MARKED) ++g_MarkedInstanceCount;
        if (instance->m_pObject) instance->m_pObject->AddInstance(instance);
        if (!Instance_FindById(instance->id)) Instance_AddToIdMap(instance);
        Instance_CollisionSetup(instance);
        room->AddInstanceToLayer(instance);
    }
    for (CInstance* instance = room->m_deactivated.first; instance; instance = instance->m_pNext) {
        if (!Instance_FindById(instance->id)) Instance_AddToIdMap(instance);
        room->AddInstanceToLayer(instance);
    }
}

} // namespace

void GameLoad_SetName(const char* name) {
    delete g_LoadName;
    g_LoadName = name ? new std::string(name) : nullptr;
}

const char* GameLoad_Name() {
    return g_LoadName ? g_LoadName->c_str() : nullptr;
}

bool GameLoad_IsQueued() {
    return g_QueuedIndex >= 0;
}

void GameLoad_FromFile(const char* name) {
    if (!name) {
        g_pDebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return;
    }
    int32_t size = 0;
    uint8_t* block = SaveFileExists(name) ? ReadSaveFile(name, &size) : ReadBundleFile(name, &size);
    if (!block) {
        char path[1024];
        if (ResolveReadPath(path, sizeof path, name) < 0) path[0] = 0;
        g_pDebugConsole->Output("WARNING: Game load failed, %s not found\n", path[0] ? path : name);
        return;
    }
    const int32_t index = BufferManager_CreateBuffer(size, BUFFER_GROW, 1);
    IBuffer* buffer = GetIBuffer(index);
    if (buffer && size > 0) buffer->WriteBytes(block, 1, size);
    MemMgr_Free(block);
    if (AlreadyQueued()) {
        FreeBuffer(index);
        return;
    }
    if (!buffer) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", index);
        return;
    }
    buffer->Seek(0, 0);
    g_QueuedIndex = index;
    g_QueuedOwned = true;
    LogLoad();
}

bool GameLoad_FromBuffer(int32_t bufferIndex) {
    if (AlreadyQueued()) return false;
    if (!GetIBuffer(bufferIndex)) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    g_QueuedIndex = bufferIndex;
    g_QueuedOwned = false;
    LogLoad();
    return true;
}

bool GameSave_ReadHeader(BufferReader& r) {
    const int32_t mark = r.S32();
    if (r.failed()) return false;
    if (mark != SAVE_FORMAT_MARK) return r.Fail("it is not a saved game"), false;
    const int32_t gameId = r.S32();
    const int32_t roomIndex = r.S32();
    const int32_t roomChange = r.S32();
    const int32_t transition = r.S32();
    const int32_t score = r.S32();
    const bool showScore = r.Flag();
    const bool showScoreAssigned = r.Flag();
    const std::string captionScore = r.String();
    const int32_t lives = r.S32();
    const bool showLives = r.Flag();
    const std::string captionLives = r.String();
    const double health = r.F64();
    const bool showHealth = r.Flag();
    const std::string captionHealth = r.String();
    const int32_t cursor = r.S32();
    const int32_t frame = r.S32();
    const bool drawEnabled = r.Flag();
    if (r.failed()) return false;

    g_GameHeader.gameId[0] = static_cast<uint32_t>(gameId);
    // The room index names a room of the rooms section: it takes effect with the rooms.
    g_SavedRoomIndex = roomIndex;
    g_RoomChangeCode = roomChange;
    g_TransitionKind = transition;
    g_Score = score;
    g_CaptionScore.show = showScore;
    g_ShowScoreAssigned = showScoreAssigned;
    ReplaceCaption(&g_CaptionScore, captionScore);
    g_Lives = lives;
    g_CaptionLives.show = showLives;
    ReplaceCaption(&g_CaptionLives, captionLives);
    g_Health = health;
    g_CaptionHealth.show = showHealth;
    ReplaceCaption(&g_CaptionHealth, captionHealth);
    g_CursorSprite = cursor;
    g_FrameCount = frame;
    g_DrawEnabled = drawEnabled;
    return true;
}

bool GameSave_ReadRooms(BufferReader& r) {
    const int32_t slots = r.S32();
    const int32_t lastInstanceId = r.S32();
    const int32_t lastTileId = r.S32();
    if (!r.CheckCount(slots, 4, "room")) return false;

    // Every room is read before the running ones are touched.
    std::vector<ReadRoom> rooms(static_cast<size_t>(slots));
    for (int32_t i = 0; i < slots; ++i) {
        const int32_t present = r.S32();
        if (r.failed()) return false;
        if (present == 0) continue;
        if (present != 1) return r.Fail("a room's presence mark is neither 0 nor 1"), false;
        if (r.Remaining() < kRoomEntryMinBytes) return r.Fail("a room entry ends early"), false;
        rooms[static_cast<size_t>(i)].room = new CRoom();
        if (!rooms[static_cast<size_t>(i)].room->Deserialise(r)) return false;
    }
    const int32_t current = g_SavedRoomIndex;
    if (current < 0 || current >= slots || !rooms[static_cast<size_t>(current)].room)
        return r.Fail("its current room " + std::to_string(current) + " is not among its rooms"), false;

    // The running room keeps its carried-over instances; the others go with it.
    if (CurrentRoom) {
        Runner_CollectPersistent(false);
        CurrentRoom->DeleteActiveInstances(true);
        CurrentRoom->DeleteDeactivatedInstances(true);
    }
    Runner_ClearInstanceSets();
    Room_SetLastInstanceId(lastInstanceId);
    Room_SetLastTileId(lastTileId);
    for (int32_t i = Room_RunningSlotCount() - 1; i >= slots; --i) DeleteRunningRoom(i);
    Room_SetRunningSlotCount(slots);
    for (int32_t i = 0; i < slots; ++i) {
        DeleteRunningRoom(i);
        if (CRoom* room = rooms[static_cast<size_t>(i)].room) {
            rooms[static_cast<size_t>(i)].room = nullptr;
            Room_SetRunningRoom(i, room);
        }
    }

    // Layers made from now on take ids above the loaded ones.
    for (int32_t i = 0; i < slots; ++i) {
        if (const CRoom* loaded = Room_RunningRoom(i)) {
            for (const RoomLayer* layer = loaded->m_layersFirst; layer; layer = layer->next)
                Layer_RaiseRoomMaxLayerId(layer->id);
        }
    }

    CRoom* room = Room_RunningRoom(current);
    CurrentRoom = room;
    g_CurrentRoom = current;
    Room_SetRunning(true);
    // The drawing size for the room's views, and the room's pending layers flushed, as at a room
    // start.
    Runner_SizeScreenForRoom();
    Layer_FlushPendingLayers(room);
    EnterCurrentRoom(room);
    Runner_RestorePersistent();
    // The loaded layers' elements get their run-time parts, as at a room start.
    Layer_InitRoomRuntime(room);
    CollisionTree_Rebuild(false);
    return true;
}

bool IO_ReadSaveState(BufferReader& r) {
    const int32_t mark = r.S32();
    if (r.failed()) return false;
    if (mark != SAVE_FORMAT_MARK) return r.Fail("its input state has no format mark"), false;
    const int32_t count = r.S32();
    if (r.failed()) return false;
    if (count > InputRecords_Count())
        return r.Fail("its input record count " + std::to_string(count) + " exceeds the table's " +
                      std::to_string(InputRecords_Count())),
               false;
    if (!r.CheckCount(count, kInputRecordBytes, "input record")) return false;
    std::vector<InputRecord> records(static_cast<size_t>(count));
    for (InputRecord& record : records) {
        for (int16_t& h : record.half) h = r.S16();
        for (int32_t& v : record.word) v = r.S32();
    }
    if (r.failed()) return false;
    for (int32_t i = 0; i < count; ++i) InputRecords()[i] = records[static_cast<size_t>(i)];
    return true;
}

bool Game_RunPendingLoad() {
    const int32_t index = g_QueuedIndex;
    if (index < 0) return false;
    const bool owned = g_QueuedOwned;
    g_QueuedIndex = -1;
    g_QueuedOwned = false;
    IBuffer* buffer = GetIBuffer(index);
    if (!buffer) {
        g_pDebugConsole->Output("WARNING: No buffer available for %d\n", index);
        return false;
    }
    if (buffer->position != 0) buffer->Seek(0, 0);
    BufferReader r(buffer);
    g_SavedRoomIndex = -1;
    const char* section = "header";
    bool ok = GameSave_ReadHeader(r);
    if (ok) {
        section = "global variables";
        // Their reader reports a damaged section as a runtime error: here, outside any script, it
        // fails the load like every other section rather than ending the game.
        try {
            ok = Variable_Global_Deserialise(buffer, !owned);
            if (!ok) r.Fail("there is no global object to load them into");
        } catch (const BRTXLException& e) {
            ok = false;
            r.Fail(e.message());
        }
    }
    if (ok) {
        section = "cameras";
        std::string why;
        ok = g_CameraManager.ReadState(r.buffer(), &why);
        if (!ok) r.Fail(why);
    }
    if (ok) {
        section = "rooms";
        ok = GameSave_ReadRooms(r);
    }
    if (ok) {
        section = "input state";
        ok = IO_ReadSaveState(r);
    }
    if (!ok)
        g_pDebugConsole->Output("WARNING: Game load failed, the saved game's %s: %s\n", section,
                                r.error().c_str());
    if (owned) FreeBuffer(index);
    return ok;
}
