// The end of a cycle: candidates, dispose methods, sweep, the hand-over to the collector thread,
// the move of the remembered sets, compaction and promotion, and the statistics.
//
// A step that is not forced does this work within its deadline (after the minimum work) and
// resumes where it stopped in the next step: the candidates are gathered over the slot range, then
// swept from the last to the first. Between steps the candidates are condemned (GC_IsCondemned):
// nothing reaches them, and a weak reference to one already reads undefined. Objects swept while
// the collector thread runs go to it in batches, one handed while the previous is done.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>

#include "base/prefetch.h"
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

inline bool Sweepable(const BRObjectBase* object, int32_t g) {
    return object->m_creationCycle != g_GC.cycle && object->m_generation <= g;
}

// Work of the finishing steps is counted in units of about one mark entry's work, so the step's
// minimum work (which follows the allocation rate) sweeps at least what a frame makes: a slot the
// gathering only looks up in the bitmaps is a sixteenth of a unit, a candidate it takes half a
// unit, a candidate swept one unit. The clock is read every kClockUnits units once the minimum
// work is done.
constexpr int32_t kClockUnits = 32;
constexpr double kGatherUnit = 1.0 / 16;
constexpr double kCandidateUnit = 0.5;
// The gathering and the sweep fetch the object this many slots or candidates ahead: each is read
// once, where it lies (a miss each otherwise), and a slot costs the gathering little, so the
// distance covers several misses' time.
constexpr int32_t kGatherAhead = 24;
// The compaction moves nearly every survivor past the first hole, and writes each record it moves
// or promotes: after a long cycle those are tens of thousands of records, most of them apart, and
// a slot costs the walk little, so the distance covers many misses in flight.
constexpr int32_t kCompactAhead = 48;
// A compaction walking at least this many slots waits for a step of its own when the sweep's step
// has done half its minimum work.
constexpr int32_t kCompactionStepSlots = 16384;
// What a slot the compaction walks costs, in units, as the walk plans its steps: most slots of a
// long cycle's range hold a record whose line the compaction fetches (a miss) and writes.
constexpr double kCompactionSlotUnit = 0.375;
// How far past its minimum the last step of a walk would have to go with the compaction before the
// walk shares that step's sweeping out (ShareOutWalk): a plan costs a count over the table.
constexpr double kShareOverrun = 1.25;

// A record spans two cache lines: the collector's fields (flags, weak references, generation,
// creation cycle, slot, kind) lie in the second, the table pointer and the variable map in the
// first, which the sweep leaves to the collector thread.
inline void FetchCollectorFields(const BRObjectBase* object) {
    if (object) __builtin_prefetch(&object->m_generation);
}
// The same line fetched to be written (the compaction changes the slot and the generation): it
// comes in exclusive, and the write does not ask for it again.
inline void FetchCollectorFieldsToWrite(const BRObjectBase* object) {
    if (object) PrefetchForWrite(&object->m_generation);
}

// The most objects a sweep step makes room for at once; a larger sweep grows its lists as it goes.
constexpr int32_t kSweepReserveLimit = 65536;

// Makes room at once for the objects the sweep may release next (at most `objects`): their slots'
// runs and, handing over, the batch. Grown by doubling in the middle of the sweep instead, a first
// large sweep (or the batch that was the handed list until the last hand-over) would copy its
// lists many times over. A step that is not forced stops soon after its minimum work once past
// its deadline, so it is made room for about what that minimum sweeps, with half as much again:
// new memory costs a page fault per page written, and lists that seldom move are seldom faulted
// in again.
void ReserveForSweep(int32_t objects, bool handOver, bool forced) {
    if (!forced) {
        const double left = std::max(g_GC.stepMinimum - g_GC.stepWork, 0.0) / (kCandidateUnit + 1);
        objects =
            std::min(objects, static_cast<int32_t>(std::min(left, double{kSweepReserveLimit})) + kClockUnits);
    }
    objects = std::min(objects, kSweepReserveLimit);
    if (objects <= 0) return;
    const int32_t room = objects + objects / 2;
    ObjectSlotTable_ReserveRuns(room);
    if (handOver) GCObjectList_Reserve(&g_GC.batch, g_GC.batch.count + room);
}

