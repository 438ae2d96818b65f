#include "world/instance_list.h"

#include <algorithm>
#include <vector>

#include "runtime/collector.h"
#include "world/instance.h"

namespace {

struct RoomInstances {
    std::vector<CInstance*> active;  // creation order
    CInstance* runtime[3] = {nullptr, nullptr, nullptr};
    bool running = false;
};

RoomInstances& Room() {
    static RoomInstances* room = new RoomInstances();  // lives for the process
    return *room;
}

}  // namespace

void Room_AddInstance(CInstance* instance) {
    Room().active.push_back(instance);
    if (GC_IsEnabled()) GlobalObjectContainer_Add(instance);
}

void Room_UnlinkInstance(CInstance* instance) {
    RoomInstances& room = Room();
    auto it = std::find(room.active.begin(), room.active.end(), instance);
    if (it != room.active.end()) {
        room.active.erase(it);
        GlobalObjectContainer_Remove(instance);
    }
    for (CInstance*& r : room.runtime) {
        if (r == instance) r = nullptr;
    }
}

int32_t Room_InstanceCount() { return static_cast<int32_t>(Room().active.size()); }
CInstance* Room_InstanceAt(int32_t index) { return Room().active[static_cast<size_t>(index)]; }

void Room_SetRuntimeInstance(RuntimeInstanceRole role, CInstance* instance) { Room().runtime[role] = instance; }
void Room_SetRunning(bool running) { Room().running = running; }

int32_t World_CollectorRoots(BRObjectBase** out, int32_t capacity) {
    RoomInstances& room = Room();
    if (!room.running) return 0;
    int32_t n = 0;
    for (CInstance* instance : room.runtime) {
        if (instance && n < capacity) out[n++] = instance;
    }
    return n;
}

void World_ForgetCollectedRoots() {
    for (CInstance*& r : Room().runtime) r = nullptr;
    Instance_ForgetSharedPrototype();
}
