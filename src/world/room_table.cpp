#include "world/room_table.h"

#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

#include "base/data_file.h"
#include "base/game_header.h"
#include "runtime/asset_names.h"
#include "world/instance_list.h"
#include "world/layers/layer_pools.h"
#include "world/room.h"
#include "world/room_camera_hooks.h"

namespace {

struct RoomTable {
    std::vector<std::unique_ptr<CRoom>> rooms; // definitions by index; null for an empty slot
    std::vector<std::string> names;            // same length; "" for an empty slot
    std::vector<std::unique_ptr<CRoom>> running;
    bool lookupRegistered = false;
};

RoomTable& Table() {
    static RoomTable* table = new RoomTable(); // lives for the process
    if (!table->lookupRegistered) {
        table->lookupRegistered = true;
        Asset_RegisterNameLookup(3, [](int32_t index) { return Room_GetName(index); });
    }
    return *table;
}

const std::vector<int32_t>& Order() {
    return g_GameHeader.roomOrder;
}

bool InTable(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < Table().rooms.size();
}

// Cameras of a definition are its own, not temporary copies for a running room.
void KeepViewCameras(CRoom* room) {
    for (const RoomView& view : room->m_views) {
        if (g_RoomCameraHooks.keepForDefinition) g_RoomCameraHooks.keepForDefinition(view.cameraID);
    }
}

void SetRoomName(CRoom* room, const std::string& name) {
    delete[] room->m_pName;
    room->m_pName = new char[name.size() + 1];
    memcpy(room->m_pName, name.c_str(), name.size() + 1);
}

void DeleteAll() {
    RoomTable& t = Table();
    CurrentRoom = nullptr;
    Room_SetRunning(false);
    // Running rooms first: they share their definitions' records.
    t.running.clear();
    t.rooms.clear();
    t.names.clear();
    // No room holds a layer now: the held UI layers and every pool go, and the ids start again.
    Layer_FreePools();
}

} // namespace

bool Room_LoadChunk(const DataChunk& chunk) {
    const FileView& view = g_DataFile.view;
    if (chunk.size < 4)
        return DataFile_Error("ROOM at offset %" PRIu64 " is too short for its count", chunk.header);
    const uint32_t count = view.U32(chunk.offset);
    if (count > (chunk.size - 4) / 4)
        return DataFile_Error("ROOM at offset %" PRIu64 " lists %u rooms but holds room for %u", chunk.header,
                              count, (chunk.size - 4) / 4);
    RoomTable& t = Table();
    t.rooms.clear();
    t.rooms.resize(count);
    t.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        if (record == 0) continue;
        auto room = std::make_unique<CRoom>();
        const char* name = nullptr;
        if (!DataFile_ReadText(record, "a room's name", &name) || !room->LoadFromChunk(view, record))
            return false;
        t.names[i] = name ? name : "";
        t.rooms[i] = std::move(room);
    }
    if (g_RoomCameraHooks.markDefinitionCameras) g_RoomCameraHooks.markDefinitionCameras();
    return true;
}

void Room_InitTables() {
    DeleteAll();
}
void Room_FreeAll() {
    DeleteAll();
}
bool Room_Prepare() {
    return true;
}

CRoom* Room_Data(int32_t index) {
    return InTable(index) ? Table().rooms[static_cast<size_t>(index)].get() : nullptr;
}
bool Room_Exists(int32_t index) {
    return Room_Data(index) != nullptr;
}
int32_t Room_Number() {
    return static_cast<int32_t>(Table().rooms.size());
}

int32_t Room_CountExisting() {
    int32_t n = 0;
    for (const auto& room : Table().rooms) n += room != nullptr;
    return n;
}

void Room_ListIds(std::vector<int32_t>& out) {
    const auto& rooms = Table().rooms;
    for (size_t i = 0; i < rooms.size(); ++i) {
        if (rooms[i]) out.push_back(static_cast<int32_t>(i));
    }
}

const char* Room_GetName(int32_t index) {
    return Room_Exists(index) ? Table().names[static_cast<size_t>(index)].c_str() : "<undefined>";
}