class StepClock {
public:
    StepClock(bool forced, int64_t deadline) : forced_(forced), deadline_(deadline) {}
    // False once the step is out of time (never when forced).
    // The step's work so far (marking's included) counts towards its minimum.
    bool Continue(double units = 1) {
        g_GC.stepWork += units;
        if (forced_ || g_GC.stepWork < g_GC.stepMinimum) return true;
        sinceCheck_ += units;
        if (sinceCheck_ < kClockUnits) return true;
        sinceCheck_ = 0;
        return GC_Now() <= deadline_;
    }

private:
    bool forced_;
    int64_t deadline_;
    double sinceCheck_ = 0;
};

// Gathers the range's occupied, unmarked slots from the cursor on: the sweepable objects become
// candidates; the first unmarked slot and the marked slots met are kept for the compaction.
// True when the range is done.
bool GatherCandidates(int32_t g, StepClock& clock) {
    GCSweep& w = g_GC.sweep;
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const int32_t high = std::min(g_GC.rangeHigh, t.capacity);
    for (int32_t& s = w.cursor; s < high; ++s) {
        const int32_t word = s >> 5;
        if ((s & 31) == 0 && s + 32 <= high) {
            const uint32_t occupied = t.bitmap[word];
            const uint32_t markedBits = word < g_GC.markBitmapWords ? g_GC.markBitmap[word] : 0u;
            if ((occupied & ~markedBits) == 0) { // nothing unmarked in these 32 slots
                w.markedMet += __builtin_popcount(occupied & markedBits);
                s += 31;
                if (!clock.Continue(32 * kGatherUnit)) {
                    ++s;
                    return false;
                }
                continue;
            }
        }
        if (s + kGatherAhead < high) FetchCollectorFields(t.slots[s + kGatherAhead]);
        BRObjectBase* object = t.slots[s];
        if (!object) continue;
        if (MarkBit(s)) {
            ++w.markedMet;
            if (!clock.Continue(kGatherUnit)) {
                ++s;
                return false;
            }
            continue;
        }
        if (w.firstCandidateSlot == INT32_MAX) w.firstCandidateSlot = s;
        if (Sweepable(object, g)) GCObjectList_Append(&g_GC.candidates, object);
        if (!clock.Continue(kCandidateUnit)) {
            ++s;
            return false;
        }
    }
    return true;
}

// Dispose methods of unreachable objects. The objects they ran on survive this cycle with
// everything they reach, and stores the methods make go through the barrier as during marking;
// the cycle is then abandoned. Returns whether any ran; the first script error a method raised is
// kept in *error.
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

// Unlinks one unreachable object: into the batch for the collector thread (handOver), else freed
// here (see SweepCandidates).
void SweepObject(BRObjectBase* object, bool handOver) {
    if (object->m_flags & (OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID))
        GC_RemoveFromRememberedSets(object);
    ++g_GC.sweep.freed;
    if (handOver && object->m_objectKind != OBJECT_KIND_INSTANCE) {
        // A plain record's detach is the base one, which has nothing to do without weak
        // references: the call through the record's first line (its vtable) is spared.
        if (!ObjectKind_IsReusable(object->m_objectKind))
            object->DetachWeakRefs();
        else if (object->m_weakRefs)
            object->BRObjectBase::DetachWeakRefs();
        ObjectSlotTable_Release(object->m_slot);
        object->m_slot = -1;
        if (g_GC.batch.count == 0) g_GC.batchFirstCycle = g_GC.cycle;
        GCObjectList_Append(&g_GC.batch, object);
        g_GC.batchCycle = g_GC.cycle;
    } else if (object->m_objectKind == OBJECT_KIND_ARRAY) {
        object->DetachWeakRefs();
        static_cast<GCArrayThing*>(object)->ReleaseElements();
        ObjectSlotTable_Release(object->m_slot);
        object->m_slot = -1;
        object->m_generation = 0;
        GCObjectList_Push(&g_GC.deadArrays, object, true);
    } else {
        BRObjectBase_Release(object, true);
    }
}

