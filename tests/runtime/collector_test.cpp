#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/thread.h"
#include "collector_fixture.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/error_report.h"
#include "runtime/global_object.h"
#include "runtime/property_object.h"
#include "runtime/script_ref.h"
#include "runtime/string_record.h"
#include "runtime/variable_access.h"
#include "runtime/variable_clone.h"
#include "runtime/variable_names.h"

namespace {

int32_t Id(const char* name) {
    return Variable_IdForName(name);
}

const RValue kUndefinedValue = {{0.0}, 0, VALUE_UNDEFINED};

// Gives the holder a variable `id` holding a new array of `length` undefined elements.
void AddArray(BRObjectBase* holder, int32_t id, int32_t length) {
    ScopedRValue items;
    items.kind = VALUE_ARRAY;
    items.pArray = Array_Create();
    Array_SetLength(items.pArray, length);
    holder->AddValue(id, &items, 0);
}

// A chain of n structs hanging from the global object container; returns its head (and its tail).
BRObjectBase* ReachableChain(int n, BRObjectBase** tail = nullptr) {
    BRObjectBase* head = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    GlobalObjectContainer_Add(head);
    BRObjectBase* last = head;
    for (int i = 1; i < n; ++i) {
        BRObjectBase* next = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
        last->AddObject(Id("next"), next, 0);
        last = next;
    }
    if (tail) *tail = last;
    return head;
}

TEST_F(CollectorTest, ForcedCollectionFreesTheUnreachableAndKeepsTheReachable) {
    for (int generation : {0, 4}) {
        BRObjectBase* kept = NewStruct();
        GlobalObjectContainer_Add(kept);
        BRObjectBase* child = NewStruct();
        kept->AddObject(Id("child"), child, 0);
        BRObjectBase* lost = NewStruct();
        lost->AddObject(Id("child"), NewStruct(), 0);
        CWeakRef* keptProbe = Watch(child);
        CWeakRef* lostProbe = Watch(lost);

        GC_Collect(generation);
        EXPECT_TRUE(Alive(keptProbe)) << generation;
        EXPECT_FALSE(Alive(lostProbe)) << generation;
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
        GlobalObjectContainer_Remove(kept);
        GC_Collect(4);
        EXPECT_FALSE(Alive(keptProbe)) << generation;
    }
}

TEST_F(CollectorTest, WeakReferencesReadUndefinedOnceTheTargetIsFreed) {
    BRObjectBase* target = NewStruct();
    CWeakRef* weakRef = WeakRef_Create(target);
    GlobalObjectContainer_Add(weakRef);
    EXPECT_EQ(weakRef->m_className, std::string("WeakRef"));
    RValue* ref = weakRef->GetVarRef(Id("ref"));
    EXPECT_EQ(ref->kind, VALUE_OBJECT);
    EXPECT_EQ(ref->pObj, target);

    GC_Collect(0); // the weak reference does not keep its target
    EXPECT_EQ(weakRef->m_target, nullptr);
    EXPECT_EQ(weakRef->GetVarRef(Id("ref"))->kind, VALUE_UNDEFINED);

    // Read with an array index.
    RValue* cell = BRObjectBase_GetVarRefForWrite(weakRef, Id("ref"));
    ScopedRValue out;
    EXPECT_THROW(RValue_ReadAccessor(&out, cell, weakRef, 0), RuntimeErrorException);
}

TEST_F(CollectorTest, AYoungStructStoredInAnOldOneSurvivesAGenerationZeroCollection) {
    GC_SetAllocationGeneration(4);
    BRObjectBase* old = NewStruct();
    GlobalObjectContainer_Add(old);
    GC_SetAllocationGeneration(0);
    BRObjectBase* young = NewStruct();
    CWeakRef* probe = Watch(young);
    old->AddObject(Id("young"), young, 0);
    GC_Collect(0);
    EXPECT_TRUE(Alive(probe));
    // Dropping the reference: the next full collection frees it.
    old->AddReal(Id("young"), 0, 0);
    GC_Collect(4);
    EXPECT_FALSE(Alive(probe));
}

// Young objects an old container held once and dropped since are no roots: a generation-0
// collection frees them, and the container, found holding nothing young, leaves the young sets.
TEST_F(CollectorTest, AYoungStructAnOldOneDroppedDiesInAGenerationZeroCollection) {
    GC_SetAllocationGeneration(4);
    BRObjectBase* old = NewStruct();
    GlobalObjectContainer_Add(old);
    GC_SetAllocationGeneration(0);
    std::vector<CWeakRef*> dropped;
    for (int i = 0; i < 3; ++i) {
        BRObjectBase* young = NewStruct();
        dropped.push_back(Watch(young));
        old->AddObject(Id("cur"), young, 0); // each store replaces the one before
    }
    CWeakRef* kept = Watch(old->FindVar(Id("cur"))->pObj);
    GC_Collect(0);
    for (CWeakRef* probe : {dropped[0], dropped[1]}) EXPECT_FALSE(Alive(probe));
    EXPECT_TRUE(Alive(kept));
    EXPECT_TRUE(g_GC.generations[0].rememberedSet->Contains(old));

    old->AddReal(Id("cur"), 0, 0);
    GC_Collect(0);
    EXPECT_FALSE(Alive(kept));
    EXPECT_FALSE(g_GC.generations[0].rememberedSet->Contains(old));
    EXPECT_TRUE(g_GC.generations[3].rememberedSet->Contains(old)); // not collected: kept
    const char* message = nullptr;
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
    // A new store puts it back.
    BRObjectBase* again = NewStruct();
    old->AddObject(Id("cur"), again, 0);
    EXPECT_TRUE(g_GC.generations[0].rememberedSet->Contains(old));
    GC_Collect(0);
    EXPECT_EQ(old->FindVar(Id("cur"))->pObj, again);
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
}

TEST_F(CollectorTest, TheHeapCheckCatchesAStoreThatSkippedTheBarrier) {
    GC_SetAllocationGeneration(4);
    BRObjectBase* old = NewStruct();
    GlobalObjectContainer_Add(old);
    GC_SetAllocationGeneration(0);
    RValue* cell = BRObjectBase_FindOrAddVar(old, Id("hidden"));
    RValue_InitObject(cell, NewStruct()); // no container pushed, no barrier
    const char* message = nullptr;
    EXPECT_FALSE(GC_CheckHeap(&message));
    EXPECT_NE(std::string(message).find("not remembered"), std::string::npos) << message;
    RValue_InitUndefined(cell);
}

TEST_F(CollectorTest, AnObjectCreatedDuringACollectionSurvivesIt) {
    ReachableChain(20000);
    GC_Collect(4); // promote nothing further; start from a settled heap
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 3;
    GC_Collect(-1);
    ASSERT_EQ(GC_CollectionState(), 1) << "the first step should stop inside marking";
    BRObjectBase* born = NewStruct(); // unreachable, but born in this cycle
    CWeakRef* probe = Watch(born);
    FinishCycle();
    EXPECT_TRUE(Alive(probe));
    GC_Collect(4); // the survivor was promoted with the rest
    EXPECT_FALSE(Alive(probe));
}

TEST_F(CollectorTest, MarkingSpreadOverStepsKeepsWhatWasStoredMeanwhile) {
    BRObjectBase* tail = nullptr;
    BRObjectBase* head = ReachableChain(20000, &tail);
    BRObjectBase* moved = NewStruct();
    CWeakRef* probe = Watch(moved);
    tail->AddObject(Id("moved"), moved, 0);
    GC_Collect(4);
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 3;
    GC_Collect(-1);
    ASSERT_EQ(GC_CollectionState(), 1);
    ASSERT_EQ(head->m_markStamp, GC_CurrentCycle());
    ASSERT_NE(tail->m_markStamp, GC_CurrentCycle());
    // The only reference moves from the unmarked tail to the marked head.
    head->AddObject(Id("moved"), moved, 0);
    tail->AddReal(Id("moved"), 0, 0);
    FinishCycle();
    EXPECT_TRUE(Alive(probe));
}

int g_DisposeCalls = 0;
BRObjectBase* g_Resurrect = nullptr;
RValue& CountDispose(BRObjectBase* self, BRObjectBase*, RValue& result, int32_t, RValue**) {
    ++g_DisposeCalls;
    if (g_Resurrect == self) GlobalObjectContainer_Add(self);
    return result;
}

RValue& ThrowingDispose(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    ++g_DisposeCalls;
    ReportRuntimeErrorText("dispose failed");
    return result;
}

BRObjectBase* NewDisposable(CompiledScriptFunction dispose = CountDispose) {
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    ScopedRValue method;
    Method_Create(&method, dispose, nullptr);
    object->AddValueByName("@@Dispose@@", &method, 0);
    return object;
}

TEST_F(CollectorTest, ADisposeMethodRunsOnceAndALaterCycleFreesItsObject) {
    Runner_SetRunning(true);
    g_DisposeCalls = 0;
    BRObjectBase* disposable = NewDisposable();
    BRObjectBase* reached = NewStruct();
    disposable->AddObject(Id("child"), reached, 0);
    BRObjectBase* garbage = NewStruct();
    CWeakRef* probe = Watch(disposable);
    CWeakRef* reachedProbe = Watch(reached);
    CWeakRef* garbageProbe = Watch(garbage);

    GC_Collect(0);
    EXPECT_EQ(g_DisposeCalls, 1);
    EXPECT_TRUE(Alive(probe));
    EXPECT_TRUE(Alive(reachedProbe));  // whatever the disposed object reaches survives with it
    EXPECT_FALSE(Alive(garbageProbe)); // the cycle still sweeps the rest
    GC_Collect(0);
    EXPECT_EQ(g_DisposeCalls, 1);
    EXPECT_FALSE(Alive(probe));
    EXPECT_FALSE(Alive(reachedProbe));
}

TEST_F(CollectorTest, ADisposeMethodThatResurrectsItsObjectKeepsIt) {
    Runner_SetRunning(true);
    g_DisposeCalls = 0;
    BRObjectBase* disposable = NewDisposable();
    g_Resurrect = disposable;
    CWeakRef* probe = Watch(disposable);
    GC_Collect(0);
    GC_Collect(0);
    GC_Collect(4);
    g_Resurrect = nullptr;
    EXPECT_EQ(g_DisposeCalls, 1);
    EXPECT_TRUE(Alive(probe));
    // Unreachable again later: its flag was cleared by marking, so it is disposed again.
    GlobalObjectContainer_Remove(disposable);
    GC_Collect(4);
    GC_Collect(4);
    EXPECT_EQ(g_DisposeCalls, 2);
    EXPECT_FALSE(Alive(probe));
}

TEST_F(CollectorTest, ADisposeErrorReachesTheCallerOnceTheCycleIsComplete) {
    Runner_SetRunning(true);
    g_DisposeCalls = 0;
    NewDisposable(ThrowingDispose);
    NewDisposable(CountDispose);
    CWeakRef* garbage = Watch(NewStruct());
    EXPECT_THROW(GC_Collect(0), RuntimeErrorException);
    EXPECT_EQ(g_DisposeCalls, 2);
    EXPECT_FALSE(Alive(garbage));
    EXPECT_EQ(GC_CollectionState(), 0);
    GC_Collect(0); // both disposed objects go now, without further calls
    EXPECT_EQ(g_DisposeCalls, 2);
}

// A game that drops a disposable object every frame must not grow without bound.
TEST_F(CollectorTest, DroppingDisposableObjectsEveryFrameKeepsTheHeapBounded) {
    Runner_SetRunning(true);
    g_DisposeCalls = 0;
    const int32_t before = GC_LiveObjectCount();
    for (int frame = 0; frame < 200; ++frame) {
        NewDisposable();
        for (int i = 0; i < 10; ++i) NewStruct();
        GC_Collect(0);
    }
    EXPECT_EQ(g_DisposeCalls, 200);
    EXPECT_LT(GC_LiveObjectCount() - before, 50);
}

TEST_F(CollectorTest, DeadStructsAndTheirArraysAreFreedInAnyOrder) {
    // The struct takes the lower slot, so the sweep meets the array wrapper first.
    for (int round = 0; round < 2; ++round) {
        BRObjectBase* holder = NewStruct();
        {
            RValueArray* array = Array_Create();
            Array_SetLength(array, 3);
            RValue_SetString(&array->items[0], "element");
            array->items[1].kind = VALUE_ARRAY;
            array->items[1].pArray = Array_Create(); // the inner array's creation count moves here
            ScopedRValue value;
            value.kind = VALUE_ARRAY;
            value.pArray = array; // takes the creation count
            holder->AddValue(Id("items"), &value, 0);
        }
        CWeakRef* probe = Watch(holder);
        if (round == 1) GC_StartThread();
        GC_SetTargetFrameTime(1000000);
        g_GC.nextGeneration = 0;
        FinishCycle();
        GC_FullCollect();
        EXPECT_FALSE(Alive(probe));
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
    }
}

// A global object forgotten at game end is no root any more, yet it holds its arrays until a full
// collection frees it: the collections of the generations between keep them (freed first, an array
// would leave the global a dangling element whose release writes the freed record), and the full
// collection frees the global and its arrays together.
TEST_F(CollectorTest, AForgottenGlobalObjectKeepsItsArraysUntilItIsFreedItself) {
    BRObjectBase* global = GlobalObject_Create(0);
    CWeakRef* arrayProbe = nullptr;
    {
        ScopedRValue value;
        value.kind = VALUE_ARRAY;
        value.pArray = Array_Create();
        global->AddValue(Id("list"), &value, 0);
        arrayProbe = Watch(value.pArray->wrapper);
    }
    CWeakRef* globalProbe = Watch(global);
    GlobalObject_Forget();
    for (int32_t generation = 0; generation < GC_GENERATION_COUNT - 1; ++generation) {
        GC_Collect(generation);
        EXPECT_TRUE(Alive(arrayProbe)) << generation;
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << generation << ": " << message;
    }
    GC_FullCollect();
    EXPECT_FALSE(Alive(globalProbe));
    EXPECT_FALSE(Alive(arrayProbe));
}

TEST_F(CollectorTest, WithTheThreadStringsAreReleasedOnlyByProcessFreeLists) {
    GC_StartThread();
    ASSERT_TRUE(GC_ThreadRunning());
    GC_SetTargetFrameTime(1000000);
    BRObjectBase* object = NewStruct();
    RValue* cell = object->AddString(Id("text"), "held by a dead struct", 0);
    RefCountedString* record = cell->pString;
    RefString_AddRef(record);
    BRObjectBase* arrayHolder = NewStruct();
    ScopedRValue arrayValue;
    arrayValue.kind = VALUE_ARRAY;
    arrayValue.pArray = Array_Create();
    Array_SetLength(arrayValue.pArray, 1);
    RValue_SetStringRecord(&arrayValue.pArray->items[0], record);
    arrayHolder->AddValue(Id("list"), &arrayValue, 0);
    RValue_AssignUndefined(&arrayValue);
    CWeakRef* probe = Watch(object);
    EXPECT_EQ(record->count, 3);

    g_GC.nextGeneration = 0;
    FinishCycle(); // not forced: the dead objects go to the thread
    EXPECT_FALSE(Alive(probe));
    GC_WaitForThread();
    EXPECT_EQ(record->count, 3); // the thread only queued the releases
    GC_ProcessFreeLists();
    EXPECT_EQ(record->count, 1);
    // The array wrapper itself is deleted by the thread's next pass.
    EXPECT_EQ(g_GC.pool.arrayCount, 1);
    FinishCycle();
    GC_WaitForThread();
    EXPECT_EQ(g_GC.pool.arrayCount, 0);
    GC_ProcessFreeLists();
    RefString_Release(record);
}

// A dead array's storage goes back in the thread's pass that releases its elements when none of
// them waits on the main thread's release list (nothing reads the storage again); one holding a
// string keeps it until the list has been processed and a later pass deletes the record.
TEST_F(CollectorTest, WithTheThreadADeadArrayGivesBackItsStorageOnceNothingReadsIt) {
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    for (bool withString : {false, true}) {
        BRObjectBase* holder = NewStruct();
        ScopedRValue value;
        value.kind = VALUE_ARRAY;
        value.pArray = Array_Create();
        RValueArray* record = value.pArray;
        Array_SetLength(record, 5000);
        for (int i = 0; i < 5000; ++i) RValue_AssignReal(&record->items[i], i * 0.5);
        if (withString) RValue_SetString(&record->items[7], "element");
        holder->AddValue(Id("list"), &value, 0);
        RValue_AssignUndefined(&value);
        CWeakRef* probe = Watch(holder);
        g_GC.nextGeneration = 0;
        FinishCycle();
        EXPECT_FALSE(Alive(probe)) << withString;
        GC_WaitForThread();
        ASSERT_EQ(g_GC.pool.arrayCount, 1) << withString; // the record waits for the next pass
        EXPECT_EQ(record->length, 0) << withString;
        EXPECT_EQ(record->items == nullptr, !withString) << withString;
        GC_ProcessFreeLists();
        g_GC.nextGeneration = 0;
        FinishCycle();
        GC_WaitForThread();
        EXPECT_EQ(g_GC.pool.arrayCount, 0) << withString;
        GC_ProcessFreeLists();
    }
}

TEST_F(CollectorTest, ThreadPathRecyclesShellsAndCells) {
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    std::vector<CWeakRef*> probes;
    for (int i = 0; i < 100; ++i) {
        BRObjectBase* object = NewStruct();
        object->AddString(Id("s"), "x", 0);
        object->AddObject(Id("o"), NewStruct(), 0);
        if (i % 10 == 0) probes.push_back(Watch(object));
    }
    ScopedRValue method;
    Method_Create(&method, CountDispose, NewStruct());
    RValue_AssignUndefined(&method);
    g_GC.nextGeneration = 0;
    FinishCycle();
    for (CWeakRef* p : probes) EXPECT_FALSE(Alive(p));
    GC_WaitForThread();
    GC_ProcessFreeLists();
    const int32_t recycled = BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT);
    EXPECT_GE(recycled, 200);
    // A recycled record comes back as a fresh struct: no prototype, no variables, a slot.
    for (int32_t i = 0; i < recycled; ++i) {
        BRObjectBase* object = NewStruct();
        ASSERT_EQ(object->m_prototype, nullptr) << i;
        ASSERT_EQ(object->FindVar(Id("s")), nullptr) << i;
        ASSERT_GE(object->m_slot, 0) << i;
    }
    // Switching the thread off takes effect at the next sweep.
    GC_SetThreadEnabled(false);
    EXPECT_TRUE(GC_IsThreadEnabled());
    FinishCycle();
    EXPECT_FALSE(GC_IsThreadEnabled());
}

