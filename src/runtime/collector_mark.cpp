// Marking: the mark stack, the mark bitmap, the beginning of a cycle and the budgeted step.
#include <algorithm>
#include <climits>

#include "base/memory_manager.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/instance_hooks.h"
#include "runtime/object_table.h"

namespace {

// How far ahead the drain fetches an entry's object; its map, the map's entries and their cells
// follow at three quarters, half and a quarter of it. Each stage is a miss that waits for the one
// before it, so a stage needs several entries' time: a shorter distance leaves the marking waiting
// on memory at every stage once the objects no longer sit in the cache.
constexpr int32_t kMarkAhead = 32;

// The variable map of a queued object that marking will scan, else null (a value entry, or an
// object whose variables hold nothing marking follows).
inline const VariableMap* ScannedMap(const GCMarkEntry& entry) {
    if (entry.isValue || !entry.pointer) return nullptr;
    const auto* object = static_cast<const BRObjectBase*>(entry.pointer);
    return (object->m_flags & OBJFLAG_NO_HELD_REFS) ? nullptr : object->m_variables;
}

void AppendEntry(void* pointer, bool isValue, bool force) {
    GCMarkStack& s = g_GC.markStack;
    if (s.count == s.capacity) {
        // Only the entries below the count are read: the growth is not cleared. An older marking
        // pushes a large array's elements at once, so the stack starts at a useful size.
        s.capacity = s.capacity ? s.capacity * 2 : 256;
        s.entries = static_cast<GCMarkEntry*>(MemoryManager_Realloc(
            s.entries, sizeof(GCMarkEntry) * static_cast<uint64_t>(s.capacity), __FILE__, __LINE__, false));
    }
    s.entries[s.count++] = GCMarkEntry{pointer, static_cast<uint8_t>(isValue), static_cast<uint8_t>(force)};
}

// The collected object a value holds: an array's wrapper, a struct, method or accessor object.
inline BRObjectBase* ObjectOfValue(const RValue* value) {
    switch (value->kind & KIND_MASK) {
    case VALUE_ARRAY:
        return value->pArray ? static_cast<BRObjectBase*>(value->pArray->wrapper) : nullptr;
    case VALUE_OBJECT:
    case VALUE_ACCESSOR:
        return value->pObj;
    default:
        return nullptr;
    }
}

inline void RunMark(BRObjectBase* object, bool force) {
    g_GC.forceMark = force;
    // A remembered container above the generation being marked is scanned for what it holds in
    // the generations being collected; holding nothing there any more, it leaves their sets (a
    // later store of a younger object puts it back through the write barrier).
    const bool container =
        force && object->m_generation > g_GC.markGeneration && (object->m_flags & OBJFLAG_REMEMBERED_MID);
    g_GC.youngestHeld = GC_GENERATION_COUNT;
    const bool scanned = object->Mark(g_GC.markBitmap, static_cast<uint32_t>(g_GC.markBitmapWords) * 32u);
    g_GC.forceMark = false;
    object->m_flags &= ~OBJFLAG_ON_MARK_STACK;
    if (container && scanned && g_GC.youngestHeld > g_GC.markGeneration) {
        for (int32_t g = 0; g <= g_GC.markGeneration; ++g)
            GCGeneration_ForgetObject(&g_GC.generations[g], object);
    }
}

} // namespace

void GC_PushToMarkStack(BRObjectBase* object, bool force) {
    if (!object) return;
    ++g_GC.markPushes;
    if (object->m_generation < g_GC.youngestHeld) g_GC.youngestHeld = object->m_generation;
    if ((object->m_flags & OBJFLAG_ON_MARK_STACK) || object->m_markStamp == g_GC.cycle) return;
    if (!force && object->m_generation > g_GC.markGeneration) return;
    object->m_flags |= OBJFLAG_ON_MARK_STACK;
    AppendEntry(object, false, force);
}

void GC_MarkValueHeld(const RValue* value) {
    GC_PushToMarkStack(ObjectOfValue(value), false);
}

void GC_MarkValueRoot(const RValue* value) {
    GC_PushToMarkStack(ObjectOfValue(value), false);
}

void GC_ForgetQueued(BRObjectBase* object) {
    GCMarkStack& s = g_GC.markStack;
    for (int32_t i = s.position; i < s.count; ++i) {
        if (!s.entries[i].isValue && s.entries[i].pointer == object) s.entries[i].pointer = nullptr;
    }
    object->m_flags &= ~OBJFLAG_ON_MARK_STACK;
}

