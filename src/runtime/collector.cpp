// The collector's entry points: choosing the generation of a step and escalating, full collection,
// shut-down and reset, settings and statistics, the container stack and the dropped-reference hint.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/console.h"
#include "base/memory_manager.h"
#include "base/timing.h"
#include "runtime/calls.h"
#include "runtime/collector_internal.h"
#include "runtime/global_object.h"
#include "runtime/instance_hooks.h"
#include "runtime/object_table.h"

constinit GCState g_GC;
std::exception_ptr g_GCDisposeError;

int64_t GC_Now() {
    if (Timing_StartCount() == 0) Timing_Init();
    return Timing_Time();
}

void GC_EnsureGenerations() {
    if (g_GC.generationsReady) return;
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) {
        GCGeneration& generation = g_GC.generations[i];
        generation.index = i;
        generation.rememberedSet = new GCRememberedSet(16);
        GCGeneration_Clear(&generation);
    }
    g_GC.generationsReady = true;
}

// --- container stack, hints, generations ---------------------------------------------------------

void GCContainer_Push(BRObjectBase* container) {
    if (!g_GC.enabled) return;
    if (g_GC.containerDepth == g_GC.containerCapacity) {
        g_GC.containerCapacity = g_GC.containerCapacity ? g_GC.containerCapacity * 2 : 1;
        g_GC.containerStack = static_cast<BRObjectBase**>(MemMgr_Realloc(
            g_GC.containerStack, sizeof(BRObjectBase*) * static_cast<uint64_t>(g_GC.containerCapacity)));
    }
    g_GC.containerStack[g_GC.containerDepth++] = container;
}

void GCContainer_Pop(int32_t count) {
    g_GC.containerDepth = count >= g_GC.containerDepth ? 0 : g_GC.containerDepth - count;
}

BRObjectBase* GCContainer_Top() {
    return g_GC.containerDepth > 0 ? g_GC.containerStack[g_GC.containerDepth - 1] : nullptr;
}

int32_t GCContainer_Depth() {
    return g_GC.containerDepth;
}

void GC_NoteDroppedRef(BRObjectBase* object) {
    if (object && object->m_generation > g_GC.droppedHint) g_GC.droppedHint = object->m_generation;
}

int32_t GC_GetAllocationGeneration() {
    return g_GC.allocationGeneration;
}
void GC_SetAllocationGeneration(int32_t generation) {
    g_GC.allocationGeneration = generation;
}
uint32_t GC_CurrentCycle() {
    return g_GC.cycle;
}

void GC_RemoveFromRememberedSets(BRObjectBase* object) {
    if (!g_GC.generationsReady) return;
    const int32_t own = std::min(object->m_generation, GC_GENERATION_COUNT - 1);
    if (object->m_flags & OBJFLAG_REMEMBERED_MID) {
        for (int32_t g = 0; g <= own; ++g) GCGeneration_ForgetObject(&g_GC.generations[g], object);
    } else if (object->m_flags & OBJFLAG_REMEMBERED_OWN) {
        GCGeneration_ForgetObject(&g_GC.generations[own], object);
    }
    object->m_flags &= ~(OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID);
}

// --- choosing the generation ---------------------------------------------------------------------