// A pass of the collector thread that is back holds the records it freed: a reuse list that runs
// dry takes them (and their cells) at once, within a few records built, not at the next step.
TEST_F(CollectorTest, WithTheThreadADryReuseListTakesBackAFinishedPass) {
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    const int32_t x = Id("x");
    for (int i = 0; i < 300; ++i) NewStruct()->AddReal(x, i, 0); // garbage at once
    g_GC.nextGeneration = 0;
    FinishCycle();
    GC_WaitForThread(); // the pass is done, its results still in the thread's pool
    BRObjectBase_PurgeReuseLists();
    const int32_t returned = g_GC.pool.shellCount[OBJECT_KIND_STRUCT];
    ASSERT_GE(returned, 300);
    const int32_t cells = ValueCell_FreeListCount();
    int32_t built = 0;
    while (BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT) == 0 && built < 100) {
        NewStruct();
        ++built;
    }
    EXPECT_LT(built, 100);
    EXPECT_EQ(BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT), returned - 1);
    EXPECT_EQ(g_GC.pool.shellCount[OBJECT_KIND_STRUCT], 0);
    EXPECT_GE(ValueCell_FreeListCount(), cells + 300);
    EXPECT_EQ(g_GC.handedCount, 0);
}

// A long pass hands its struct records and their cells back in parts as it goes: a reuse list that
// runs dry takes the part waiting before the pass is done, and the pass's end brings the rest.
TEST_F(CollectorTest, ALongPassHandsItsStructRecordsBackInParts) {
    g_GC.threadStarted = true; // no thread: GC_RunThreadPassHere does its passes
    GC_SetTargetFrameTime(1000000);
    const int32_t x = Id("x");
    for (int i = 0; i < 3000; ++i) NewStruct()->AddReal(x, i, 0); // garbage at once
    g_GC.nextGeneration = 0;
    FinishCycle();
    ASSERT_TRUE(GC_RunThreadPassHere());
    BRObjectBase_PurgeReuseLists();
    const int32_t rest = g_GC.pool.shellCount[OBJECT_KIND_STRUCT];
    const int32_t cells = ValueCell_FreeListCount();
    NewStruct();
    const int32_t part = BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT) + 1;
    EXPECT_GE(part, 1000);
    EXPECT_EQ(part + rest, 3000);
    EXPECT_EQ(g_GC.pool.shellCount[OBJECT_KIND_STRUCT], rest); // the rest waits for the pass's end
    EXPECT_GE(ValueCell_FreeListCount(), cells + part);
    GC_ProcessFreeLists();
    EXPECT_EQ(BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT), 2999);
    g_GC.threadStarted = false;
}