// Sweeps the candidates from the cursor down to the first. While the collector thread runs (and
// the step is not forced) the unlinked objects gather in the sweep's batch for the thread; else
// they are freed here, dead arrays giving up their elements now and their records at the end of
// the sweep: releasing an array value touches the array's record, so a record must outlive every
// dead value that holds it. True when every candidate is swept.
bool SweepCandidates(int32_t g, bool forced, StepClock& clock) {
    GCSweep& w = g_GC.sweep;
    const bool handOver = GC_ThreadActive() && !forced;
    ReserveForSweep(w.cursor, handOver, forced);
    while (w.cursor > 0) {
        if (w.cursor > kGatherAhead) FetchCollectorFields(g_GC.candidates.items[w.cursor - 1 - kGatherAhead]);
        BRObjectBase* object = g_GC.candidates.items[--w.cursor];
        if (!Sweepable(object, g)) continue;
        SweepObject(object, handOver);
        if (!clock.Continue()) return false;
    }
    return true;
}

// The gathering and the sweep in one walk, for a cycle in which no object can have a dispose
// method: the range is walked from its top down, each unreachable object swept where it is met,
// in the order the sweep of gathered candidates takes (the last first), and its record read once.
// The cursor is one past the next slot; a slot costs what it costs the two walks. True when the
// range is done.
bool GatherAndSweep(int32_t g, bool forced, StepClock& clock) {
    GCSweep& w = g_GC.sweep;
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const bool handOver = GC_ThreadActive() && !forced;
    const int32_t low = std::max(g_GC.rangeLow, 0);
    // Every unmarked object met is swept: at most the slots left in the range, and (about) the
    // table's objects this cycle has not marked.
    ReserveForSweep(std::min(w.cursor - low, t.used - g_GC.touched), handOver, forced);
    while (w.cursor > low) {
        const int32_t s = w.cursor - 1;
        if ((w.cursor & 31) == 0 && s - 31 >= low) {
            const int32_t word = s >> 5;
            const uint32_t occupied = t.bitmap[word];
            const uint32_t markedBits = word < g_GC.markBitmapWords ? g_GC.markBitmap[word] : 0u;
            if ((occupied & ~markedBits) == 0) { // nothing unmarked in these 32 slots
                w.markedMet += __builtin_popcount(occupied & markedBits);
                w.cursor -= 32;
                if (!clock.Continue(32 * kGatherUnit)) return false;
                continue;
            }
        }
        if (s - kGatherAhead >= low) FetchCollectorFields(t.slots[s - kGatherAhead]);
        w.cursor = s;
        BRObjectBase* object = t.slots[s];
        if (!object) continue;
        if (MarkBit(s)) {
            ++w.markedMet;
            if (!clock.Continue(kGatherUnit)) return false;
            continue;
        }
        w.firstCandidateSlot = std::min(w.firstCandidateSlot, s);
        if (!Sweepable(object, g)) {
            if (!clock.Continue(kCandidateUnit)) return false;
            continue;
        }
        SweepObject(object, handOver);
        if (!clock.Continue(kCandidateUnit + 1)) return false;
    }
    return true;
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
    for (GCGeneration& generation : g_GC.generations) generation.lastRemembered = nullptr;
}

bool Compacts(int32_t g, int32_t markedMet) {
    const bool fragmented = markedMet > 0 && (g_GC.rangeHigh - g_GC.rangeLow) > 2 * markedMet;
    return g >= 2 || fragmented;
}

// The generations the compaction walks: 0 .. g - 2 after a collection of g >= 2, else 0 .. g.
int32_t CompactedTop(int32_t g) {
    return g >= 2 ? g - 2 : g;
}