int32_t Room_FindByName(const char* name) {
    if (!name) return -1;
    const RoomTable& t = Table();
    for (size_t i = 0; i < t.rooms.size(); ++i) {
        if (t.rooms[i] && t.names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Room_First() {
    return Order().empty() ? -1 : Order().front();
}
int32_t Room_Last() {
    return Order().empty() ? -1 : Order().back();
}

int32_t Room_Next(int32_t index) {
    const auto& order = Order();
    if (order.size() < 2) return -1;
    for (size_t i = order.size() - 1; i-- > 0;) {
        if (order[i] == index) return order[i + 1];
    }
    return -1;
}

int32_t Room_Previous(int32_t index) {
    const auto& order = Order();
    if (order.size() < 2) return -1;
    for (size_t i = 1; i < order.size(); ++i) {
        if (order[i] == index) return order[i - 1];
    }
    return -1;
}

bool Room_CheckOrder() {
    const auto& order = Order();
    for (size_t i = 0; i < order.size(); ++i) {
        if (!InTable(order[i]))
            return DataFile_Error(
                "entry %zu of the room order names room %d, outside the %d rooms of the file", i, order[i],
                Room_Number());
    }
    return true;
}

bool Room_IsFirstInOrder(const CRoom* room) {
    const CRoom* first = Room_Data(Room_First());
    return room && first && room->m_pRecord && room->m_pRecord == first->m_pRecord;
}

int32_t Room_Add() {
    RoomTable& t = Table();
    const int32_t index = static_cast<int32_t>(t.names.size());
    auto room = std::make_unique<CRoom>();
    room->MakeEmptyDefinition();
    t.names.push_back("__newroom" + std::to_string(index));
    SetRoomName(room.get(), t.names.back());
    t.rooms.push_back(std::move(room));
    return index;
}

bool Room_Assign(int32_t index, int32_t source) {
    CRoom* from = Room_Data(source);
    if (!Room_Exists(index) || !from) return false;
    auto room = std::make_unique<CRoom>();
    // A definition holds no live instances: the assigned room makes them from the definitions it
    // shares with the source when it is entered.
    room->CopyFrom(from, false, false);
    KeepViewCameras(room.get());
    SetRoomName(room.get(), Table().names[static_cast<size_t>(index)]);
    Table().rooms[static_cast<size_t>(index)] = std::move(room);
    return true;
}

int32_t Room_Duplicate(int32_t index) {
    CRoom* from = Room_Data(index);
    if (!from) return -1;
    RoomTable& t = Table();
    const int32_t added = static_cast<int32_t>(t.rooms.size());
    auto room = std::make_unique<CRoom>();
    room->m_ownsDefinitions = true;
    room->CopyFrom(from, false, false);
    KeepViewCameras(room.get());
    t.names.push_back("__newroom" + std::to_string(added));
    SetRoomName(room.get(), t.names.back());
    t.rooms.push_back(std::move(room));
    return added;
}

CRoom* Room_RunningRoom(int32_t index) {
    const auto& running = Table().running;
    return index >= 0 && static_cast<size_t>(index) < running.size()
               ? running[static_cast<size_t>(index)].get()
               : nullptr;
}

void Room_SetRunningRoom(int32_t index, CRoom* room) {
    if (index < 0) return;
    auto& running = Table().running;
    if (static_cast<size_t>(index) >= running.size()) running.resize(static_cast<size_t>(index) + 1);
    if (running[static_cast<size_t>(index)].get() != room) running[static_cast<size_t>(index)].reset(room);
}

int32_t Room_RunningSlotCount() {
    return static_cast<int32_t>(Table().running.size());
}

void Room_SetRunningSlotCount(int32_t count) {
    Table().running.resize(count > 0 ? static_cast<size_t>(count) : 0);
}

CRoom* Room_TakeRunningRoom(int32_t index) {
    auto& running = Table().running;
    if (index < 0 || static_cast<size_t>(index) >= running.size()) return nullptr;
    return running[static_cast<size_t>(index)].release();
}

void Room_DeleteRunningRooms() {
    CurrentRoom = nullptr;
    Room_SetRunning(false);
    Table().running.clear();
}