void GC_SizeMarkBitmap(bool clearAll) {
    const int32_t words = g_ObjectSlotTable.bitmapWords;
    if (words > g_GC.markBitmapWords) {
        g_GC.markBitmap = static_cast<uint32_t*>(
            MemMgr_Realloc(g_GC.markBitmap, sizeof(uint32_t) * static_cast<uint64_t>(words)));
        std::fill(g_GC.markBitmap + g_GC.markBitmapWords, g_GC.markBitmap + words, 0u);
        g_GC.markBitmapWords = words;
    }
    if (clearAll && g_GC.markBitmap) {
        std::fill(g_GC.markBitmap, g_GC.markBitmap + g_GC.markBitmapWords, 0u);
    }
}

void GC_BeginCycle(int32_t g) {
    ++g_GC.cycle;
    GCGeneration& G = g_GC.generations[g];
    G.previousTraversalTime = G.traversalTime;
    G.traversalTime = 0;
    int32_t low = INT32_MAX;
    int32_t high = -1;
    for (int32_t i = 0; i <= g; ++i) {
        low = std::min(low, g_GC.generations[i].lowestSlot);
        high = std::max(high, g_GC.generations[i].highestSlot);
    }
    g_GC.rangeLow = high < 0 ? 0 : low;
    g_GC.rangeHigh = high + 1;

    GCMarkStack& s = g_GC.markStack;
    for (int32_t i = s.position; i < s.count; ++i) {
        if (!s.entries[i].isValue && s.entries[i].pointer) {
            static_cast<BRObjectBase*>(s.entries[i].pointer)->m_flags &= ~OBJFLAG_ON_MARK_STACK;
        }
    }
    s.count = s.position = 0;
    g_GC.state = GC_STATE_MARKING;
    g_GC.touched = 0;
    g_GC.usedAtBegin = g_ObjectSlotTable.used;
    g_GC.markGeneration = g;
    g_GC.collectingGeneration = g;

    int32_t maxAge = 0;
    const uint32_t cycle = g_GC.cycle;
    G.rememberedSet->ForEach([&](BRObjectBase* object, BRObjectBase*) {
        GC_PushToMarkStack(object, true);
        if (object->m_generation == g)
            maxAge = std::max(maxAge, static_cast<int32_t>(cycle - object->m_creationCycle));
    });
    g_GC.rememberedMaxAge = maxAge;
}

bool GC_DrainMarkStack(bool forced, int64_t deadline, int64_t* entriesProcessed) {
    GCMarkStack& s = g_GC.markStack;
    const int32_t interval = g_GC.settings.clockCheckInterval;
    int32_t sinceCheck = 0;
    int64_t processed = 0;
    const int64_t pushesBefore = g_GC.markPushes;
    const double weight = g_GC.markGeneration >= 1 ? g_GC.settings.olderMarkWeight : 1.0;
    auto work = [&] {
        return weight *
               (static_cast<double>(processed) + 0.5 * static_cast<double>(g_GC.markPushes - pushesBefore));
    };
    while (s.position < s.count) {
        // The objects lie apart: the one a few entries on is fetched while this one is marked (both
        // lines of its record: the marking fields lie in the second), and so are, nearer, the
        // variable maps, their entries and the cells of those fetched before.
        const int32_t at = s.position;
        if (at + kMarkAhead < s.count) {
            const GCMarkEntry& ahead = s.entries[at + kMarkAhead];
            if (!ahead.isValue && ahead.pointer) {
                const auto* object = static_cast<const BRObjectBase*>(ahead.pointer);
                __builtin_prefetch(object);
                __builtin_prefetch(&object->m_generation);
            } else {
                __builtin_prefetch(ahead.pointer);
            }
        }
        if (at + kMarkAhead * 3 / 4 < s.count) {
            if (const VariableMap* map = ScannedMap(s.entries[at + kMarkAhead * 3 / 4]))
                __builtin_prefetch(map);
        }
        if (at + kMarkAhead / 2 < s.count) {
            if (const VariableMap* map = ScannedMap(s.entries[at + kMarkAhead / 2])) {
                __builtin_prefetch(map->m_entries);
                if (map->m_capacity > 4) __builtin_prefetch(map->m_entries + 4);
            }
        }
        if (at + kMarkAhead / 4 < s.count) {
            if (const VariableMap* map = ScannedMap(s.entries[at + kMarkAhead / 4])) {
                for (int32_t i = 0; i < map->m_capacity && i < 8; ++i) {
                    if (map->m_entries[i].hash > 0) __builtin_prefetch(map->m_entries[i].cell);
                }
            }
        }
        const GCMarkEntry entry = s.entries[s.position++]; // Mark may grow the stack
        if (entry.pointer) {
            if (entry.isValue) {
                if (BRObjectBase* object = ObjectOfValue(static_cast<const RValue*>(entry.pointer))) {
                    RunMark(object, entry.force);
                }
            } else {
                RunMark(static_cast<BRObjectBase*>(entry.pointer), entry.force);
            }
        }
        ++processed;
        if (forced || ++sinceCheck < interval) continue;
        sinceCheck = 0;
        if (g_GC.stepWork + work() < g_GC.stepMinimum) continue;
        if (GC_Now() > deadline) {
            g_GC.stepWork += work();
            *entriesProcessed += processed;
            return false;
        }
    }
    s.count = s.position = 0;
    g_GC.stepWork += work();
    *entriesProcessed += processed;
    return true;
}