// The number of slots the compaction of a collection of g walks (an upper bound).
int32_t CompactionSpan(int32_t g, int32_t firstCandidateSlot) {
    int32_t low = firstCandidateSlot;
    int32_t high = -1;
    for (int32_t i = 0; i <= CompactedTop(g); ++i) {
        low = std::min(low, g_GC.generations[i].lowestSlot);
        high = std::max(high, g_GC.generations[i].highestSlot);
    }
    return high >= low ? high - low + 1 : 0;
}

// Set bits, counted inline: the build targets no population-count instruction, and the plan of a
// walk counts over the whole table.
inline int32_t CountBits(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int32_t>((x * 0x0101010101010101ull) >> 56);
}

// The units the walk still costs over [low, cursor), as it counts them. The bitmaps tell the
// marked slots from the unmarked; of the unmarked, the objects made during this cycle cost the walk
// a look only. Those that lie below the cursor are the cycle's newborns less those above it, where
// every unmarked object is one (the walk swept the others).
double WalkUnitsLeft(int32_t low, int32_t cursor) {
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const int32_t markedWords = g_GC.markBitmapWords;
    auto unmarkedIn = [&](int32_t word) {
        return t.bitmap[word] & ~(word < markedWords ? g_GC.markBitmap[word] : 0u);
    };
    double units = 0;
    int32_t unmarkedLeft = 0;
    for (int32_t word = low >> 5; word <= (cursor - 1) >> 5; ++word) {
        uint32_t occupied = t.bitmap[word];
        if (word == low >> 5) occupied &= ~0u << (low & 31);
        if (word == (cursor - 1) >> 5 && (cursor & 31) != 0) occupied &= ~(~0u << (cursor & 31));
        const uint32_t markedBits = word < markedWords ? g_GC.markBitmap[word] : 0u;
        const int32_t unmarked = CountBits(occupied & ~markedBits);
        unmarkedLeft += unmarked;
        if (unmarked == 0 && word << 5 >= low && (word << 5) + 32 <= cursor)
            units += 32 * kGatherUnit;
        else
            units += CountBits(occupied & markedBits) * kGatherUnit + unmarked * (kCandidateUnit + 1);
    }
    // Every object lies within its generation's slot range.
    int32_t top = 0;
    for (const GCGeneration& generation : g_GC.generations) top = std::max(top, generation.highestSlot + 1);
    const int32_t words = std::min(t.bitmapWords, (top + 31) >> 5);
    int32_t word = cursor >> 5;
    int32_t unmarkedAbove = word < words ? CountBits(unmarkedIn(word) & (~0u << (cursor & 31))) : 0;
    for (++word; word + 1 < words; word += 2)
        unmarkedAbove += CountBits(unmarkedIn(word) | uint64_t{unmarkedIn(word + 1)} << 32);
    if (word < words) unmarkedAbove += CountBits(unmarkedIn(word));
    const int32_t newborns = t.used + g_GC.sweep.freed - g_GC.usedAtBegin;
    // Each was counted as one swept: a unit more than its look.
    return units - std::clamp(newborns - unmarkedAbove, 0, unmarkedLeft);
}

// A walk of a collection of g >= 2 whose last step would hold a little sweeping (less than half
// the step's minimum work, so the compaction would not wait for a step of its own) and the
// compaction, together more than that minimum, shares that last part out among the steps before
// it: this step's minimum rises by its share. The walk then ends a step earlier, with at least its
// minimum done, and the compaction has the step the walk would have ended in to itself (by the
// rule in GC_FinishCycle): the cycle ends in the step it would end in otherwise, so the objects
// promoted are the same, and no step holds both. Shared only when the step holding both would
// overrun its minimum by more than a quarter and the longest of those steps becomes shorter. The
// steps to come are taken to have this one's minimum.
void ShareOutWalk(int32_t g) {
    const GCSweep& w = g_GC.sweep;
    const int32_t low = std::max(g_GC.rangeLow, 0);
    const double minimum = g_GC.stepMinimum;
    if (g < 2 || w.cursor <= low || minimum <= 0) return;
    // The slots the compaction walks at least: the lowest candidate can only fall, and newborns
    // only raise the top.
    const int32_t slots = CompactionSpan(g, w.firstCandidateSlot);
    const double compaction = slots * kCompactionSlotUnit;
    const double overrun = minimum * kShareOverrun;
    // The last part is under half the minimum: only a large compaction makes the pair overrun.
    if (slots < kCompactionStepSlots || compaction + minimum / 2 <= overrun) return;
    const double room = std::max(minimum - g_GC.stepWork, 0.0);
    const double left = WalkUnitsLeft(low, w.cursor);
    if (left <= room) return;
    const double later = std::ceil((left - room) / minimum); // steps after this one
    const double last = left - room - (later - 1) * minimum;
    if (last * 2 >= minimum || last + compaction <= overrun) return;
    if (minimum + last / later >= last + compaction) return;
    g_GC.stepMinimum += last / later;
}