// Steps that each make many structs get the collector thread to build new records ahead; once the
// reuse list is empty, a struct is made from one of them exactly as from a recycled record, and the
// batch's free cells join the main list. Stopping the thread deletes what is left.
TEST_F(CollectorTest, WithTheThreadABusyProgramTakesStructsFromTheReserve) {
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    const int32_t x = Id("x");
    for (int step = 0; step < 4; ++step) {
        for (int i = 0; i < 2000; ++i) NewStruct()->AddReal(x, i, 0); // one cell each, garbage at once
        GC_Collect(-1);
        if (step == 0) GC_DrainThread(); // what came back tells the cells per record
    }
    for (int wait = 0; wait < 10000 && ObjectReserve_ReadyRecords() == 0; ++wait) Thread_SleepMs(1);
    ASSERT_GT(ObjectReserve_ReadyRecords(), 0);
    GC_DrainThread();
    BRObjectBase_PurgeReuseLists();
    const int32_t cells = ValueCell_FreeListCount();

    BRObjectBase* object = NewStruct();
    EXPECT_EQ(BRObjectBase_ReuseListLength(OBJECT_KIND_STRUCT), OBJECT_RESERVE_BATCH - 1);
    EXPECT_EQ(ValueCell_FreeListCount(), cells + OBJECT_RESERVE_BATCH); // one per record, as returned
    ASSERT_NE(object->m_variables, nullptr);
    EXPECT_EQ(object->m_variables->m_capacity, 8);
    EXPECT_EQ(object->m_variables->m_count, 0);
    for (int32_t e = 0; e < 8; ++e) EXPECT_EQ(object->m_variables->m_entries[e].hash, 0) << e;
    EXPECT_EQ(object->m_prototype, nullptr); // the ahead link is gone
    EXPECT_EQ(object->m_className, nullptr);
    EXPECT_EQ(object->m_flags, OBJFLAG_EXTENSIBLE);
    EXPECT_EQ(object->m_objectKind, OBJECT_KIND_STRUCT);
    EXPECT_EQ(object->m_slotCount, OBJECT_DEFAULT_SLOT_COUNT);
    EXPECT_EQ(object->m_creationCycle, GC_CurrentCycle());
    EXPECT_EQ(g_ObjectSlotTable.slots[object->m_slot], object);
    RValue* cell = object->GetOwnVarRef(x);
    EXPECT_EQ(cell->kind, VALUE_UNSET);
    EXPECT_EQ(object->FindVar(x), cell);

    GC_StopThread();
    EXPECT_EQ(ObjectReserve_ReadyRecords(), 0);
}