void GC_Step(int32_t g, bool forced) {
    const int64_t stepStart = GC_Now();
    auto recordStep = [&] {
        const int64_t now = GC_Now();
        g_GC.stepStartInFrame = stepStart - g_GC.frameStart;
        g_GC.stepDuration = now - stepStart;
    };
    GC_SizeMarkBitmap(g_GC.state == GC_STATE_IDLE);
    if (g_GC.state == GC_STATE_IDLE) {
        if (g >= GC_GENERATION_COUNT) {
            recordStep();
            return;
        }
        GC_BeginCycle(g);
    }
    g = g_GC.collectingGeneration;
    GCGeneration& G = g_GC.generations[g];
    const int64_t deadline = forced ? INT64_MAX : stepStart + GC_StepBudget(stepStart);

    // The minimum work follows the growth of the live object count.
    const int32_t live = g_ObjectSlotTable.used;
    const GCSettings& s = g_GC.settings;
    g_GC.minimumWork = std::max(live - g_GC.previousLiveCount, 0) * s.smoothingFactor * s.smoothingWeight +
                       (1.0 - s.smoothingWeight) * g_GC.minimumWork;
    g_GC.previousLiveCount = live;
    g_GC.stepMinimum =
        std::max(g_GC.minimumWork, s.allocationWork * static_cast<double>(g_GC.allocatedSinceStep));
    g_GC.allocatedSinceStep = 0;
    g_GC.stepWork = 0;

    if (g_GC.sweep.phase == GC_SWEEP_NONE) {
        // Extra roots of this step: the runtime instances of the running room.
        GCObjectList_Clear(&G.roots);
        BRObjectBase* roots[8];
        const int32_t rootCount =
            g_InstanceHooks.collectorRoots ? g_InstanceHooks.collectorRoots(roots, 8) : 0;
        for (int32_t i = 0; i < rootCount; ++i) GCObjectList_Push(&G.roots, roots[i], true);
        for (int32_t i = 0; i < G.roots.count; ++i) GC_PushToMarkStack(G.roots.items[i], true);

        int64_t processed = 0;
        if (!GC_DrainMarkStack(forced, deadline, &processed)) {
            G.traversalTime += GC_Now() - stepStart;
            recordStep();
            return;
        }
        // The sweep waits for the next step when the last cycle suggests it would overrun this one.
        // So does it when this step's marking was large and took a third of its minimum work: a
        // marked object costs several times its units (its record, map and cells come from
        // memory), so such a step has already spent about what the rest of its minimum would cost.
        const bool markedMuch = g_GC.stepWork >= s.deferSweepWork && g_GC.stepWork * 3 >= g_GC.stepMinimum;
        if (!forced && processed > 0 &&
            (markedMuch ||
             (G.traversalTime > 0 && stepStart + (G.previousTraversalTime - G.traversalTime) > deadline))) {
            G.traversalTime += GC_Now() - stepStart;
            recordStep();
            return;
        }

        // The thread's setting changes with the thread drained. A forced step, or one that frees on
        // this thread, drains it too: the records of the arrays it frees must outlive the dead values
        // still queued for the thread. Otherwise a busy thread does not hold the sweep up: what this
        // cycle sweeps joins the batch and is handed over once the thread is free.
        const bool toggle = g_GC.threadEnabled != g_GC.threadRequested;
        if (g_GC.threadStarted) {
            if (GC_ThreadActive() && !forced && !toggle)
                GC_HandOverBatch(false); // what an earlier cycle swept last
            else
                GC_DrainThread();
        }
        if (toggle) {
            g_GC.threadEnabled = g_GC.threadRequested;
            if (!g_GC.threadEnabled) GC_DeleteQueuedArrays();
        }
        g_GC.markGeneration = GC_NO_GENERATION;
    }

    if (!GC_FinishCycle(g, forced, stepStart, deadline)) {
        G.traversalTime += GC_Now() - stepStart;
        recordStep();
        return;
    }
    recordStep();
}