namespace {

// A sparse set is rebuilt smaller before its generation's objects are marked.
void ShrinkRememberedSet(GCRememberedSet* set) {
    if (set->Capacity() > 16 && set->Capacity() > 16 * set->Count()) {
        const int32_t wanted = std::max(16, static_cast<int32_t>(set->Count() * 1.6666666));
        int32_t capacity = 16;
        while (capacity < wanted) capacity *= 2;
        set->Rehash(capacity);
    }
}

void ChooseNextGeneration(int32_t g) {
    const GCSettings& s = g_GC.settings;
    GCGeneration& G = g_GC.generations[g];
    bool escalate = false;
    if (G.marked <= s.escalationMarked && G.traversalTime <= s.escalationTraversal) {
        g_GC.nextGeneration = 0;
        return;
    }
    const double denominator = static_cast<double>(G.baselineMarked) - G.baselineFreed;
    const double growth = denominator > 0 ? (static_cast<double>(G.marked) - G.freed) / denominator : 0.0;
    bool decided = false;
    if (growth > s.survivorGrowth) {
        escalate = decided = true;
    } else if (g < 3 && G.marked > 0) {
        if (G.freeRate == 0.0f) {
            escalate = decided = true;
        } else if (G.freeRate > 0.0f) {
            const double rate = G.freeRate;
            const double c = static_cast<double>(G.freed) / G.marked;
            G.freeRate = static_cast<float>(rate * s.rateGrowth);
            if (c < s.freeRateLimit && c / rate < s.freeRateRatio) escalate = decided = true;
        }
    }
    if (!decided && (g == 1 || g == 2)) {
        const int64_t previous = g_GC.generations[g - 1].traversalTime;
        if (previous > 0 && static_cast<double>(G.traversalTime) / previous > s.traversalGrowth)
            escalate = true;
    }
    if (!escalate) {
        g_GC.nextGeneration = 0;
        return;
    }
    g_GC.nextGeneration = g + 1;
    if (g_GC.nextGeneration >= 4) {
        g_GC.nextGeneration = 3;
        g_GC.generations[3].baselineMarked = g_GC.generations[3].marked;
    }
}

// A sweep under way is finished at once (never abandoned: the dead objects it has not reached may
// hold what it freed) and its cycle completes.
void CompleteSweep() {
    if (g_GC.state != GC_STATE_MARKING || g_GC.sweep.phase == GC_SWEEP_NONE) return;
    const int32_t g = g_GC.collectingGeneration;
    GC_FinishCycle(g, true, GC_Now(), INT64_MAX);
    g_GC.lastGeneration = g;
    ChooseNextGeneration(g);
    ++g_GC.gcFrame;
}

void StressCollect() {
    GC_Collect(GC_GENERATION_COUNT - 1);
    const char* message = nullptr;
    if (!GC_CheckHeap(&message)) {
        fprintf(stderr, "Collector heap check failed: %s\n", message);
        abort();
    }
}

} // namespace

void GC_Collect(int32_t generation) {
    g_GC.statsValid = false;
    if (!g_GC.enabled) return;
    if (!g_GC.collectAllowed && !g_GC.forceRequested) return;
    if (g_GC.collecting) return;
    GC_EnsureGenerations();
    if (g_GC.stress && generation < 0) {
        g_GC.forceRequested = false;
        StressCollect();
        return;
    }
    bool forced = false;
    if (g_GC.forceRequested || generation >= 0) {
        CompleteSweep();
        if (g_GC.state != GC_STATE_IDLE) {
            // An abandoned incremental marking: begin again from scratch.
            g_GC.state = GC_STATE_IDLE;
            g_GC.markGeneration = GC_NO_GENERATION;
        }
        forced = true;
    }
    if (g_GC.forceRequested && generation < 0) generation = g_GC.nextGeneration;
    g_GC.forceRequested = false;

    int32_t g;
    if (g_GC.state != GC_STATE_IDLE) {
        g = g_GC.collectingGeneration;
    } else {
        g = generation >= 0 ? std::min(generation, GC_GENERATION_COUNT - 1) : g_GC.nextGeneration;
        if (generation < 0 && g_GC.droppedHintEnabled && g_GC.droppedHint >= 0) {
            g = std::max(g, std::min(g_GC.droppedHint + 1, 3));
        }
        g_GC.droppedHint = -1;
        for (int32_t younger = 0; younger < g; ++younger) {
            ShrinkRememberedSet(g_GC.generations[younger].rememberedSet);
        }
    }

    struct Guard {
        Guard() { g_GC.collecting = true; }
        ~Guard() { g_GC.collecting = false; }
    } guard;
    // A step that only compacts shares a long compaction with the thread: it is woken now.
    const bool compacts = !forced && g_GC.sweep.phase == GC_SWEEP_COMPACT;
    if (compacts) GC_AnnounceShared(true);
    if (!forced) {
        ObjectReserve_Plan();
        GC_HandOverBatch(false); // what the last step swept, once the thread is free
    }
    GC_Step(g, forced);
    if (compacts) GC_AnnounceShared(false);

    if (g_GC.state == GC_STATE_MARKING) return;
    g_GC.lastGeneration = g;
    ChooseNextGeneration(g);
    ++g_GC.gcFrame;
    if (g_GCDisposeError) {
        std::exception_ptr error = g_GCDisposeError;
        g_GCDisposeError = nullptr;
        std::rethrow_exception(error);
    }
}

void GC_RequestCollect() {
    g_GC.forceRequested = true;
    g_GC.nextGeneration = 3;
}