TEST_F(CollectorTest, GenerationTwoCollectionsPromoteAndCompact) {
    BRObjectBase* keeper = NewStruct();
    GlobalObjectContainer_Add(keeper);
    std::vector<CWeakRef*> probes = MakeSomeKept(keeper, 400, 4);
    GC_Collect(2);
    for (CWeakRef* p : probes) {
        ASSERT_TRUE(Alive(p));
        EXPECT_EQ(p->m_target->m_generation, 1);
    }
    const char* message = nullptr;
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
    GC_Collect(3);
    for (CWeakRef* p : probes) EXPECT_EQ(p->m_target->m_generation, 2);
    GC_Collect(0); // the remembered sets followed the promotion
    for (CWeakRef* p : probes) EXPECT_TRUE(Alive(p));
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
}

// A long compaction is walked in chunks, on this thread alone or shared with the collector thread:
// the objects, their generations and the generations' slot ranges come out as the one walk leaves
// them, over a range of two generations with holes and a promotion.
TEST_F(CollectorTest, ACompactionInChunksMovesAndPromotesLikeTheOneWalk) {
    struct Layout {
        std::vector<std::pair<int32_t, int32_t>> kept; // slot and generation of each kept object
        std::vector<std::pair<int32_t, int32_t>> ranges;
        int32_t used;
        bool operator==(const Layout&) const = default;
    };
    auto run = [this](int32_t sharedSlots, bool thread) {
        if (thread) GC_StartThread();
        g_GC.settings.sharedCompactionSlots = sharedSlots;
        BRObjectBase* dropped = NewStruct();
        BRObjectBase* keeper = NewStruct();
        BRObjectBase* youngKeeper = NewStruct();
        GlobalObjectContainer_Add(dropped);
        GlobalObjectContainer_Add(keeper);
        GlobalObjectContainer_Add(youngKeeper);
        std::vector<CWeakRef*> kept = MakeSomeKept(keeper, 12000, 5);
        MakeSomeKept(dropped, 12000, 2);
        GC_Collect(2); // generation 1, with the dropped ones among them
        std::vector<CWeakRef*> young = MakeSomeKept(youngKeeper, 20000, 3);
        kept.insert(kept.end(), young.begin(), young.end());
        GlobalObjectContainer_Remove(dropped);
        GC_Collect(2); // holes among generation 1; generation 0 promoted and moved down
        Layout layout;
        for (CWeakRef* p : kept) layout.kept.emplace_back(p->m_target->m_slot, p->m_target->m_generation);
        for (const GCGeneration& generation : g_GC.generations)
            layout.ranges.emplace_back(generation.lowestSlot, generation.highestSlot);
        layout.used = g_ObjectSlotTable.used;
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
        GlobalObjectContainer_Remove(keeper);
        GlobalObjectContainer_Remove(youngKeeper);
        for (CWeakRef* p : kept) GlobalObjectContainer_Remove(p);
        g_GC.settings.sharedCompactionSlots = GCSettings{}.sharedCompactionSlots;
        GC_StopThread();
        Clean();
        return layout;
    };
    const Layout oneWalk = run(INT32_MAX, false);
    ASSERT_EQ(oneWalk.kept.size(), 2400u + 6667u);
    EXPECT_EQ(oneWalk.kept.back().second, 1);
    for (const auto& [slots, thread] : {std::pair{0, false}, std::pair{0, true}, std::pair{3000, true}}) {
        SCOPED_TRACE(testing::Message() << "shared from " << slots << (thread ? " with the thread" : ""));
        EXPECT_TRUE(run(slots, thread) == oneWalk);
    }
}

TEST_F(CollectorTest, SmallCollectionsChooseGenerationZeroAndStatsReport) {
    for (int i = 0; i < 50; ++i) NewStruct();
    GC_Collect(-1);
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 0);
    EXPECT_EQ(stats.objectsCollected, 50);
    EXPECT_EQ(stats.numGenerations, 5);
    GC_Collect(-1);
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 0);
    GC_RequestCollect();
    GC_SetCollectAllowed(false);
    GC_Collect(-1); // a requested collection runs even while collection is not allowed
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 3);
    GC_Collect(-1);
    GC_GetStats(&stats);
    EXPECT_EQ(stats.objectsTouched, 0); // nothing ran
}

