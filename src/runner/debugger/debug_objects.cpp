#include "runner/debugger/debug_objects.h"

#include "runtime/object_base.h"
#include "runtime/object_table.h"

void DebugLiveObjects::Build() {
    built_ = true;
    for (int32_t i = 0; i < g_ObjectSlotTable.capacity; ++i) {
        BRObjectBase* object = g_ObjectSlotTable.slots[i];
        if (!object) continue;
        objects_.insert(reinterpret_cast<uintptr_t>(object));
        if (object->m_objectKind == OBJECT_KIND_ARRAY) {
            RValueArray* array = static_cast<GCArrayThing*>(object)->Array();
            if (array) arrays_[reinterpret_cast<uintptr_t>(array)] = array;
        }
    }
}

BRObjectBase* DebugLiveObjects::Object(uint64_t address) {
    if (address == 0) return nullptr;
    if (!built_) Build();
    const auto key = static_cast<uintptr_t>(address);
    return objects_.count(key) ? reinterpret_cast<BRObjectBase*>(key) : nullptr;
}

RValueArray* DebugLiveObjects::Array(uint64_t address) {
    if (address == 0) return nullptr;
    if (!built_) Build();
    auto it = arrays_.find(static_cast<uintptr_t>(address));
    return it == arrays_.end() ? nullptr : it->second;
}

bool Debug_IsLiveObject(const void* object) {
    if (!object) return false;
    for (int32_t i = 0; i < g_ObjectSlotTable.capacity; ++i)
        if (g_ObjectSlotTable.slots[i] == object) return true;
    return false;
}