void GC_SafePoint() {
    if (g_GC.stress && g_GC.enabled) StressCollect();
}

void GC_FullCollect() {
    if (!g_GC.enabled || g_GC.headless) return;
    const bool allowed = g_GC.collectAllowed;
    g_GC.collectAllowed = true;
    GC_Collect(GC_GENERATION_COUNT - 1);
    GC_DrainThread();
    g_GC.collectAllowed = allowed;
}

void GC_Shutdown() {
    GC_DrainThread();
    if (g_InstanceHooks.forgetCollectorRoots) g_InstanceHooks.forgetCollectorRoots();
    GlobalObject_Forget();
    Struct_ForgetSharedPrototype();
    Calls_ForgetRoots();
    GlobalObjectContainer_Forget();
}

void GC_Reset() {
    CompleteSweep();
    GC_DrainThread();
    GC_EnsureGenerations();
    g_GC.nextGeneration = 0;
    g_GC.gcFrame = 0;
    g_GC.state = GC_STATE_IDLE;
    g_GC.markGeneration = GC_NO_GENERATION;
    GC_EndSweep();
    for (GCGeneration& generation : g_GC.generations) {
        generation.rememberedSet->ForEach([](BRObjectBase* object, BRObjectBase*) {
            object->m_flags &= ~(OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID);
        });
        GCGeneration_Clear(&generation);
    }
    // The slot ranges were emptied: record the live objects again.
    const ObjectSlotTable& t = g_ObjectSlotTable;
    for (int32_t s = 0; s < t.capacity; ++s) {
        if (BRObjectBase* object = t.slots[s])
            GCGeneration_NoteSlot(&g_GC.generations[object->m_generation], s);
    }
}

// --- settings and statistics ---------------------------------------------------------------------

void GC_SetEnabled(bool enabled) {
    g_GC.enabled = enabled;
}
bool GC_IsEnabled() {
    return g_GC.enabled;
}
void GC_SetCollectAllowed(bool allowed) {
    g_GC.collectAllowed = allowed;
}
bool GC_IsCollectAllowed() {
    return g_GC.collectAllowed;
}
void GC_SetThreadEnabled(bool enabled) {
    g_GC.threadRequested = enabled;
}
bool GC_IsThreadEnabled() {
    return g_GC.threadEnabled;
}
void GC_SetTargetFrameTime(int64_t micros) {
    g_GC.settings.targetFrameTime = micros;
}
int64_t GC_GetTargetFrameTime() {
    return g_GC.settings.targetFrameTime;
}
void GC_SetHeadless(bool headless) {
    g_GC.headless = headless;
    if (headless) g_GC.collectAllowed = false;
}
void GC_SetDroppedHintEnabled(bool enabled) {
    g_GC.droppedHintEnabled = enabled;
}
void GC_SetSweepWalk(bool allowed) {
    g_GC.sweepWalk = allowed;
}
void GC_SetStress(bool on) {
    g_GC.stress = on;
}
bool GC_IsStress() {
    return g_GC.stress;
}
int32_t GC_LiveObjectCount() {
    return g_ObjectSlotTable.used;
}
int32_t GC_CollectionState() {
    return g_GC.state;
}

void GC_GetStats(GCStats* stats) {
    const GCGeneration* last = g_GC.generationsReady ? &g_GC.generations[g_GC.lastGeneration] : nullptr;
    const bool valid = g_GC.statsValid && last;
    stats->objectsTouched = valid ? last->marked : 0;
    stats->objectsCollected = valid ? last->freed : 0;
    stats->traversalTime = valid ? last->traversalTime : 0;
    stats->collectionTime = g_GC.threadWorkTime.load(std::memory_order_relaxed);
    stats->gcFrame = g_GC.gcFrame;
    stats->generationCollected = g_GC.lastGeneration;
    stats->numGenerations = GC_GENERATION_COUNT;
    for (int32_t& n : stats->objectsInGeneration) n = 0;
    const ObjectSlotTable& t = g_ObjectSlotTable;
    for (int32_t s = 0; s < t.capacity; ++s) {
        const BRObjectBase* object = t.slots[s];
        if (object && object->m_generation >= 0 && object->m_generation < GC_GENERATION_COUNT) {
            ++stats->objectsInGeneration[object->m_generation];
        }
    }
}

void GC_FrameStep() {
    GC_Collect(-1);
}