// A seeded mutator over many frames: objects are made, linked, moved between holders of every
// generation and dropped while the collector marks in small steps and the thread frees. After every
// step the heap check passes and every object the model says is reachable is still in the object
// table carrying its own tag.
TEST_F(CollectorTest, RandomMutatorNeverLosesAReachableObject) {
    for (bool thread : {false, true}) {
        if (thread) GC_StartThread();
        GC_SetTargetFrameTime(20);
        uint32_t seed = 12345;
        auto random = [&](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        const int32_t tag = Id("tag");
        const int32_t slotIds[4] = {Id("s0"), Id("s1"), Id("s2"), Id("s3")};
        std::unordered_map<BRObjectBase*, std::vector<BRObjectBase*>> children; // the model
        std::unordered_map<BRObjectBase*, double> tags;
        std::vector<BRObjectBase*> roots;
        double nextTag = 1;
        auto make = [&] {
            BRObjectBase* o = NewStruct();
            o->AddReal(tag, nextTag, 0);
            tags[o] = nextTag++;
            children[o].assign(4, nullptr);
            return o;
        };
        for (int g = 0; g < 5; ++g) {
            GC_SetAllocationGeneration(g);
            BRObjectBase* root = make();
            GlobalObjectContainer_Add(root);
            roots.push_back(root);
        }
        GC_SetAllocationGeneration(0);
        ReachableChain(20000); // ballast: marking spreads over several steps
        std::vector<BRObjectBase*> reachable = roots;
        int markingFrames = 0;
        for (int frame = 0; frame < 300; ++frame) {
            for (int op = 0; op < 200; ++op) {
                BRObjectBase* holder = reachable[random(static_cast<uint32_t>(reachable.size()))];
                const uint32_t slot = random(4);
                BRObjectBase* stored = nullptr;
                switch (random(3)) {
                case 0:
                    stored = make();
                    break;
                case 1:
                    stored = reachable[random(static_cast<uint32_t>(reachable.size()))];
                    break;
                default:
                    break; // drop
                }
                if (stored)
                    holder->AddObject(slotIds[slot], stored, 0);
                else
                    holder->AddValue(slotIds[slot], &kUndefinedValue, 0);
                children[holder][slot] = stored;
            }
            if (frame % 50 == 49)
                GC_Collect(static_cast<int32_t>(random(5)));
            else
                GC_Collect(-1);
            if (GC_CollectionState() == 1) ++markingFrames;
            // The model's reachable set.
            std::unordered_set<BRObjectBase*> seen(roots.begin(), roots.end());
            reachable.assign(roots.begin(), roots.end());
            for (size_t i = 0; i < reachable.size(); ++i) {
                for (BRObjectBase* c : children[reachable[i]]) {
                    if (c && seen.insert(c).second) reachable.push_back(c);
                }
            }
            for (BRObjectBase* o : reachable) {
                ASSERT_GE(o->m_slot, 0) << "frame " << frame;
                ASSERT_EQ(g_ObjectSlotTable.slots[o->m_slot], o) << "frame " << frame;
                ASSERT_EQ(o->FindVar(tag)->val, tags[o]) << "frame " << frame;
            }
            for (auto it = children.begin(); it != children.end();) {
                if (seen.count(it->first))
                    ++it;
                else
                    it = children.erase(it);
            }
            const char* message = nullptr;
            if (frame % 10 == 0) {
                ASSERT_TRUE(GC_CheckHeap(&message)) << "frame " << frame << ": " << message;
            }
        }
        EXPECT_GT(markingFrames, 50); // the cycles really spread over steps
        for (BRObjectBase* root : roots) GlobalObjectContainer_Remove(root);
        GC_StopThread();
        GC_FullCollect();
    }
}

// One step of 1 µs with no minimum work: the cycle can only spread over many steps.
void TinyStep() {
    g_GC.allocatedSinceStep = 0;
    g_GC.minimumWork = 0;
    GC_Collect(-1);
}

// Weak reference "ref" read as a script reads it.
bool RefReadsUndefined(CWeakRef* probe) {
    RValue* cell = BRObjectBase_FindVarByName(probe, "ref");
    ScopedRValue out;
    RValue_ReadAccessor(&out, cell, probe, ARRAY_INDEX_WHOLE);
    return out.kind == VALUE_UNDEFINED;
}

// The sweep does not wait for a busy thread: the next cycle sweeps into the batch behind what is
// left of the previous one, so one batch carries two cycles. An array whose wrapper went to the
// thread before its dead holder (one cycle, two batches) keeps its record until the holder's value
// is released, however the batches fall (AddressSanitizer sees the other order). The test plays the
// thread: its passes run when the test says.
TEST_F(CollectorTest, ABatchSpanningTwoCyclesKeepsArrayRecordsUntilTheirHoldersAreReleased) {
    const int32_t list = Id("list");
    BRObjectBase* holder = NewStruct();
    for (int i = 0; i < 200; ++i) NewStruct(); // between the two: the sweep meets the array first
    {
        ScopedRValue value;
        value.kind = VALUE_ARRAY;
        value.pArray = Array_Create();
        Array_SetLength(value.pArray, 1);
        RValue_SetString(&value.pArray->items[0], "element");
        holder->AddValue(list, &value, 0);
    }
    CWeakRef* probe = Watch(holder);
    g_GC.threadStarted = true; // no thread: GC_RunThreadPassHere does its passes
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 0;
    int steps = 0;
    do {
        TinyStep();
        ++steps;
    } while (GC_CollectionState() != 0);
    ASSERT_GT(steps, 2);             // the sweep spread over steps ...
    ASSERT_TRUE(GC_ThreadPending()); // ... the first batch went, the thread "busy" since
    ASSERT_GT(g_GC.batch.count, 0);  // and the holder waits in the next batch
    for (int i = 0; i < 200; ++i) NewStruct();
    g_GC.nextGeneration = 0;
    do TinyStep();
    while (GC_CollectionState() != 0); // the next cycle sweeps behind it
    EXPECT_EQ(g_GC.batchFirstCycle + 1, g_GC.batchCycle);
    while (GC_RunThreadPassHere() || g_GC.batch.count > 0) GC_HandOverBatch(false);
    GC_ProcessFreeLists();
    EXPECT_FALSE(Alive(probe));
    g_GC.nextGeneration = 0;
    FinishCycle(); // a pass of a later cycle deletes the queued wrapper
    while (GC_RunThreadPassHere() || g_GC.batch.count > 0) GC_HandOverBatch(false);
    GC_ProcessFreeLists();
    EXPECT_EQ(g_GC.pool.arrayCount, 0);
    g_GC.threadStarted = false;
}

// Stores made while a young collection is spread over steps (during the marking, the gathering,
// the sweep or the walk that does both), into an old struct or an old array: a struct made
// meanwhile and a young struct moved there from the only place that held it survive the cycle,
// and the next young collection finds them through the old holder.
TEST_F(CollectorTest, StoresBetweenTheStepsOfACycleKeepWhatTheyStore) {
    Code_Variable_Init(0, 8, 0); // no dispose method's name: the walk can be taken
    enum Phase { MARKING, GATHERING, SWEEPING, WALKING };
    struct Case {
        Phase phase;
        bool intoArray;
        const char* name;
    };
    const Case cases[] = {
        {MARKING, false, "marking, into a struct"},     {MARKING, true, "marking, into an array"},
        {GATHERING, false, "gathering, into a struct"}, {GATHERING, true, "gathering, into an array"},
        {SWEEPING, false, "sweeping, into a struct"},   {SWEEPING, true, "sweeping, into an array"},
        {WALKING, false, "walking, into a struct"},     {WALKING, true, "walking, into an array"},
    };
    auto inPhase = [](Phase phase) {
        if (GC_CollectionState() != 1) return false;
        switch (phase) {
        case MARKING:
            return g_GC.sweep.phase == GC_SWEEP_NONE;
        case GATHERING:
            return g_GC.sweep.phase == GC_SWEEP_GATHER;
        case SWEEPING:
            return g_GC.sweep.phase == GC_SWEEP_CANDIDATES && g_GC.sweep.cursor > 0;
        case WALKING:
            return g_GC.sweep.phase == GC_SWEEP_WALK;
        }
        return false;
    };
    const int32_t list = Id("list");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GC_SetSweepWalk(c.phase == WALKING);
        GC_SetAllocationGeneration(4);
        BRObjectBase* holder = NewStruct();
        GlobalObjectContainer_Add(holder);
        AddArray(holder, list, 2);
        GC_SetAllocationGeneration(0);
        holder->AddObject(Id("young"), NewStruct(), 0); // the holder is a root of young collections
        BRObjectBase* tail = nullptr;
        BRObjectBase* chain = ReachableChain(5000, &tail); // marking takes steps
        BRObjectBase* moved = NewStruct();
        tail->AddObject(Id("moved"), moved, 0);
        for (int i = 0; i < 20000; ++i) NewStruct(); // so do the gathering and the sweep
        CWeakRef* movedProbe = Watch(moved);

        GC_SetTargetFrameTime(1);
        g_GC.nextGeneration = 0;
        do TinyStep();
        while (GC_CollectionState() != 0 && !inPhase(c.phase));
        ASSERT_TRUE(inPhase(c.phase));
        BRObjectBase* made = NewStruct();
        CWeakRef* madeProbe = Watch(made);
        if (c.intoArray) {
            RValue* items = holder->FindVar(list);
            RValue value;
            RValue_InitObject(&value, made);
            Array_SetElement(items, &value, holder, 0);
            RValue_InitObject(&value, moved);
            Array_SetElement(items, &value, holder, 1);
        } else {
            holder->AddObject(Id("made"), made, 0);
            holder->AddObject(Id("moved"), moved, 0);
        }
        tail->AddReal(Id("moved"), 0, 0);
        do TinyStep();
        while (GC_CollectionState() != 0);
        EXPECT_TRUE(Alive(madeProbe));
        EXPECT_TRUE(Alive(movedProbe));
        g_GC.nextGeneration = 0;
        FinishCycle();
        EXPECT_TRUE(Alive(madeProbe));
        EXPECT_TRUE(Alive(movedProbe));
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;

        GlobalObjectContainer_Remove(holder);
        GlobalObjectContainer_Remove(chain);
        GlobalObjectContainer_Remove(madeProbe);
        GlobalObjectContainer_Remove(movedProbe);
        GC_FullCollect();
        GC_SetTargetFrameTime(100);
    }
}

// A forced collection completes a sweep under way on this thread: the dead values that sweep
// already gave the thread are released first, so an array freed here does not go before a dead
// holder's release of it (AddressSanitizer sees the other order).
TEST_F(CollectorTest, AForcedCollectionReleasesWhatTheThreadHoldsBeforeFreeingHere) {
    BRObjectBase* first = NewStruct(); // the array's wrapper lands after it, below the holder
    ScopedRValue value;
    value.kind = VALUE_ARRAY;
    value.pArray = Array_Create();
    Array_SetLength(value.pArray, 1);
    RValue_SetString(&value.pArray->items[0], "element");
    for (int i = 0; i < 200; ++i) NewStruct();
    BRObjectBase* holder = NewStruct(); // the sweep meets it first
    holder->AddValue(Id("list"), &value, 0);
    first->AddValue(Id("list"), &value, 0);
    RValue_AssignUndefined(&value);
    CWeakRef* probe = Watch(holder);
    g_GC.threadStarted = true; // no thread: its passes run when the test (or a wait) says
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 0;
    do TinyStep();
    while (Alive(probe) && GC_CollectionState() != 0);
    ASSERT_EQ(GC_CollectionState(), 1); // mid-sweep: the holder went to the thread, the array not yet
    GC_Collect(0);
    GC_DrainThread();
    EXPECT_FALSE(Alive(probe));
    g_GC.threadStarted = false;
}

