#include "runtime/variable_layout.h"

#include <cstring>
#include <vector>

#include "base/memory_manager.h"
#include "runtime/instance_hooks.h"
#include "runtime/variable_map.h"

namespace {

enum FixedState : int32_t { kNotAsked = 0, kRecording = 1, kSettled = 2 };

// Every layout made so far; a layout's key is its place here plus one.
std::vector<VariableLayout*>& Layouts() {
    static std::vector<VariableLayout*> layouts;
    return layouts;
}

// Gives the object a block of the layout's cells, each holding no real until a variable takes it,
// behind the cell that holds the layout.
void Attach(BRLayoutObject* object, const VariableLayout* layout) {
    auto* block =
        static_cast<RValue*>(MemMgr_Alloc(sizeof(RValue) * (static_cast<uint64_t>(layout->count) + 1)));
    memcpy(block, &layout, sizeof layout);
    RValue* cells = block + 1;
    for (int32_t i = 0; i < layout->count; ++i) {
        cells[i].v64 = 0;
        cells[i].flags = 0;
        cells[i].kind = VALUE_UNSET;
    }
    object->m_fixedCells = cells;
    object->m_layoutKey = layout->key;
}

// The instance's first variable: it records its type's layout, or gets its block, or neither.
void Settle(BRLayoutObject* object, int32_t id) {
    VariableLayoutRecord* record =
        g_InstanceHooks.layoutRecord ? g_InstanceHooks.layoutRecord(object) : nullptr;
    object->m_layoutState = kSettled;
    if (!record) return;
    if (!record->layout) {
        if (!record->recorder || record->count == 0) {
            record->recorder = object;
            record->count = 0;
            record->ids[record->count++] = id;
            object->m_layoutState = kRecording;
            return;
        }
        record->layout = VariableLayout_Intern(record->ids, record->count);
    }
    Attach(object, record->layout);
}

} // namespace

const VariableLayout* VariableLayout_Intern(const int32_t* ids, int32_t count) {
    std::vector<VariableLayout*>& layouts = Layouts();
    for (const VariableLayout* layout : layouts) {
        if (layout->count == count &&
            memcmp(layout->ids, ids, sizeof(int32_t) * static_cast<size_t>(count)) == 0)
            return layout;
    }
    auto* layout = new VariableLayout{};
    layout->key = static_cast<uint32_t>(layouts.size()) + 1;
    layout->count = count;
    memcpy(layout->ids, ids, sizeof(int32_t) * static_cast<size_t>(count));
    layouts.push_back(layout);
    return layout;
}

int32_t VariableLayout_Position(const VariableLayout* layout, int32_t id) {
    for (int32_t i = 0; i < layout->count; ++i) {
        if (layout->ids[i] == id) return i;
    }
    return -1;
}

RValue* VariableLayout_CellFor(BRObjectBase* object, int32_t id) {
    if (object->m_objectKind != OBJECT_KIND_INSTANCE) return nullptr;
    auto* laidOut = static_cast<BRLayoutObject*>(object);
    switch (laidOut->m_layoutState) {
    case kNotAsked:
        Settle(laidOut, id);
        break;
    case kRecording: {
        VariableLayoutRecord* record =
            g_InstanceHooks.layoutRecord ? g_InstanceHooks.layoutRecord(object) : nullptr;
        if (record && !record->layout && record->recorder == object) {
            if (record->count < VARIABLE_LAYOUT_MAX) record->ids[record->count++] = id;
        } else {
            laidOut->m_layoutState = kSettled; // the record was taken, or the object changed type
        }
        break;
    }
    default:
        break;
    }
    if (!laidOut->m_fixedCells) return nullptr;
    const int32_t position = VariableLayout_Position(VariableLayout_OfBlock(laidOut->m_fixedCells), id);
    return position < 0 ? nullptr : laidOut->m_fixedCells + position;
}

void VariableLayout_ReleaseCells(BRLayoutObject* object, GCFreePool* pool) {
    RValue* cells = object->m_fixedCells;
    if (!cells) return;
    const VariableLayout* layout = VariableLayout_OfBlock(cells);
    const VariableMap* map = object->m_variables;
    object->m_layoutKey = 0;
    object->m_fixedCells = nullptr;
    object->m_layoutState = kSettled;
    ValueCell_Free(cells - 1, pool);
    for (int32_t i = 0; i < layout->count; ++i) {
        // A cell the map uses goes with its variable.
        if (map && VariableMap_Find(map, layout->ids[i]) == cells + i) continue;
        ValueCell_Free(cells + i, pool);
    }
}

void VariableLayout_LearnSlot(const BRObjectBase* object, const NameSlot& slot) {
    const uint32_t key = object->m_layoutKey;
    const VariableLayout* layout =
        VariableLayout_OfBlock(static_cast<const BRLayoutObject*>(object)->m_fixedCells);
    // Only a variable read and written in place by its own-entry hash has a place to be learned.
    const int32_t position = slot.ownHash == static_cast<uint32_t>(VariableMap_Hash(slot.id))
                                 ? VariableLayout_Position(layout, slot.id)
                                 : -1;
    if (position < 0) {
        slot.layoutMiss = key;
        return;
    }
    slot.layoutKey = key;
    slot.layoutPos = position;
}

BRLayoutObject::~BRLayoutObject() {
    VariableLayout_ReleaseCells(this, nullptr);
}
