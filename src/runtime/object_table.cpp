#include "runtime/object_table.h"

#include <vector>

namespace {
struct SlotTable {
    std::vector<BRObjectBase*> slots;
    std::vector<int32_t> freeSlots;
};
SlotTable& Table() {
    static SlotTable table;
    return table;
}
}  // namespace

int32_t ObjectSlotTable_Add(BRObjectBase* object) {
    SlotTable& t = Table();
    if (!t.freeSlots.empty()) {
        int32_t slot = t.freeSlots.back();
        t.freeSlots.pop_back();
        t.slots[slot] = object;
        return slot;
    }
    t.slots.push_back(object);
    return static_cast<int32_t>(t.slots.size() - 1);
}

void ObjectSlotTable_Release(int32_t slot) {
    SlotTable& t = Table();
    if (slot < 0 || slot >= static_cast<int32_t>(t.slots.size()) || !t.slots[slot]) return;
    t.slots[slot] = nullptr;
    t.freeSlots.push_back(slot);
}

BRObjectBase* ObjectSlotTable_Get(int32_t slot) {
    SlotTable& t = Table();
    if (slot < 0 || slot >= static_cast<int32_t>(t.slots.size())) return nullptr;
    return t.slots[slot];
}

void BRObjectBase_Register(BRObjectBase* object, int32_t kind) {
    object->m_objectKind = kind;
    object->m_slot = ObjectSlotTable_Add(object);
}
