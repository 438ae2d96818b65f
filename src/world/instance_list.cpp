#include "world/instance_list.h"

#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "world/instance.h"
#include "world/room.h"

namespace {

struct RuntimeInstances {
    CInstance* runtime[3] = {nullptr, nullptr, nullptr};
    bool running = false;
};

RuntimeInstances& Runtime() {
    static RuntimeInstances* state = new RuntimeInstances(); // lives for the process
    return *state;
}

} // namespace

void Room_AddInstance(CInstance* instance) {
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
    if (CurrentRoom) CurrentRoom->LinkActive(instance);
}

void Room_UnlinkInstance(CInstance* instance) {
    if (instance->m_pRoom) instance->m_pRoom->UnlinkFromList(instance);
    GlobalObjectContainer_Remove(instance);
    for (CInstance*& r : Runtime().runtime) {
        if (r == instance) r = nullptr;
    }
}

int32_t Room_InstanceCount() {
    return CurrentRoom ? CurrentRoom->m_active.count : 0;
}

CInstance* Room_InstanceAt(int32_t index) {
    // A walk by index in order costs one step per call: the last answer is kept while no room
    // list has changed.
    static const CRoom* room = nullptr;
    static uint64_t version = 0;
    static int32_t at = -1;
    static CInstance* found = nullptr;
    if (!CurrentRoom || index < 0) return nullptr;
    if (room != CurrentRoom || version != g_RoomListVersion || !found || index < at) {
        room = CurrentRoom;
        version = g_RoomListVersion;
        at = 0;
        found = CurrentRoom->m_active.first;
    }
    for (; found && at < index; ++at) found = found->m_pNext;
    return found;
}

void Room_SetRuntimeInstance(RuntimeInstanceRole role, CInstance* instance) {
    Runtime().runtime[role] = instance;
}
void Room_SetRunning(bool running) {
    Runtime().running = running;
}

int32_t World_CollectorRoots(BRObjectBase** out, int32_t capacity) {
    RuntimeInstances& state = Runtime();
    if (!state.running) return 0;
    int32_t n = 0;
    for (CInstance* instance : state.runtime) {
        if (instance && n < capacity) out[n++] = instance;
    }
    return n;
}

void World_ForgetCollectedRoots() {
    for (CInstance*& r : Runtime().runtime) r = nullptr;
    Instance_ForgetSharedPrototype();
}