// The compaction of a long range in chunks, shared with the collector thread: what bounds it is
// reading and writing each record it moves or promotes (a miss each), and two threads have twice
// the misses in flight. Every occupied slot goes, in order, to the next free one from the bottom,
// so an object's new slot is the range's bottom plus the occupied slots below it: each chunk starts
// from the count below it and writes only its own objects' records. The table itself is moved
// afterwards, on this thread alone, without reading a record.
constexpr int32_t kMostCompactionChunks = 64;
constexpr int32_t kLeastCompactionChunkSlots = 2048;
struct CompactionChunks {
    int32_t g;
    int32_t low;
    int32_t high;
    int32_t chunkSlots;
    int32_t destination[kMostCompactionChunks];                // the new slot of each chunk's first object
    int32_t first[kMostCompactionChunks][GC_GENERATION_COUNT]; // -1: none of that generation
    int32_t last[kMostCompactionChunks][GC_GENERATION_COUNT];
};

// Visits the objects of [from, to] in slot order, each promoted as a compaction of a collection of
// generation g promotes (every generation below g - 1 moves up one), with the records further on
// fetched to be written. Only slots up to the one visited may be written meanwhile.
template <typename Visit>
[[gnu::always_inline]] inline void WalkCompacted(int32_t g, int32_t from, int32_t to, Visit&& visit) {
    const ObjectSlotTable& t = g_ObjectSlotTable;
    for (int32_t s = from; s <= to; ++s) {
        if ((s & 31) == 0 && s + 31 <= to && t.bitmap[s >> 5] == 0) {
            s += 31;
            continue;
        }
        if (s + kCompactAhead <= to) FetchCollectorFieldsToWrite(t.slots[s + kCompactAhead]);
        BRObjectBase* object = t.slots[s];
        if (!object) continue;
        if (object->m_generation < g - 1) ++object->m_generation;
        visit(s, object);
    }
}

// The bits of slots from .. to (both in one word of the bitmap).
inline uint32_t WordBits(int32_t from, int32_t to) {
    return (~0u >> (31 - (to & 31))) & (~0u << (from & 31));
}

// The occupied slots in [from, to).
int32_t OccupiedBetween(int32_t from, int32_t to) {
    const uint32_t* bitmap = g_ObjectSlotTable.bitmap;
    int32_t count = 0;
    while (from < to && (from & 31) != 0) count += (bitmap[from >> 5] >> (from & 31)) & 1u, ++from;
    for (; from + 64 <= to; from += 64)
        count += CountBits(bitmap[from >> 5] | uint64_t{bitmap[(from >> 5) + 1]} << 32);
    for (; from < to; ++from) count += (bitmap[from >> 5] >> (from & 31)) & 1u;
    return count;
}

void CompactChunk(int32_t chunk, void* context) {
    CompactionChunks& c = *static_cast<CompactionChunks*>(context);
    const ObjectSlotTable& t = g_ObjectSlotTable;
    const int32_t begin = c.low + chunk * c.chunkSlots;
    const int32_t end = std::min(c.high, begin + c.chunkSlots - 1);
    int32_t* first = c.first[chunk];
    int32_t* last = c.last[chunk];
    std::fill(first, first + GC_GENERATION_COUNT, -1);
    int32_t destination = c.destination[chunk];
    for (int32_t s = begin; s < begin + kCompactAhead && s <= end; ++s)
        FetchCollectorFieldsToWrite(t.slots[s]);
    WalkCompacted(c.g, begin, end, [&](int32_t s, BRObjectBase* object) {
        if (destination != s) object->m_slot = destination;
        const int32_t generation = object->m_generation;
        if (first[generation] < 0) first[generation] = destination;
        last[generation] = destination;
        ++destination;
    });
}

