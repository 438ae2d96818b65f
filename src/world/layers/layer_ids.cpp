#include "world/layers/layer_ids.h"

#include <algorithm>

#include "world/room.h"
#include "world/room_table.h"

int32_t Layer_TargetRoom = -1;

namespace {
int32_t g_NextElementId = 0;
int32_t g_LastLayerId = 0;
int32_t g_RoomMaxLayerId = 0;
} // namespace

int32_t Layer_TakeElementId() {
    return g_NextElementId++;
}
int32_t Layer_NextElementId() {
    return g_NextElementId;
}

int32_t Layer_TakeLayerId() {
    g_LastLayerId = std::max(g_LastLayerId, g_RoomMaxLayerId) + 1;
    return g_LastLayerId;
}
int32_t Layer_LastLayerId() {
    return g_LastLayerId;
}
int32_t Layer_RoomMaxLayerId() {
    return g_RoomMaxLayerId;
}
void Layer_SetRoomMaxLayerId(int32_t id) {
    g_RoomMaxLayerId = id;
}
void Layer_RaiseRoomMaxLayerId(int32_t id) {
    g_RoomMaxLayerId = std::max(g_RoomMaxLayerId, id);
}

void Layer_ResetIds() {
    g_NextElementId = 0;
    g_LastLayerId = 0;
    g_RoomMaxLayerId = 0;
    Layer_TargetRoom = -1;
}

CRoom* Layer_GetTargetRoom() {
    if (Layer_TargetRoom == -1) return CurrentRoom;
    CRoom* running = Room_RunningRoom(Layer_TargetRoom);
    if (running && running->m_persistent) return running;
    CRoom* definition = Room_Data(Layer_TargetRoom);
    return definition ? definition : CurrentRoom;
}
