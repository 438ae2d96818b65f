// The collected wrapper of an array record: it owns the record and its element storage.
#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"

GCArrayThing::GCArrayThing(RValueArray* array) : BRObjectBase(0, VALUE_UNSET), m_array(array) {
    BRObjectBase_Register(this, OBJECT_KIND_ARRAY);
}

GCArrayThing::~GCArrayThing() {
    if (m_array) {
        ReleaseElements();
        MemMgr_Free(m_array->items);
        MemMgr_Free(m_array);
        m_array = nullptr;
    }
}

bool GCArrayThing::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (m_array && m_array->items && !(m_array->flags & ARRAY_FLAG_NOTHING_HELD)) {
        // The objects the elements hold lie apart: the one some elements on is fetched while this
        // one is looked at (a large array of structs costs a miss per element otherwise). The push
        // reads a struct's marking fields, which lie in the second line of its record. An element
        // costs little besides, so the distance is long.
        constexpr int32_t kAhead = 48;
        const RValue* items = m_array->items;
        const int32_t length = m_array->length;
        for (int32_t i = 0; i < length; ++i) {
            if (i + kAhead < length) {
                const RValue& ahead = items[i + kAhead];
                if ((ahead.kind & KIND_MASK) == VALUE_OBJECT && ahead.pObj)
                    __builtin_prefetch(&ahead.pObj->m_generation);
                else if (Kind_IsDropped(ahead.kind))
                    __builtin_prefetch(ahead.ptr);
            }
            GC_MarkValue(&items[i], this);
        }
    }
    return true;
}

void GCArrayThing::Free(bool reuse) {
    ReleaseVariables(reuse, nullptr);
    m_prototype = nullptr;
    delete this;
}

void GCArrayThing::ThreadFree(bool reuse, GCFreePool* pool) {
    ReleaseVariables(reuse, pool);
    m_prototype = nullptr;
    if (m_array && m_array->items) {
        // Only elements that hold a reference need work: the length becomes 0 below, so no one
        // reads the others again before the storage is freed. An array that holds nothing is not
        // read at all: its lines stay with the core that wrote them, which may take the storage
        // again for its next array.
        bool queued = false;
        const int32_t scanned = (m_array->flags & ARRAY_FLAG_NOTHING_HELD) ? 0 : m_array->length;
        for (int32_t i = 0; i < scanned; ++i) {
            RValue* element = &m_array->items[i];
            const uint32_t kind = element->kind & KIND_MASK;
            if (!Kind_IsReference(kind)) continue;
            if (pool && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
                GCFreePool_PushValue(pool, element, false);
                queued = true;
            } else {
                RValue_Release(element);
                element->v64 = 0;
                element->kind = VALUE_UNDEFINED;
            }
        }
        // With no element on the decref list nothing reads the storage again: it goes back now, in
        // this pass, so the next large array can take its memory while it is still mapped and warm.
        if (!queued) {
            MemMgr_Free(m_array->items);
            m_array->items = nullptr;
            m_array->reserved = 0;
            m_array->capacity = 0;
        }
    }
    if (m_array) m_array->length = 0;
    if (!pool) {
        delete this;
        return;
    }
    if (pool->arrayCount == pool->arrayCapacity) {
        pool->arrayCapacity = pool->arrayCapacity ? pool->arrayCapacity * 2 : 1;
        pool->arrays = static_cast<GCArrayThing**>(
            MemMgr_Realloc(pool->arrays, sizeof(GCArrayThing*) * static_cast<uint64_t>(pool->arrayCapacity)));
    }
    pool->arrays[pool->arrayCount++] = this;
}

void GCArrayThing::ReleaseElements() {
    if (!m_array) return;
    for (int32_t i = 0; i < m_array->length; ++i) {
        RValue_Release(&m_array->items[i]);
        RValue_InitUndefined(&m_array->items[i]);
    }
    m_array->length = 0;
}
