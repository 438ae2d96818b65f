// The end of a cycle: candidates, dispose methods, sweep, the hand-over to the collector thread,
// the move of the remembered sets, compaction and promotion, and the statistics.
#include <algorithm>
#include <climits>
#include <exception>

#include "base/runner_state.h"
#include "runtime/array.h"
#include "runtime/calls.h"
#include "runtime/collector_internal.h"
#include "runtime/object_table.h"
#include "runtime/script_ref.h"
#include "runtime/variable_names.h"

namespace {

inline bool MarkBit(int32_t slot) {
    const int32_t word = slot >> 5;
    return word < g_GC.markBitmapWords && (g_GC.markBitmap[word] >> (slot & 31) & 1u);
}

// Every occupied, unmarked slot of the range in ascending order; returns the marked slots met.
int32_t GatherCandidates(int32_t* firstCandidateSlot) {
    GCObjectList_Clear(&g_GC.candidates);
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const int32_t high = std::min(g_GC.rangeHigh, t.capacity);
    int32_t marked = 0;
    *firstCandidateSlot = INT32_MAX;
    for (int32_t s = std::max(g_GC.rangeLow, 0); s < high; ++s) {
        const int32_t word = s >> 5;
        if ((s & 31) == 0 && s + 32 <= high) {
            const uint32_t occupied = t.bitmap[word];
            const uint32_t markedBits = word < g_GC.markBitmapWords ? g_GC.markBitmap[word] : 0u;
            if ((occupied & ~markedBits) == 0) { // nothing unmarked in these 32 slots
                marked += __builtin_popcount(occupied & markedBits);
                s += 31;
                continue;
            }
        }
        BRObjectBase* object = t.slots[s];
        if (!object) continue;
        if (MarkBit(s)) {
            ++marked;
            continue;
        }
        if (*firstCandidateSlot == INT32_MAX) *firstCandidateSlot = s;
        GCObjectList_Push(&g_GC.candidates, object, true);
    }
    return marked;
}

inline bool Sweepable(const BRObjectBase* object, int32_t g) {
    return object->m_creationCycle != g_GC.cycle && object->m_generation <= g;
}

// Dispose methods of unreachable objects. The objects they ran on survive this cycle with
// everything they reach, and stores the methods make go through the barrier as during marking;
// the candidates are gathered again afterwards. Returns whether any ran; the first script error a
// method raised is kept in *error.
bool RunDisposeMethods(int32_t g, std::exception_ptr* error) {
    if (!Runner_IsRunning() || Variable_FindId("@@Dispose@@") < 0) return false;
    GCObjectList disposed{nullptr, 0, 0, -1};
    for (int32_t i = 0; i < g_GC.candidates.count; ++i) {
        BRObjectBase* object = g_GC.candidates.items[i];
        if (!Sweepable(object, g) || (object->m_flags & OBJFLAG_DISPOSED)) continue;
        BRObjectBase* method = object->GetDisposeMethod();
        if (!method || method->m_objectKind != OBJECT_KIND_SCRIPTREF) continue;
        object->m_flags |= OBJFLAG_DISPOSED;
        GCObjectList_Push(&disposed, object, true);
    }
    if (disposed.count == 0) {
        MemMgr_Free(disposed.items);
        return false;
    }
    g_GC.markGeneration = g;
    for (int32_t i = 0; i < disposed.count; ++i) {
        BRObjectBase* object = disposed.items[i];
        BRObjectBase* method = object->GetDisposeMethod();
        if (!method) continue; // an earlier dispose method removed it
        RValue methodValue;
        RValue_InitObject(&methodValue, method);
        methodValue.flags = 0;
        ScopedRValue result;
        try {
            Method_Invoke(object, &result, &methodValue, 0, nullptr);
        } catch (...) {
            if (!*error) *error = std::current_exception();
        }
    }
    for (int32_t i = 0; i < disposed.count; ++i) GC_PushToMarkStack(disposed.items[i], true);
    int64_t processed = 0;
    GC_DrainMarkStack(true, INT64_MAX, &processed);
    // Marking cleared the flag: these objects are disposed, and are freed by a later cycle unless
    // a marking in between finds them reachable again.
    for (int32_t i = 0; i < disposed.count; ++i) disposed.items[i]->m_flags |= OBJFLAG_DISPOSED;
    g_GC.markGeneration = GC_NO_GENERATION;
    MemMgr_Free(disposed.items);
    return true;
}

// Frees the candidates. Objects release their variables before any array wrapper is deleted, and
// every dead array gives up its elements before the first wrapper goes: releasing an array value
// touches the array's record, so a record must outlive every dead value that holds it.
int32_t Sweep(int32_t g, bool forced) {
    const bool handOver = GC_ThreadActive() && !forced;
    GCObjectList arrays{nullptr, 0, 0, -1};
    int32_t freed = 0;
    for (int32_t i = g_GC.candidates.count - 1; i >= 0; --i) {
        BRObjectBase* object = g_GC.candidates.items[i];
        if (!Sweepable(object, g)) continue;
        GC_RemoveFromRememberedSets(object);
        ++freed;
        if (handOver && object->m_objectKind != OBJECT_KIND_INSTANCE) {
            object->DetachWeakRefs();
            ObjectSlotTable_Release(object->m_slot);
            object->m_slot = -1;
            GCObjectList_Push(&g_GC.handed, object, true);
        } else if (object->m_objectKind == OBJECT_KIND_ARRAY) {
            GCObjectList_Push(&arrays, object, true);
        } else {
            BRObjectBase_Release(object, true);
        }
    }
    for (int32_t i = 0; i < arrays.count; ++i) static_cast<GCArrayThing*>(arrays.items[i])->ReleaseElements();
    for (int32_t i = 0; i < arrays.count; ++i) BRObjectBase_Release(arrays.items[i], true);
    MemMgr_Free(arrays.items);
    return freed;
}

// After a collection of g >= 2 the sets follow the promotion: g - 2's entries join g - 1's set,
// the sets of 0 .. g - 3 move up one generation and generation 0 gets the emptied old set of g - 2.
void MoveRememberedSets(int32_t g) {
    GCGeneration* gens = g_GC.generations;
    GCRememberedSet* old = gens[g - 2].rememberedSet;
    GCRememberedSet* target = gens[g - 1].rememberedSet;
    old->ForEach([target](BRObjectBase* object, BRObjectBase*) { target->Insert(object, object); });
    for (int32_t k = g - 3; k >= 0; --k) gens[k + 1].rememberedSet = gens[k].rememberedSet;
    old->Destroy();
    gens[0].rememberedSet = old;
}

void CompactAndPromote(int32_t g, int32_t markedMet, int32_t firstCandidateSlot) {
    const bool fragmented = markedMet > 0 && (g_GC.rangeHigh - g_GC.rangeLow) > 2 * markedMet;
    if (g < 2 && !fragmented) return;
    const int32_t top = g >= 2 ? g - 2 : g;
    int32_t low = INT32_MAX;
    int32_t high = -1;
    for (int32_t i = 0; i <= top; ++i) {
        low = std::min(low, g_GC.generations[i].lowestSlot);
        high = std::max(high, g_GC.generations[i].highestSlot);
        GCGeneration_ResetRange(&g_GC.generations[i]);
    }
    low = std::min(low, firstCandidateSlot);
    ObjectSlotTable& t = g_ObjectSlotTable;
    high = std::min(high, t.capacity - 1);
    if (low > high) return;
    int32_t write = low;
    for (int32_t s = low; s <= high; ++s) {
        if ((s & 31) == 0 && s + 31 <= high && t.bitmap[s >> 5] == 0) {
            s += 31;
            continue;
        }
        BRObjectBase* object = t.slots[s];
        if (!object) continue;
        if (object->m_generation < g - 1) ++object->m_generation;
        while (write < s && t.slots[write]) ++write;
        int32_t slot = s;
        if (write < s) {
            t.slots[write] = object;
            t.slots[s] = nullptr;
            t.bitmap[write >> 5] |= 1u << (write & 31);
            t.bitmap[s >> 5] &= ~(1u << (s & 31));
            object->m_slot = write;
            slot = write;
        }
        GCGeneration_NoteSlot(&g_GC.generations[object->m_generation], slot);
        write = slot + 1;
    }
    ObjectSlotTable_ResetRuns(write);
}

void RecordStatistics(int32_t g, int32_t freed, int64_t stepStart) {
    GCGeneration* gens = g_GC.generations;
    GCGeneration& G = gens[g];
    const int32_t marked = g_GC.touched;
    if (G.lastCollected < 0) {
        G.baselineFreed = freed;
        G.baselineMarked = marked;
        G.referenceGeneration = g;
    } else if (G.lastCollected != g_GC.gcFrame - 1) {
        G.referenceGeneration = g;
        for (int32_t older = g + 1; older < GC_GENERATION_COUNT; ++older) {
            const GCGeneration& O = gens[older];
            if (O.lastCollected <= G.lastCollected) continue;
            G.baselineMarked = O.marked;
            G.freeRate = O.marked > 0 ? static_cast<float>(O.freed) / static_cast<float>(O.marked) : 4096.0f;
            G.previousMaxAge = O.maxAge;
            G.referenceGeneration = older;
        }
    }
    G.maxAge = g_GC.rememberedMaxAge;
    G.lastCollected = g_GC.gcFrame;
    G.marked = marked;
    G.freed = freed;
    g_GC.state = GC_STATE_IDLE;
    G.traversalTime += GC_Now() - stepStart;
    g_GC.statsValid = true;
    g_GC.rangeLow = g_GC.rangeHigh = 0;
}

} // namespace

void GC_FinishCycle(int32_t g, bool forced, int64_t stepStart) {
    int32_t firstCandidateSlot;
    int32_t markedMet = GatherCandidates(&firstCandidateSlot);
    if (RunDisposeMethods(g, &g_GCDisposeError)) markedMet = GatherCandidates(&firstCandidateSlot);

    const int32_t freed = Sweep(g, forced);
    if (GC_ThreadActive() && !forced) {
        if (g_GC.handed.count == 0 && g_GC.pool.arrayCount == 0)
            g_GC.threadWorkTime.store(0, std::memory_order_relaxed);
        else
            GC_RequestThreadWork();
    }
    GCObjectList_Clear(&g_GC.candidates);
    if (g >= 2) MoveRememberedSets(g);
    CompactAndPromote(g, markedMet, firstCandidateSlot);
    RecordStatistics(g, freed, stepStart);
}
