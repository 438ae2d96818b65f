#include "runtime/variable_layout.h"

#include <cstring>

#include "base/memory_manager.h"
#include "runtime/collector_internal.h"
#include "runtime/instance_hooks.h"
#include "runtime/variable_map.h"

namespace {

enum LayoutState : uint32_t { kNotAsked = 0, kRecording = 1, kSettled = 2 };

// Every layout made so far, at its key minus one. Entries are written once, before any object
// carries their key, and never move, so whoever reads an object's key may read its entry.
const VariableLayout* g_Layouts[VARIABLE_LAYOUT_KEYS];
uint32_t g_LayoutCount = 0;

// Gives the object a block of the layout's cells, each holding no real until a variable takes it.
void Attach(BRLayoutObject* object, const VariableLayout* layout) {
    auto* cells = static_cast<RValue*>(MemMgr_Alloc(sizeof(RValue) * static_cast<uint64_t>(layout->count)));
    if (!cells) return;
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
        if (!record->recorder) {
            record->recorder = object;
            record->count = 0;
            record->ids[record->count++] = id;
            object->m_layoutState = kRecording;
            return;
        }
        record->layout = VariableLayout_Intern(record->ids, record->count);
        if (!record->layout) return;
    }
    Attach(object, record->layout);
}

} // namespace

const VariableLayout* VariableLayout_Intern(const int32_t* ids, int32_t count) {
    for (uint32_t i = 0; i < g_LayoutCount; ++i) {
        const VariableLayout* layout = g_Layouts[i];
        if (layout->count == count &&
            memcmp(layout->ids, ids, sizeof(int32_t) * static_cast<size_t>(count)) == 0)
            return layout;
    }
    if (g_LayoutCount == VARIABLE_LAYOUT_KEYS) return nullptr;
    auto* layout = new VariableLayout{};
    layout->key = g_LayoutCount + 1;
    layout->count = count;
    memcpy(layout->ids, ids, sizeof(int32_t) * static_cast<size_t>(count));
    g_Layouts[g_LayoutCount++] = layout;
    return layout;
}

const VariableLayout* VariableLayout_OfKey(uint32_t key) {
    return g_Layouts[key - 1];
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
    const int32_t position = VariableLayout_Position(VariableLayout_OfKey(laidOut->m_layoutKey), id);
    return position < 0 ? nullptr : laidOut->m_fixedCells + position;
}

void VariableLayout_ReleaseCells(BRLayoutObject* object, GCFreePool* pool) {
    RValue* cells = object->m_fixedCells;
    if (!cells) return;
    const VariableLayout* layout = VariableLayout_OfKey(object->m_layoutKey);
    VariableMap* map = object->m_variables;
    object->m_layoutKey = 0;
    object->m_fixedCells = nullptr;
    object->m_layoutState = kSettled;
    // The cells in use, as the map says; a text or an array among them is released on the main
    // thread later (the pool's decref list), which reads its cell then.
    bool used[VARIABLE_LAYOUT_MAX] = {};
    bool readLater = false;
    for (int32_t i = 0; i < layout->count; ++i) {
        used[i] = map && VariableMap_Find(map, layout->ids[i]) == cells + i;
        const uint32_t kind = cells[i].kind & KIND_MASK;
        readLater |= used[i] && pool && (kind == VALUE_STRING || kind == VALUE_ARRAY);
    }
    for (int32_t i = 0; i < layout->count; ++i) {
        if (!used[i]) {
            if (readLater) ValueCell_Free(cells + i, pool);
            continue;
        }
        VariableMap_Remove(map, layout->ids[i]);
        if (pool)
            GCFreePool_ReleaseValue(pool, cells + i, readLater);
        else
            RValue_Release(cells + i);
    }
    // A cell read later stays where it is: the block's cells then become free cells, each one
    // once its payload is released.
    if (!readLater) MemMgr_Free(cells);
}

void VariableLayout_LearnSlot(const BRObjectBase* object, const NameSlot& slot) {
    const uint32_t key = object->m_layoutKey;
    // Only a variable read and written in place by its own-entry hash has a place to be learned.
    const int32_t position = slot.ownHash == static_cast<uint32_t>(VariableMap_Hash(slot.id))
                                 ? VariableLayout_Position(VariableLayout_OfKey(key), slot.id)
                                 : -1;
    if (position < 0) {
        slot.layoutMiss = key;
        return;
    }
    slot.layoutKey = key;
    slot.layoutOffset = static_cast<int64_t>(position) * static_cast<int64_t>(sizeof(RValue));
}

BRLayoutObject::~BRLayoutObject() {
    VariableLayout_ReleaseCells(this, nullptr);
}