// Gathering and sweeping stop at the budget like marking: a cycle over much garbage takes many
// steps. Meanwhile its candidates are condemned: a weak reference to one already reads undefined,
// and the heap check passes mid-sweep.
TEST_F(CollectorTest, SweepingSpreadsOverStepsAndCondemnsItsCandidates) {
    Code_Variable_Init(0, 8, 0); // no dispose method's name: the walk can be taken
    for (int run = 0; run < 4; ++run) {
        const bool thread = run & 1;
        const bool walk = run & 2;
        SCOPED_TRACE(thread ? "with the thread" : "without the thread");
        SCOPED_TRACE(walk ? "in one walk" : "gathered first");
        GC_SetSweepWalk(walk);
        if (thread) GC_StartThread();
        BRObjectBase* tail = nullptr;
        ReachableChain(2000, &tail);
        CWeakRef* live = Watch(tail);
        std::vector<CWeakRef*> garbage;
        for (int i = 0; i < 30000; ++i) {
            BRObjectBase* object = NewStruct();
            object->AddReal(Id("n"), i, 0);
            if (i % 1000 == 0) garbage.push_back(Watch(object));
        }
        GC_SetTargetFrameTime(1);
        g_GC.nextGeneration = 0;
        int steps = 0, condemnedSeen = 0;
        do {
            TinyStep();
            ++steps;
            if (g_GC.sweep.phase == (walk ? GC_SWEEP_WALK : GC_SWEEP_CANDIDATES)) {
                for (CWeakRef* p : garbage) {
                    if (!Alive(p) || !GC_IsCondemned(p->m_target)) continue;
                    ++condemnedSeen;
                    EXPECT_TRUE(RefReadsUndefined(p));
                }
                EXPECT_FALSE(GC_IsCondemned(live->m_target));
                const char* message = nullptr;
                ASSERT_TRUE(GC_CheckHeap(&message)) << message;
            }
        } while (GC_CollectionState() != 0);
        EXPECT_GT(steps, 5);
        EXPECT_GT(condemnedSeen, 0);
        EXPECT_TRUE(Alive(live));
        EXPECT_FALSE(RefReadsUndefined(live));
        for (CWeakRef* p : garbage) EXPECT_FALSE(Alive(p));
        for (CWeakRef* p : garbage) GlobalObjectContainer_Remove(p);
        GlobalObjectContainer_Remove(live);
        GC_StopThread();
        GC_FullCollect();
    }
}

// A long array older than the generations collected is read by runs of elements, a run passed over
// while it holds what it held when last read and nothing that young: a young object put among older
// elements, stored there or moved there within the array (as an in-place sort does), is found.
TEST_F(CollectorTest, ALongOlderArrayFindsAYoungObjectPutAmongItsOlderElements) {
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved within the array" : "stored");
        const int32_t list = Id("list");
        GC_SetAllocationGeneration(2);
        BRObjectBase* holder = NewStruct();
        GlobalObjectContainer_Add(holder);
        AddArray(holder, list, 4096);
        RValue* items = holder->FindVar(list);
        auto store = [&](int32_t index, BRObjectBase* object) {
            RValue value;
            RValue_InitObject(&value, object);
            Array_SetElement(items, &value, holder, index);
        };
        GC_SetAllocationGeneration(1);
        for (int32_t i = 0; i < 4096; i += 16) store(i, NewStruct());
        GC_SetAllocationGeneration(0);
        BRObjectBase* young = NewStruct();
        store(4001, young);
        CWeakRef* youngProbe = Watch(young);
        GC_Collect(0);
        ASSERT_TRUE(Alive(youngProbe));
        ASSERT_NE(items->pArray->wrapper->m_cards, nullptr);
        GC_Collect(0); // read by runs now

        BRObjectBase* other = NewStruct();
        CWeakRef* otherProbe = Watch(other);
        if (moved)
            std::swap(items->pArray->items[4001], items->pArray->items[101]);
        else
            store(101, other);
        GC_Collect(0);
        EXPECT_TRUE(Alive(youngProbe));
        EXPECT_EQ(Alive(otherProbe), !moved);
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;

        GlobalObjectContainer_Remove(holder);
        GlobalObjectContainer_Remove(youngProbe);
        GlobalObjectContainer_Remove(otherProbe);
        GC_FullCollect();
    }
}

// A forced collection finishes the sweep under way (its cycle counts as done) before its own.
TEST_F(CollectorTest, AForcedCollectionFinishesASweepUnderWay) {
    std::vector<CWeakRef*> garbage;
    for (int i = 0; i < 20000; ++i) {
        BRObjectBase* holder = NewStruct();
        AddArray(holder, Id("items"), 2); // dead arrays held by dead structs, swept in any order
        if (i % 500 == 0) garbage.push_back(Watch(holder));
    }
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 0;
    while (g_GC.sweep.phase != GC_SWEEP_CANDIDATES || g_GC.sweep.cursor > g_GC.candidates.count / 2)
        TinyStep();
    const int32_t frame = g_GC.gcFrame;
    GC_Collect(0);
    EXPECT_EQ(g_GC.gcFrame, frame + 2);
    EXPECT_EQ(GC_CollectionState(), 0);
    for (CWeakRef* p : garbage) EXPECT_FALSE(Alive(p));
    const char* message = nullptr;
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
}

// A collection of generation 2 whose compaction walks many slots gives it a step of its own. In
// between nothing is condemned and the heap holds; an object made and stored then is promoted with
// the rest; a forced collection completes the cycle first.
TEST_F(CollectorTest, ALargeCompactionWaitsForAStepOfItsOwn) {
    for (const bool forcedNext : {false, true}) {
        SCOPED_TRACE(forcedNext ? "then a forced collection" : "then a step");
        BRObjectBase* keeper = NewStruct();
        GlobalObjectContainer_Add(keeper);
        std::vector<CWeakRef*> kept = MakeSomeKept(keeper, 20000, 200);
        GC_SetTargetFrameTime(1);
        g_GC.nextGeneration = 2;
        do TinyStep();
        while (GC_CollectionState() != 0 && g_GC.sweep.phase != GC_SWEEP_COMPACT);
        ASSERT_EQ(g_GC.sweep.phase, GC_SWEEP_COMPACT);
        const int32_t frame = g_GC.gcFrame;
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
        for (CWeakRef* p : kept) {
            ASSERT_TRUE(Alive(p));
            EXPECT_FALSE(GC_IsCondemned(p->m_target));
            EXPECT_EQ(p->m_target->m_generation, 0);
        }
        BRObjectBase* made = NewStruct();
        keeper->AddObject(Id("made"), made, 0);
        CWeakRef* madeProbe = Watch(made);
        if (forcedNext)
            GC_Collect(0);
        else
            TinyStep();
        EXPECT_EQ(GC_CollectionState(), 0);
        EXPECT_EQ(g_GC.gcFrame, frame + (forcedNext ? 2 : 1));
        for (CWeakRef* p : kept) EXPECT_EQ(p->m_target->m_generation, 1);
        ASSERT_TRUE(Alive(madeProbe));
        EXPECT_EQ(madeProbe->m_target->m_generation, 1);
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
        GC_Collect(0); // the remembered sets followed the promotion
        EXPECT_TRUE(Alive(madeProbe));
        for (CWeakRef* p : kept) EXPECT_TRUE(Alive(p));

        GlobalObjectContainer_Remove(keeper);
        for (CWeakRef* p : kept) GlobalObjectContainer_Remove(p);
        GlobalObjectContainer_Remove(madeProbe);
        GC_FullCollect();
        GC_SetTargetFrameTime(100);
    }
}