// Compacts [low, high] as the one-thread walk does; returns one past the last slot written.
int32_t CompactShared(int32_t g, int32_t low, int32_t high, int32_t* firstSlot, int32_t* lastSlot) {
    static CompactionChunks c;
    const int32_t span = high - low + 1;
    c.g = g;
    c.low = low;
    c.high = high;
    c.chunkSlots =
        std::max(kLeastCompactionChunkSlots, (span + kMostCompactionChunks - 1) / kMostCompactionChunks);
    c.chunkSlots = (c.chunkSlots + 31) & ~31;
    const int32_t chunks = (span + c.chunkSlots - 1) / c.chunkSlots;
    int32_t below = low;
    for (int32_t k = 0; k < chunks; ++k) {
        const int32_t begin = low + k * c.chunkSlots;
        c.destination[k] = below;
        below += OccupiedBetween(begin, std::min(high + 1, begin + c.chunkSlots));
    }
    GC_RunShared(chunks, CompactChunk, &c);
    for (int32_t k = 0; k < chunks; ++k) {
        for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) {
            if (c.first[k][i] < 0) continue;
            if (firstSlot[i] < 0) firstSlot[i] = c.first[k][i];
            lastSlot[i] = c.last[k][i];
        }
    }
    // The table follows the records: the occupied slots move down in order.
    ObjectSlotTable& t = g_ObjectSlotTable;
    int32_t write = low;
    for (int32_t word = low >> 5; word <= high >> 5; ++word) {
        // The lines of the table the thread read are taken back to be written, ahead.
        PrefetchForWrite(t.slots + std::min((word << 5) + 128, high));
        PrefetchForWrite(t.slots + std::min((word << 5) + 136, high));
        PrefetchForWrite(t.slots + std::min((word << 5) + 144, high));
        PrefetchForWrite(t.slots + std::min((word << 5) + 152, high));
        uint32_t bits = t.bitmap[word] & WordBits(std::max(low, word << 5), std::min(high, (word << 5) + 31));
        if (bits == ~0u) { // 32 objects in a row
            const int32_t from = word << 5;
            if (from != write) {
                std::memmove(t.slots + write, t.slots + from, 32 * sizeof(BRObjectBase*));
                std::fill(t.slots + std::max(from, write + 32), t.slots + from + 32, nullptr);
            }
            write += 32;
            continue;
        }
        while (bits) {
            const int32_t s = (word << 5) + __builtin_ctz(bits);
            bits &= bits - 1;
            if (s != write) {
                t.slots[write] = t.slots[s];
                t.slots[s] = nullptr;
            }
            ++write;
        }
    }
    // Occupied: [low, write); free: [write, high].
    for (int32_t word = low >> 5; word <= high >> 5; ++word) {
        const int32_t from = std::max(low, word << 5);
        const int32_t to = std::min(high, (word << 5) + 31);
        const uint32_t set = write > from ? WordBits(from, std::min(to, write - 1)) : 0;
        t.bitmap[word] = (t.bitmap[word] & ~WordBits(from, to)) | set;
    }
    return write;
}

