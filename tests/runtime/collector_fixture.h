// A clean collector for each test: no thread, default settings, the global roots forgotten and
// everything left by earlier tests collected. Objects are watched through weak references that
// the global object container keeps alive.
#pragma once

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "base/memory_manager.h"
#include "base/runner_state.h"
#include "runtime/collector.h"
#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/variable_names.h"

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        const char* message = nullptr;
        EXPECT_TRUE(GC_CheckHeap(&message)) << message;
        Clean();
    }

    static void Clean() {
        MemoryManager_Init(); // the runner allocates from the pools
        GC_StopThread();
        GC_SetEnabled(true);
        GC_SetCollectAllowed(true);
        GC_SetStress(false);
        GC_SetSweepWalk(false); // the tests of the one-walk sweep turn it on
        GC_SetTargetFrameTime(100);
        GC_SetThreadEnabled(true);
        GC_SetAllocationGeneration(0);
        Runner_SetRunning(false);
        GC_Shutdown();
        GC_FullCollect();
        GC_Reset();
    }

    static BRObjectBase* NewStruct() {
        return BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    }
    // A weak reference kept alive by the global object container: its target is null once freed.
    static CWeakRef* Watch(BRObjectBase* object) {
        CWeakRef* probe = WeakRef_Create(object);
        GlobalObjectContainer_Add(probe);
        return probe;
    }
    static bool Alive(const CWeakRef* probe) { return probe->m_target != nullptr; }
    // Makes `count` structs, of which every `every`-th is held by `keeper` (as "k<i>") and watched;
    // the rest are garbage at once.
    static std::vector<CWeakRef*> MakeSomeKept(BRObjectBase* keeper, int count, int every) {
        std::vector<CWeakRef*> kept;
        for (int i = 0; i < count; ++i) {
            BRObjectBase* object = NewStruct();
            if (i % every != 0) continue;
            char name[16];
            snprintf(name, sizeof name, "k%d", i);
            keeper->AddObject(Variable_IdForName(name), object, 0);
            kept.push_back(Watch(object));
        }
        return kept;
    }
    // Runs frame steps until the cycle in progress (or the next one) completes.
    static void FinishCycle() {
        do GC_Collect(-1);
        while (GC_CollectionState() != 0);
    }
};
