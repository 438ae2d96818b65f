// The collector's view of room instances: the instances of the current room are roots (the
// world's collector hook), instances outside rooms are collected like any object.
#include "runtime/collector_fixture.h"
#include "runtime/collector_internal.h"
#include "runtime/script_ref.h"
#include "world/instance.h"
#include "world/instance_list.h"

namespace {

TEST_F(CollectorTest, InstancesOutsideRoomsAreCollectedOnTheMainThread) {
    GC_StartThread();
    GC_SetTargetFrameTime(1000000);
    auto* inRoom = new CInstance(0, 0, 100001, 0, false);
    Room_AddInstance(inRoom);
    auto* loose = new CInstance(0, 0, 100002, 0, false);
    CWeakRef* roomProbe = Watch(inRoom);
    CWeakRef* looseProbe = Watch(loose);
    g_GC.nextGeneration = 0;
    FinishCycle();
    EXPECT_TRUE(Alive(roomProbe));
    EXPECT_FALSE(Alive(looseProbe));
    EXPECT_EQ(g_GC.handed.count, 0); // nothing went to the thread
    Room_UnlinkInstance(inRoom);
    GC_Collect(4);
    EXPECT_FALSE(Alive(roomProbe));
}

} // namespace
