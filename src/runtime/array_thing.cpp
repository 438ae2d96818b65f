// The collected wrapper of an array record: it owns the record and its element storage.
#include <algorithm>
#include <cstdint>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"

GCArrayThing::GCArrayThing(RValueArray* array) : BRObjectBase(0, VALUE_UNSET), m_array(array) {
    BRObjectBase_Register(this, OBJECT_KIND_ARRAY);
}

// The cards of a long array scanned as a root of a younger collection: per run of kCardSize
// elements, the youngest generation its objects had when it was last scanned (kUnscanned before)
// with the count of completed cycles of that generation then, and per element what it held then
// (the payload of a value holding a collected object, else 0). A card whose elements hold the same
// as then, none of whose objects can have been freed since (the count is unchanged) and whose
// youngest generation is above the generations being marked holds nothing the marking takes: it is
// not read further, so a remembered array costs a read of its elements rather than a miss per
// element. Generations only grow, so the recorded one stays a lower bound. The elements are
// compared rather than their writes recorded: every way an element changes is seen.
struct GCArrayCards {
    int32_t count; // cards
    uintptr_t* keys;
    uint32_t* cycles;
    uint8_t* youngest;
};

namespace {

constexpr int32_t kCardSize = 32;
constexpr int32_t kCardedLength = 1024; // shorter arrays are read whole
constexpr uint8_t kUnscanned = 0xFF;

inline uintptr_t CardKey(const RValue& value) {
    return Kind_IsDropped(value.kind) ? reinterpret_cast<uintptr_t>(value.ptr) : 0;
}

void FreeCards(GCArrayCards* cards) {
    if (!cards) return;
    MemMgr_Free(cards->keys);
    MemMgr_Free(cards->cycles);
    MemMgr_Free(cards->youngest);
    MemMgr_Free(cards);
}

// Cards for `length` elements; the new ones unscanned.
GCArrayCards* SizeCards(GCArrayCards* cards, int32_t length) {
    const int32_t count = (length + kCardSize - 1) / kCardSize;
    if (!cards) {
        cards = static_cast<GCArrayCards*>(MemMgr_Alloc(sizeof(GCArrayCards)));
        *cards = GCArrayCards{0, nullptr, nullptr, nullptr};
    }
    if (count <= cards->count) return cards;
    const auto n = static_cast<uint64_t>(count);
    cards->keys = static_cast<uintptr_t*>(
        MemMgr_Realloc(cards->keys, sizeof(uintptr_t) * n * static_cast<uint64_t>(kCardSize)));
    cards->cycles = static_cast<uint32_t*>(MemMgr_Realloc(cards->cycles, sizeof(uint32_t) * n));
    cards->youngest = static_cast<uint8_t*>(MemMgr_Realloc(cards->youngest, n));
    for (int32_t c = cards->count; c < count; ++c) cards->youngest[c] = kUnscanned;
    cards->count = count;
    return cards;
}

// The objects the elements hold lie apart: the one some elements on is fetched while this one is
// looked at (a large array of structs costs a miss per element otherwise). The push reads a
// struct's marking fields, which lie in the second line of its record. An element costs little
// besides, so the distance is long.
constexpr int32_t kAhead = 48;

inline void MarkElement(const RValue* items, int32_t i, int32_t length, BRObjectBase* holder) {
    if (i + kAhead < length) {
        const RValue& ahead = items[i + kAhead];
        if ((ahead.kind & KIND_MASK) == VALUE_OBJECT && ahead.pObj)
            __builtin_prefetch(&ahead.pObj->m_generation);
        else if (Kind_IsDropped(ahead.kind))
            __builtin_prefetch(ahead.ptr);
    }
    GC_MarkValue(&items[i], holder);
}

bool CardUnchanged(const GCArrayCards* cards, int32_t card, const RValue* items) {
    const uintptr_t* keys = cards->keys + static_cast<int64_t>(card) * kCardSize;
    const RValue* values = items + static_cast<int64_t>(card) * kCardSize;
    uintptr_t differ = 0;
    for (int32_t i = 0; i < kCardSize; ++i) differ |= keys[i] ^ CardKey(values[i]);
    return differ == 0;
}

} // namespace

GCArrayThing::~GCArrayThing() {
    if (m_array) {
        ReleaseElements();
        MemMgr_Free(m_array->items);
        MemMgr_Free(m_array);
        m_array = nullptr;
    }
    FreeCards(m_cards);
    m_cards = nullptr;
}

bool GCArrayThing::Mark(uint32_t* markBitmap, uint32_t bitmapBits) {
    if (!BRObjectBase::Mark(markBitmap, bitmapBits)) return false;
    if (!m_array || !m_array->items || (m_array->flags & ARRAY_FLAG_NOTHING_HELD)) return true;
    const RValue* items = m_array->items;
    const int32_t length = m_array->length;
    if (!m_cards && (length < kCardedLength || m_generation <= g_GC.markGeneration)) {
        for (int32_t i = 0; i < length; ++i) MarkElement(items, i, length, this);
        return true;
    }
    m_cards = SizeCards(m_cards, length);
    GCArrayCards* cards = m_cards;
    const int32_t marked = g_GC.markGeneration;
    const int32_t whole = length / kCardSize; // a last, partial card is always read
    for (int32_t c = 0; c * kCardSize < length; ++c) {
        const int32_t youngest = cards->youngest[c];
        if (c < whole && youngest != kUnscanned && youngest > marked &&
            (youngest >= GC_GENERATION_COUNT || cards->cycles[c] == g_GC.sweptCycles[youngest]) &&
            CardUnchanged(cards, c, items)) {
            // Its objects still count for the container's youngest held generation.
            if (youngest < g_GC.youngestHeld) g_GC.youngestHeld = youngest;
            continue;
        }
        const int32_t outer = g_GC.youngestHeld;
        g_GC.youngestHeld = GC_GENERATION_COUNT;
        const int32_t end = std::min(length, (c + 1) * kCardSize);
        for (int32_t i = c * kCardSize; i < end; ++i) {
            cards->keys[i] = CardKey(items[i]);
            MarkElement(items, i, length, this);
        }
        const int32_t found = g_GC.youngestHeld;
        cards->youngest[c] = static_cast<uint8_t>(found);
        cards->cycles[c] = found < GC_GENERATION_COUNT ? g_GC.sweptCycles[found] : 0;
        g_GC.youngestHeld = std::min(outer, found);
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