// A young collection compacts its fragmented range and leaves the objects born during its cycle,
// above the range, where they are; the slots it frees are given out again and the heap holds.
TEST_F(CollectorTest, AYoungCompactionLeavesTheObjectsBornDuringItsCycleInPlace) {
    BRObjectBase* keeper = NewStruct();
    GlobalObjectContainer_Add(keeper);
    std::vector<CWeakRef*> kept = MakeSomeKept(keeper, 20000, 100);
    GC_SetTargetFrameTime(1);
    g_GC.nextGeneration = 0;
    TinyStep();
    ASSERT_EQ(GC_CollectionState(), 1);
    BRObjectBase* newborn = NewStruct();
    keeper->AddObject(Id("newborn"), newborn, 0);
    CWeakRef* newbornProbe = Watch(newborn);
    const int32_t slot = newborn->m_slot;
    ASSERT_GE(slot, g_GC.rangeHigh);
    do TinyStep();
    while (GC_CollectionState() != 0);
    EXPECT_EQ(newborn->m_slot, slot);
    for (CWeakRef* p : kept) {
        ASSERT_TRUE(Alive(p));
        EXPECT_LT(p->m_target->m_slot, 1000); // compacted
    }
    const char* message = nullptr;
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
    for (int i = 0; i < 100; ++i) {
        BRObjectBase* object = NewStruct();
        EXPECT_NE(object->m_slot, slot);
        keeper->AddObject(Id("more"), object, 0);
    }
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;
    FinishCycle();
    EXPECT_TRUE(Alive(newbornProbe));
    EXPECT_TRUE(GC_CheckHeap(&message)) << message;

    GlobalObjectContainer_Remove(keeper);
    for (CWeakRef* p : kept) GlobalObjectContainer_Remove(p);
    GlobalObjectContainer_Remove(newbornProbe);
    GC_FullCollect();
    GC_SetTargetFrameTime(100);
}

// The walk that gathers and sweeps at once frees what gathering the candidates first frees, and in
// the same order: the records and slots the next objects get come back in the same sequence.
TEST_F(CollectorTest, TheOneWalkSweepFreesLikeTheGatheredSweep) {
    Code_Variable_Init(0, 8, 0); // no dispose method's name: the walk can be taken
    std::vector<int32_t> order[2];
    int32_t freed[2] = {0, 0};
    for (int walk = 0; walk < 2; ++walk) {
        SCOPED_TRACE(walk ? "in one walk" : "gathered first");
        GC_SetSweepWalk(walk != 0);
        GC_FullCollect();
        GC_Reset();
        BRObjectBase* tail = nullptr;
        BRObjectBase* chain = ReachableChain(300, &tail);
        std::vector<BRObjectBase*> dead;
        for (int i = 0; i < 3000; ++i) {
            BRObjectBase* object = NewStruct();
            if (i % 7 == 0) {
                tail->AddObject(Id("next"), object, 0); // a live one among the dead
                tail = object;
            } else {
                dead.push_back(object);
            }
        }
        GC_SetTargetFrameTime(1);
        g_GC.nextGeneration = 0;
        bool walked = false;
        do {
            TinyStep();
            walked = walked || g_GC.sweep.phase == GC_SWEEP_WALK;
        } while (GC_CollectionState() != 0);
        EXPECT_EQ(walked, walk != 0);
        GCStats stats;
        GC_GetStats(&stats);
        freed[walk] = stats.objectsCollected;
        // Each new object is named by the index of the dead record it reuses, and by its slot.
        for (int i = 0; i < 200; ++i) {
            BRObjectBase* object = NewStruct();
            const auto at = std::find(dead.begin(), dead.end(), object);
            order[walk].push_back(static_cast<int32_t>(at - dead.begin()));
            order[walk].push_back(object->m_slot);
        }
        GlobalObjectContainer_Remove(chain);
        GC_SetTargetFrameTime(100);
    }
    EXPECT_GE(freed[0], 2500);
    EXPECT_EQ(freed[1], freed[0]);
    EXPECT_EQ(order[1], order[0]);
}

// A walk of a generation-2 cycle whose last step would hold a little sweeping and a compaction over
// many slots shares that part out among its earlier steps, so the compaction has a step of its
// own. The cycle still ends in the step the gathered sweep (which shares nothing, at the same units)
// ends in, with the same objects promoted, objects being made between the steps all along.
TEST_F(CollectorTest, AWalkSharesOutItsLastPartAndEndsItsCycleInTheSameStep) {
    Code_Variable_Init(0, 8, 0); // no dispose method's name: the walk can be taken
    int32_t shared = 0;
    for (const int garbage : {9000, 10000, 11000, 12000, 13000}) {
        int32_t steps[2] = {0, 0};
        bool compactedAlone[2] = {false, false};
        int32_t generations[2][GC_GENERATION_COUNT];
        for (int walk = 0; walk < 2; ++walk) {
            SCOPED_TRACE(testing::Message() << garbage << (walk ? " in one walk" : " gathered first"));
            Clean();
            GC_SetSweepWalk(walk != 0);
            BRObjectBase* tail = nullptr;
            BRObjectBase* chain = ReachableChain(300, &tail);
            for (int i = 0; i < garbage; ++i) {
                NewStruct();
                BRObjectBase* kept = NewStruct();
                tail->AddObject(Id("next"), kept, 0);
                tail = kept;
            }
            GC_SetTargetFrameTime(1);
            g_GC.nextGeneration = 2;
            do {
                for (int i = 0; i < 100; ++i) NewStruct(); // a frame's garbage
                g_GC.minimumWork = 0;
                g_GC.allocatedSinceStep = 2000; // every step's minimum: 6000 units
                const bool compacting = g_GC.sweep.phase == GC_SWEEP_COMPACT;
                GC_Collect(-1);
                ++steps[walk];
                compactedAlone[walk] = compactedAlone[walk] || compacting;
            } while (GC_CollectionState() != 0);
            EXPECT_EQ(g_GC.lastGeneration, 2);
            GCStats stats;
            GC_GetStats(&stats);
            std::copy(stats.objectsInGeneration, stats.objectsInGeneration + GC_GENERATION_COUNT,
                      generations[walk]);
            EXPECT_GT(generations[walk][1], garbage);
            const char* message = nullptr;
            EXPECT_TRUE(GC_CheckHeap(&message)) << message;
            GlobalObjectContainer_Remove(chain);
            GC_SetTargetFrameTime(100);
        }
        EXPECT_EQ(steps[1], steps[0]) << garbage;
        EXPECT_TRUE(std::equal(generations[0], generations[0] + GC_GENERATION_COUNT, generations[1]))
            << garbage;
        if (compactedAlone[1] && !compactedAlone[0]) ++shared;
    }
    EXPECT_GT(shared, 0);
}

TEST(CollectorBudget, NegativeTargetFollowsTheFrame) {
    struct Case {
        int64_t target;
        bool active;
        int64_t elapsed;
        int64_t previousWork;
        int64_t expected;
    };
    // 60 fps: 16666 µs a frame.
    const Case cases[] = {
        {100, true, 0, 0, 100},
        {-1, false, 0, 0, 1},
        {-1, true, 1000, 0, 16666 - 1000 - 2000},
        {-1, true, 16000, 0, 1},       // past the end: never below 1
        {-5000, true, 12000, 0, 5000}, // |T| when the frame has less left
        {-1, true, 1000, 6000, 16666 - 1000 - 2000 - (6000 - 500 - 300)},
    };
    for (const Case& c : cases) {
        GC_SetTargetFrameTime(c.target);
        GC_SetFrameTiming(c.active, 60.0, 100000, c.previousWork);
        g_GC.stepStartInFrame = 500;
        g_GC.stepDuration = 300;
        EXPECT_EQ(GC_StepBudget(100000 + c.elapsed), c.expected) << c.target << " " << c.elapsed;
    }
    GC_SetTargetFrameTime(100);
    GC_SetFrameTiming(false, 60.0, 0, 0);
}

TEST(CollectorContainerStack, PopNeverGoesBelowZero) {
    GC_SetEnabled(true);
    BRObjectBase* a = reinterpret_cast<BRObjectBase*>(0x1000);
    GCContainer_Push(a);
    GCContainer_Push(a);
    GCContainer_Pop(3);
    EXPECT_EQ(GCContainer_Depth(), 0);
    EXPECT_EQ(GCContainer_Top(), nullptr);
    GC_SetEnabled(false);
    GCContainer_Push(a); // a no-op while the collector is off
    EXPECT_EQ(GCContainer_Depth(), 0);
    GC_SetEnabled(true);
}