void CompactAndPromote(int32_t g, int32_t markedMet, int32_t firstCandidateSlot) {
    if (!Compacts(g, markedMet)) return;
    const int32_t top = CompactedTop(g);
    int32_t low = INT32_MAX;
    int32_t high = -1;
    int32_t lowestBefore[GC_GENERATION_COUNT];
    int32_t highestBefore[GC_GENERATION_COUNT];
    for (int32_t i = 0; i <= top; ++i) {
        lowestBefore[i] = g_GC.generations[i].lowestSlot;
        highestBefore[i] = g_GC.generations[i].highestSlot;
        low = std::min(low, lowestBefore[i]);
        high = std::max(high, highestBefore[i]);
        GCGeneration_ResetRange(&g_GC.generations[i]);
    }
    low = std::min(low, firstCandidateSlot);
    ObjectSlotTable& t = g_ObjectSlotTable;
    high = std::min(high, t.capacity - 1);
    // Without promotion the objects above the cycle's range (born during it) stay where they are:
    // the holes lie in the range, and moving the newborns down would cost a record write each.
    // Their generations keep their bounds above the range.
    const int32_t end = g < 2 ? std::min(high, g_GC.rangeHigh - 1) : high;
    if (end < high) {
        for (int32_t i = 0; i <= top; ++i) {
            if (highestBefore[i] <= end) continue;
            GCGeneration_NoteSlot(&g_GC.generations[i], std::max(lowestBefore[i], end + 1));
            GCGeneration_NoteSlot(&g_GC.generations[i], highestBefore[i]);
        }
        high = end;
    }
    if (low > high) return;
    // Slots are given out upwards: a generation's first slot here is its lowest, its last the highest.
    int32_t firstSlot[GC_GENERATION_COUNT];
    int32_t lastSlot[GC_GENERATION_COUNT];
    std::fill(firstSlot, firstSlot + GC_GENERATION_COUNT, -1);
    int32_t write = low;
    if (high - low + 1 >= g_GC.settings.sharedCompactionSlots) {
        write = CompactShared(g, low, high, firstSlot, lastSlot);
    } else {
        WalkCompacted(g, low, high, [&](int32_t s, BRObjectBase* object) {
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
            const int32_t generation = object->m_generation;
            if (firstSlot[generation] < 0) firstSlot[generation] = slot;
            lastSlot[generation] = slot;
            write = slot + 1;
        });
    }
    for (int32_t i = 0; i < GC_GENERATION_COUNT; ++i) {
        if (firstSlot[i] < 0) continue;
        GCGeneration_NoteSlot(&g_GC.generations[i], firstSlot[i]);
        GCGeneration_NoteSlot(&g_GC.generations[i], lastSlot[i]);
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
    for (int32_t k = 0; k <= g; ++k) ++g_GC.sweptCycles[k];
    G.maxAge = g_GC.rememberedMaxAge;
    G.lastCollected = g_GC.gcFrame;
    G.marked = marked;
    G.freed = freed;
    g_GC.state = GC_STATE_IDLE;
    G.traversalTime += GC_Now() - stepStart;
    g_GC.statsValid = true;
    g_GC.rangeLow = g_GC.rangeHigh = 0;
}

// The end of a swept cycle: the remembered sets follow the promotion, the compaction, the
// statistics.
bool CompleteCycle(int32_t g, int64_t stepStart) {
    GCSweep& w = g_GC.sweep;
    const int32_t markedMet = w.markedMet;
    const int32_t firstCandidateSlot = w.firstCandidateSlot;
    const int32_t freed = w.freed;
    GC_EndSweep();
    if (g >= 2) MoveRememberedSets(g);
    CompactAndPromote(g, markedMet, firstCandidateSlot);
    RecordStatistics(g, freed, stepStart);
    return true;
}

} // namespace

bool GC_IsCondemned(const BRObjectBase* object) {
    return g_GC.sweep.phase != GC_SWEEP_NONE && g_GC.sweep.phase != GC_SWEEP_COMPACT &&
           object->m_markStamp != g_GC.cycle && Sweepable(object, g_GC.collectingGeneration) &&
           object->m_slot >= g_GC.rangeLow && object->m_slot < g_GC.rangeHigh;
}

void GC_DeleteDeadArrays() {
    for (int32_t i = 0; i < g_GC.deadArrays.count; ++i) {
        BRObjectBase* wrapper = g_GC.deadArrays.items[i];
        wrapper->m_className = nullptr;
        wrapper->m_prototype = nullptr;
        wrapper->m_flags = OBJFLAG_EXTENSIBLE;
        wrapper->Free(true);
    }
    GCObjectList_Clear(&g_GC.deadArrays);
}

void GC_EndSweep() {
    g_GC.sweep.phase = GC_SWEEP_NONE;
    GCObjectList_Clear(&g_GC.candidates);
}

bool GC_FinishCycle(int32_t g, bool forced, int64_t stepStart, int64_t deadline) {
    GCSweep& w = g_GC.sweep;
    StepClock clock(forced, deadline);
    // A forced sweep frees here, arrays included: what earlier steps gave the thread (dead holders
    // of those arrays among it) is released first.
    if (forced && g_GC.threadStarted) GC_DrainThread();
    auto startGathering = [&w] {
        w.phase = GC_SWEEP_GATHER;
        w.cursor = std::max(g_GC.rangeLow, 0);
        w.markedMet = 0;
        w.firstCandidateSlot = INT32_MAX;
        GCObjectList_Clear(&g_GC.candidates);
    };
    if (w.phase == GC_SWEEP_COMPACT) {
        GC_DeleteDeadArrays(); // any the thread's setting queued since
        return CompleteCycle(g, stepStart);
    }
    if (w.phase == GC_SWEEP_NONE) {
        startGathering();
        w.freed = 0;
        // A dispose method is an object's own variable, so without its name no object of this
        // cycle's candidates can ever hold one (they are unreachable: nothing adds variables to them).
        if (g_GC.sweepWalk && Variable_FindId("@@Dispose@@") < 0) {
            w.phase = GC_SWEEP_WALK;
            w.cursor = std::max(std::min(g_GC.rangeHigh, g_ObjectSlotTable.capacity), w.cursor);
        }
    }
    if (w.phase == GC_SWEEP_WALK) {
        if (!forced) ShareOutWalk(g);
        const bool done = GatherAndSweep(g, forced, clock);
        GC_HandOverBatch(false);
        if (!done) return false;
    }
    while (w.phase == GC_SWEEP_GATHER) {
        if (!GatherCandidates(g, clock)) return false;
        // The objects dispose methods ran on, and what they reach, are marked now: the candidates
        // are gathered again without them.
        if (RunDisposeMethods(g, &g_GCDisposeError)) {
            startGathering();
            continue;
        }
        w.phase = GC_SWEEP_CANDIDATES;
        w.cursor = g_GC.candidates.count;
    }
    if (w.phase == GC_SWEEP_CANDIDATES) {
        const bool done = SweepCandidates(g, forced, clock);
        GC_HandOverBatch(false);
        if (!done) return false;
    }
    // Every dead object of the cycle has released its values: the dead arrays' records can go.
    GC_DeleteDeadArrays();
    // The pool is read only while the thread is idle (it owns it while work is pending).
    if (GC_ThreadActive() && !forced && g_GC.batch.count == 0 && g_GC.handedCycle != g_GC.cycle &&
        !GC_ThreadPending()) {
        if (g_GC.pool.arrayCount > 0) {
            // Nothing swept to hand over, but the arrays earlier cycles queued can go now.
            g_GC.batchCycle = g_GC.cycle;
            GC_ProcessFreeLists();
            g_GC.deleteArraysInPass.store(true, std::memory_order_relaxed);
            g_GC.handedCycle = g_GC.cycle;
            GC_RequestThreadWork();
        } else {
            g_GC.threadWorkTime.store(0, std::memory_order_relaxed);
        }
    }
    // A compaction that walks many slots after a step that has done half its minimum work has a
    // step of its own: the two together would stretch one frame.
    if (!forced && Compacts(g, w.markedMet) && g_GC.stepWork * 2 >= g_GC.stepMinimum &&
        CompactionSpan(g, w.firstCandidateSlot) >= kCompactionStepSlots) {
        GCObjectList_Clear(&g_GC.candidates);
        w.phase = GC_SWEEP_COMPACT;
        return false;
    }
    return CompleteCycle(g, stepStart);
}