TEST_F(CollectorTest, StressRunsAFullCheckedCollectionAtEverySafePoint) {
    GC_SetStress(true);
    BRObjectBase* root = NewStruct();
    GlobalObjectContainer_Add(root);
    for (int frame = 0; frame < 20; ++frame) {
        BRObjectBase* item = NewStruct();
        root->AddObject(Id("latest"), item, 0);
        item->AddString(Id("name"), "item", 0);
        GC_SafePoint();
        GC_Collect(-1);
    }
    GCStats stats;
    GC_GetStats(&stats);
    EXPECT_EQ(stats.generationCollected, 4);
    GC_SetStress(false);
}

// --- structs whose variables hold nothing to mark ------------------------------------------------

// A struct literal of a number and a text: its variables hold nothing marking follows.
BRObjectBase* PlainLiteral() {
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    const int32_t ids[] = {Id("plain_a"), Id("plain_b")};
    ScopedRValue number, text;
    RValue_InitReal(&number, 1.5);
    RValue_SetString(&text, "t");
    const RValue* values[] = {&number, &text};
    BRObjectBase_SetLiteralFields(object, 2, ids, values);
    return object;
}

// A value of the kind holding a new struct (array: a new array whose wrapper is the held object).
BRObjectBase* MakeHeld(uint32_t kind, RValue* value) {
    value->flags = 0;
    if (kind == VALUE_ARRAY) {
        value->kind = VALUE_ARRAY;
        value->pArray = Array_Create();
        return value->pArray->wrapper;
    }
    value->kind = kind;
    value->pObj = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    return value->pObj;
}

// Every way a value reaches a variable of a struct made by a plain literal: afterwards marking
// follows the struct's variables again, so a full collection keeps what was stored, also when the
// store ran with the collector off (no barrier, no container stack).
TEST_F(CollectorTest, WhatAStoreGivesAPlainLiteralIsMarked) {
    const auto assignInCell = [](BRObjectBase* holder, RValue* cell, const RValue* value) {
        GCContainer_Push(holder);
        RValue_Assign(cell, value);
        GCContainer_Pop();
    };
    struct Store {
        const char* name;
        std::function<void(BRObjectBase*, const RValue*)> store;
    };
    const Store stores[] = {
        {"SetVariable of a variable it has",
         [](BRObjectBase* h, const RValue* v) { h->SetVariable(Id("plain_a"), ARRAY_INDEX_WHOLE, v); }},
        {"SetVariable of a new variable",
         [](BRObjectBase* h, const RValue* v) { h->SetVariable(Id("plain_new"), ARRAY_INDEX_WHOLE, v); }},
        {"AddValue", [](BRObjectBase* h, const RValue* v) { h->AddValue(Id("plain_b"), v, 0); }},
        {"the cell FindVar gives",
         [&](BRObjectBase* h, const RValue* v) { assignInCell(h, h->FindVar(Id("plain_a")), v); }},
        {"the cell GetVarRef gives",
         [&](BRObjectBase* h, const RValue* v) { assignInCell(h, h->GetVarRef(Id("plain_b")), v); }},
        {"a cell FindOrAddVar adds",
         [&](BRObjectBase* h, const RValue* v) {
             assignInCell(h, BRObjectBase_FindOrAddVar(h, Id("plain_new")), v);
         }},
        {"the cell GetVarRefForWrite gives",
         [&](BRObjectBase* h, const RValue* v) {
             assignInCell(h, BRObjectBase_GetVarRefForWrite(h, Id("plain_a")), v);
         }},
        {"compiled code's store in place",
         [](BRObjectBase* h, const RValue* v) {
             int32_t hint = -1;
             RValue* cell = Variable_WritableCell(h, Id("plain_a"), &hint);
             ASSERT_NE(cell, nullptr);
             Variable_StoreInCell(h, cell, v);
         }},
        {"a clone into it",
         [](BRObjectBase* h, const RValue* v) {
             BRObjectBase* source =
                 BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
             source->AddValue(Id("plain_a"), v, 0);
             Variable_CloneInto(h, source, 0);
         }},
    };
    for (const bool collectorOn : {true, false}) {
        for (const Store& store : stores) {
            for (const uint32_t kind : {VALUE_OBJECT, VALUE_ARRAY, VALUE_ACCESSOR}) {
                SCOPED_TRACE(testing::Message()
                             << store.name << ", kind " << kind << ", collector on " << collectorOn);
                BRObjectBase* holder = PlainLiteral();
                GlobalObjectContainer_Add(holder);
                ASSERT_TRUE(holder->m_flags & OBJFLAG_NO_HELD_REFS);
                RValue value;
                CWeakRef* probe = Watch(MakeHeld(kind, &value));
                GC_SetEnabled(collectorOn);
                store.store(holder, &value);
                GC_SetEnabled(true);
                if (kind == VALUE_ARRAY) RValue_Release(&value); // the holder keeps its own count
                EXPECT_FALSE(holder->m_flags & OBJFLAG_NO_HELD_REFS);
                GC_Collect(4);
                EXPECT_TRUE(Alive(probe));
                const char* message = nullptr;
                EXPECT_TRUE(GC_CheckHeap(&message)) << message;
                GlobalObjectContainer_Remove(holder);
                GlobalObjectContainer_Remove(probe);
            }
        }
    }
}

// A literal holding a struct, an array or an accessor among its fields is marked through; one of
// numbers and texts only is not, and the heap check catches such a struct given a reference behind
// the runtime's back.
TEST_F(CollectorTest, OnlyALiteralOfNumbersAndTextsIsPassedOverByMarking) {
    for (const uint32_t kind : {VALUE_OBJECT, VALUE_ARRAY, VALUE_ACCESSOR}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        BRObjectBase* holder = NewStruct();
        GlobalObjectContainer_Add(holder);
        ScopedRValue number, held;
        RValue_InitReal(&number, 2);
        CWeakRef* probe = Watch(MakeHeld(kind, &held));
        const int32_t ids[] = {Id("plain_a"), Id("plain_b")};
        const RValue* values[] = {&number, &held};
        BRObjectBase_SetLiteralFields(holder, 2, ids, values);
        if (kind == VALUE_ACCESSOR) held.kind = VALUE_UNDEFINED; // not counted: nothing to release
        EXPECT_FALSE(holder->m_flags & OBJFLAG_NO_HELD_REFS);
        GC_Collect(4);
        EXPECT_TRUE(Alive(probe));
        GlobalObjectContainer_Remove(holder);
        GlobalObjectContainer_Remove(probe);
    }
    BRObjectBase* plain = PlainLiteral();
    ASSERT_TRUE(plain->m_flags & OBJFLAG_NO_HELD_REFS);
    GlobalObjectContainer_Add(plain);
    GC_Collect(4);
    EXPECT_EQ(plain->FindVar(Id("plain_a"))->val, 1.5);
    EXPECT_STREQ(RValue_GetCString(plain->FindVar(Id("plain_b"))), "t");

    BRObjectBase* hidden = PlainLiteral();
    GlobalObjectContainer_Add(hidden);
    const VariableMap* map = hidden->m_variables;
    RValue* cell = nullptr;
    for (int32_t i = 0; i < map->m_capacity && !cell; ++i) {
        if (map->m_entries[i].hash > 0 && map->m_entries[i].cell->kind == VALUE_REAL)
            cell = map->m_entries[i].cell;
    }
    ASSERT_NE(cell, nullptr);
    RValue_InitObject(cell, plain); // past every way that clears the flag
    const char* message = nullptr;
    EXPECT_FALSE(GC_CheckHeap(&message));
    EXPECT_NE(std::string(message).find("flags say"), std::string::npos) << message;
    RValue_InitReal(cell, 0);
    GlobalObjectContainer_Remove(hidden);
    GlobalObjectContainer_Remove(plain);
}

} // namespace
