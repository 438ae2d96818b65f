// Running rooms: entering a room makes its instances and runs their creation events in order,
// persistent rooms and instances survive room changes, rooms are emptied with their CleanUp
// events, and the lists follow the instances' marks between stages.
#include <gmock/gmock.h>

#include "room_fixture.h"
#include "runtime/collector.h"
#include "world/deferred_changes.h"
#include "world/instance_list.h"

using roomtest::Log;
using roomtest::NewGame;
using roomtest::RoomFixture;
using Lines = std::vector<std::string>;

namespace {

class RoomRunTest : public RoomFixture {
protected:
    // The instances of a room list, in order.
    static std::vector<int32_t> Ids(const RoomInstanceList& list) {
        std::vector<int32_t> ids;
        for (CInstance* i = list.first; i; i = i->m_pNext) ids.push_back(i->id);
        return ids;
    }
    static void ExpectCountsMatchLists(const CRoom* room) {
        EXPECT_EQ(room->m_active.count, static_cast<int32_t>(Ids(room->m_active).size()));
        EXPECT_EQ(room->m_deactivated.count, static_cast<int32_t>(Ids(room->m_deactivated).size()));
    }
};

// Objects: 0 obj_a logs every event it has; 1 obj_p is persistent and logs the same.
datafile::ObjectDef& Logging(datafile::ObjectDef& o) {
    for (int32_t type : {datafile::kEventCreate, datafile::kEventPreCreate, datafile::kEventDestroy,
                         datafile::kEventCleanUp})
        o.On(type, 0, "txl_Object_log");
    for (int32_t other : {2, 3, 4, 5}) o.On(datafile::kEventOther, other, "txl_Object_log");
    return o;
}

datafile::DataFileWriter TwoRooms() {
    datafile::DataFileWriter w = NewGame();
    Logging(w.AddObject("obj_a"));
    Logging(w.AddObject("obj_p")).persistent = true;
    w.AddRoom("rm_first");
    w.AddRoom("rm_second");
    return w;
}

datafile::RoomInstanceDef& Place(datafile::RoomDef& room, int32_t id, datafile::ObjectRef object,
                                 bool codes = false) {
    datafile::RoomInstanceDef& i = room.Instance(id % 100 * 10, 0, std::move(object));
    i.id = id;
    if (codes) {
        i.creationCode = "txl_Code_instance";
        i.preCreationCode = "txl_Code_pre";
    }
    return i;
}

TEST_F(RoomRunTest, EnteringARoomRunsCreationEventsInOrder) {
    datafile::DataFileWriter w = TwoRooms();
    datafile::RoomDef& first = *w.Data().rooms[0];
    datafile::RoomInstanceDef& styled = Place(first, 100001, "obj_a", true);
    styled.xscale = 2;
    styled.yscale = 3;
    styled.imageSpeed = 0.5f;
    styled.imageIndex = 4;
    styled.colour = 0x80FF0000;
    styled.angle = 45;
    Place(first, 100002, "obj_a", true);
    Place(first, 100003, "obj_a");
    first.creationOrder = std::vector<int32_t>{100003, 100001, 100002};
    first.creationCode = "txl_Code_room";
    ASSERT_TRUE(Load(w)) << DataFile_LastError();

    ASSERT_TRUE(Runner_GameStart(false));
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom, Room_RunningRoom(0));
    EXPECT_EQ(g_CurrentRoom, 0);
    // Made in definition order; events in the data file's creation order.
    EXPECT_EQ(Ids(CurrentRoom->m_active), (std::vector<int32_t>{100001, 100002, 100003}));
    const Lines expected = {
        "PreCreate 100003", "Create 100003",
        "PreCreate 100001", "pre 100001 14,0,0",
        "Create 100001",    "code 100001",
        "PreCreate 100002", "pre 100002 14,0,0",
        "Create 100002",    "code 100002",
        "GameStart 100001", "GameStart 100002",
        "GameStart 100003", "room code -2,-1,-1 struct",
        "RoomStart 100001", "RoomStart 100002",
        "RoomStart 100003",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(CurrentRoom->m_creationOrder.empty());

    // The definition's look, with the blend's blue and alpha 128/255.
    const CInstance* a = Instance_FindById(100001);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->i_x, 10.0f);
    EXPECT_EQ(a->i_imagescalex, 2.0f);
    EXPECT_EQ(a->i_imagescaley, 3.0f);
    EXPECT_EQ(a->i_imagespeed, 0.5f);
    EXPECT_EQ(a->i_imageindex, 4.0f);
    EXPECT_EQ(a->i_imageblend, 0xFF0000u);
    EXPECT_FLOAT_EQ(a->i_imagealpha, 128.0f / 255.0f);
    EXPECT_EQ(a->i_imageangle, 45.0f);
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_SIMPLE_DRAW);
    EXPECT_TRUE(Instance_FindById(100003)->m_Instflags & INSTFLAG_SIMPLE_DRAW);
    EXPECT_EQ(Object_FindByIndex(0)->m_instances.count, 3);

    // A later build of the same room takes definition order and sends no Game Start.
    Runner_RoomGoto(1);
    Log().clear();
    Runner_RoomGoto(0);
    EXPECT_EQ(Log(), (Lines{"PreCreate 100001", "pre 100001 14,0,0", "Create 100001", "code 100001",
                            "PreCreate 100002", "pre 100002 14,0,0", "Create 100002", "code 100002",
                            "PreCreate 100003", "Create 100003", "room code -2,-1,-1 struct",
                            "RoomStart 100001", "RoomStart 100002", "RoomStart 100003"}));
}

// An earlier Create that destroys or deactivates a later instance: that one is passed over and
// every other instance still gets its events.
TEST_F(RoomRunTest, ACreateThatRemovesALaterInstanceLeavesTheRestTheirEvents) {
    for (const char* code : {"txl_Object_destroy_next", "txl_Object_deactivate_next"}) {
        SCOPED_TRACE(code);
        ResetLoaderState();
        SetUp();
        datafile::DataFileWriter w = TwoRooms();
        w.AddObject("obj_remover").On(datafile::kEventCreate, 0, code);
        datafile::RoomDef& first = *w.Data().rooms[0];
        Place(first, 100001, "obj_remover");
        Place(first, 100002, "obj_a", true);
        Place(first, 100003, "obj_a", true);
        ASSERT_TRUE(Load(w)) << DataFile_LastError();
        Runner_GameStart(false);
        const bool destroyed = std::string(code) == "txl_Object_destroy_next";
        Lines expected;
        if (destroyed) expected.push_back("Destroy 100002"); // its CleanUp is refused: its Create never began
        expected.insert(expected.end(),
                        {"Create 100001", "PreCreate 100003", "pre 100003 14,0,0", "Create 100003",
                         "code 100003", "GameStart 100003", "RoomStart 100003"});
        EXPECT_EQ(Log(), expected);
        EXPECT_EQ(Instance_FindById(100002) == nullptr, destroyed);
        EXPECT_EQ(Ids(CurrentRoom->m_active), (std::vector<int32_t>{100001, 100003}));
        EXPECT_EQ(Ids(CurrentRoom->m_deactivated),
                  destroyed ? std::vector<int32_t>{} : std::vector<int32_t>{100002});
        ExpectCountsMatchLists(CurrentRoom);
        TearDown();
    }
}

TEST_F(RoomRunTest, APersistentRoomIsEnteredAgainWithoutCreationEvents) {
    datafile::DataFileWriter w = TwoRooms();
    datafile::RoomDef& first = *w.Data().rooms[0];
    first.persistent = true;
    first.creationCode = "txl_Code_room";
    Place(first, 100001, "obj_a", true);
    Place(first, 100003, "obj_a");
    Place(*w.Data().rooms[1], 100002, "obj_a");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    CRoom* kept = CurrentRoom;
    CInstance* a = Instance_FindById(100001);
    CInstance* asleep = Instance_FindById(100003);
    asleep->Deactivate();
    Runner_ApplyDeferredChanges();

    Log().clear();
    Runner_RoomGoto(1);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100001", "PreCreate 100002", "Create 100002", "RoomStart 100002"}));
    // Dormant while the game is elsewhere: kept, but out of its object's lists and the id map.
    EXPECT_EQ(Room_RunningRoom(0), kept);
    EXPECT_EQ(Ids(kept->m_active), std::vector<int32_t>{100001});
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100003), nullptr); // not even its deactivated instances
    EXPECT_FALSE(Object_FindByIndex(0)->m_instances.Contains(a));

    Log().clear();
    Runner_RoomGoto(0);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100002", "CleanUp 100002", "RoomStart 100001"}));
    EXPECT_EQ(CurrentRoom, kept);
    EXPECT_EQ(Instance_FindById(100001), a);
    EXPECT_EQ(Instance_FindById(100003), asleep);
    EXPECT_EQ(Ids(kept->m_deactivated), std::vector<int32_t>{100003});
    EXPECT_TRUE(Object_FindByIndex(0)->m_instances.Contains(a));
    EXPECT_EQ(Room_RunningRoom(1), nullptr); // the room that is not persistent is gone
}

// A carried-over instance lives on outside any room, whether or not the collector owns instances.
TEST_F(RoomRunTest, CarriedOverInstancesLiveOnWithAndWithoutTheCollector) {
    for (bool collector : {true, false}) {
        SCOPED_TRACE(collector);
        ResetLoaderState();
        SetUp();
        GC_SetEnabled(collector);
        datafile::DataFileWriter w = TwoRooms();
        Place(*w.Data().rooms[0], 100001, "obj_p");
        Place(*w.Data().rooms[0], 100002, "obj_a");
        ASSERT_TRUE(Load(w)) << DataFile_LastError();
        Runner_GameStart(false);
        CInstance* carried = Instance_FindById(100001);
        Runner_RoomGoto(1);
        Runner_RoomGoto(0); // a new build of the first room: its definition gives way again
        EXPECT_EQ(Instance_FindById(100001), carried);
        EXPECT_EQ(carried->i_objectindex, 1);
        EXPECT_EQ(Ids(CurrentRoom->m_active), (std::vector<int32_t>{100001, 100002}));
        EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 1);
        TearDown();
        GC_SetEnabled(true);
    }
}

TEST_F(RoomRunTest, APersistentInstanceTakesThePlaceOfTheNextRoomsInstanceOfItsId) {
    datafile::DataFileWriter w = TwoRooms();
    Place(*w.Data().rooms[0], 100001, "obj_p");
    Place(*w.Data().rooms[0], 100002, "obj_a");
    Place(*w.Data().rooms[1], 100009, "obj_p", true);
    Place(*w.Data().rooms[1], 100003, "obj_a");
    // The writer keeps ids unique across the file: the second room's first instance takes the
    // persistent instance's id afterwards.
    std::vector<uint8_t> bytes = w.Build();
    const uint32_t second = Word(bytes, ChunkData(bytes, "ROOM") + 8);
    const uint32_t instance = Word(bytes, Word(bytes, second + 48) + 4);
    ASSERT_EQ(Word(bytes, instance + 12), 100009u);
    SetWord(bytes, instance + 12, 100001);
    ASSERT_TRUE(LoadBytes(bytes)) << DataFile_LastError();
    Runner_GameStart(false);
    CInstance* carried = Instance_FindById(100001);

    Log().clear();
    Runner_RoomGoto(1);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100001", "RoomEnd 100002", "CleanUp 100002", "PreCreate 100003",
                            "Create 100003", "RoomStart 100001", "RoomStart 100003"}));
    EXPECT_EQ(Instance_FindById(100001), carried);
    EXPECT_EQ(Ids(CurrentRoom->m_active), (std::vector<int32_t>{100001, 100003}));
    EXPECT_EQ(Object_FindByIndex(1)->m_instances.count, 1);
    EXPECT_EQ(Runner_PersistentCount(), 0);
}

TEST_F(RoomRunTest, ARoomChangeInACreateStopsTheCodeOfInstancesThatDieWithTheRoom) {
    datafile::DataFileWriter w = TwoRooms();
    w.AddObject("obj_goto").On(datafile::kEventCreate, 0, "txl_Object_goto_1");
    Place(*w.Data().rooms[0], 100001, "obj_goto");
    Place(*w.Data().rooms[0], 100002, "obj_a", true);
    Place(*w.Data().rooms[0], 100003, "obj_p", true);
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    // The instance that dies with the room gets nothing of its creation but the create-started
    // mark; the persistent one gets everything and goes on to the next room.
    EXPECT_EQ(Log(),
              (Lines{"Create 100001", "PreCreate 100003", "pre 100003 14,0,1", "Create 100003", "code 100003",
                     "RoomEnd 100002", "RoomEnd 100003", "CleanUp 100002", "RoomStart 100003"}));
    EXPECT_EQ(g_CurrentRoom, 1);
}

TEST_F(RoomRunTest, ClearSendsCleanUpOnlyToTheInstancesThatDieWithTheRoom) {
    datafile::DataFileWriter w = TwoRooms();
    datafile::RoomDef& first = *w.Data().rooms[0];
    for (int32_t id : {100001, 100002, 100003}) Place(first, id, "obj_a");
    Place(first, 100004, "obj_p");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    Instance_FindById(100002)->Deactivate();
    Runner_ApplyDeferredChanges();
    Instance_FindById(100003)->Destroy(); // its CleanUp runs now, once

    Log().clear();
    CurrentRoom->Clear();
    EXPECT_EQ(Log(), (Lines{"CleanUp 100001", "CleanUp 100002"}));
    EXPECT_EQ(CurrentRoom->m_active.count, 0);
    EXPECT_EQ(CurrentRoom->m_deactivated.count, 0);
    EXPECT_EQ(Instance_IdMapCount(), 0);
}

TEST_F(RoomRunTest, RoomEndSendsRoomEndAndCleanUpThenEmptiesTheRoom) {
    datafile::DataFileWriter w = TwoRooms();
    Place(*w.Data().rooms[0], 100001, "obj_a");
    Place(*w.Data().rooms[0], 100002, "obj_p");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    Log().clear();
    Runner_RoomEnd(true);
    EXPECT_EQ(Log(), (Lines{"RoomEnd 100001", "RoomEnd 100002", "GameEnd 100001", "GameEnd 100002",
                            "CleanUp 100002", "CleanUp 100001"}));
    EXPECT_EQ(CurrentRoom, nullptr);
    EXPECT_EQ(Room_RunningRoom(0), nullptr);
    EXPECT_EQ(Runner_PersistentCount(), 1); // the persistent instance waits for the next room
}

TEST_F(RoomRunTest, ListsFollowTheMarksBetweenStages) {
    datafile::DataFileWriter w = TwoRooms();
    for (int32_t id : {100001, 100002, 100003}) Place(*w.Data().rooms[0], id, "obj_a");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    CRoom* room = CurrentRoom;
    CInstance* b = Instance_FindById(100002);

    // Deactivated during a stage: still in the active list and its object's list until applied.
    b->Deactivate();
    EXPECT_EQ(Ids(room->m_active), (std::vector<int32_t>{100001, 100002, 100003}));
    EXPECT_TRUE(Object_FindByIndex(0)->m_instances.Contains(b));
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(Ids(room->m_deactivated), std::vector<int32_t>{100002});
    EXPECT_FALSE(Object_FindByIndex(0)->m_instances.Contains(b));
    b->Activate();
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(Ids(room->m_active), (std::vector<int32_t>{100001, 100003, 100002}));
    EXPECT_TRUE(Object_FindByIndex(0)->m_instances.Contains(b));
    // The collector's and variable access's view by index follows every change of the lists.
    EXPECT_EQ(Room_InstanceAt(1)->id, 100003);
    EXPECT_EQ(Room_InstanceAt(2), b);
    EXPECT_EQ(Room_InstanceAt(3), nullptr);
    EXPECT_EQ(Room_InstanceAt(0)->id, 100001);

    // Deactivated by its flag alone and destroyed in the same stage: it leaves the list that holds
    // it, the active one.
    b->SetDeactivatedFlag(true);
    b->Destroy();
    Runner_RemoveMarkedInstances();
    EXPECT_EQ(Ids(room->m_active), (std::vector<int32_t>{100001, 100003}));
    EXPECT_EQ(Room_InstanceAt(1)->id, 100003);
    EXPECT_EQ(Room_InstanceCount(), 2);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    ExpectCountsMatchLists(room);
    EXPECT_EQ(g_MarkedInstanceCount, 0);

    // Instances made at run time take the ids after the data file's last one.
    CInstance* made = room->CreateInstanceAtDepth(1, 2, -10, 0);
    EXPECT_EQ(made->id, g_GameHeader.lastInstanceId + 1);
    EXPECT_EQ(made->i_depth, -10.0f);
    EXPECT_EQ(room->CreateInstance(0, 0, 0)->id, g_GameHeader.lastInstanceId + 2);
    EXPECT_EQ(Instance_FindById(made->id), made);
    EXPECT_EQ(room->m_active.last->id, made->id + 1);
    ExpectCountsMatchLists(room);
}

TEST_F(RoomRunTest, ManyRemovalsInOneStage) {
    datafile::DataFileWriter w = TwoRooms();
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    for (int i = 0; i < 300; ++i) CurrentRoom->CreateInstanceAtDepth(0, 0, 0, 0);
    int n = 0;
    for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) {
        if (n++ % 2 == 0) i->Destroy();
    }
    EXPECT_EQ(g_MarkedInstanceCount, 150);
    Runner_RemoveMarkedInstances();
    EXPECT_EQ(CurrentRoom->m_active.count, 150);
    ExpectCountsMatchLists(CurrentRoom);
    for (int i = 0; i < 300; ++i) CurrentRoom->CreateInstanceAtDepth(0, 0, 0, 0);
    for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) i->Destroy();
    Runner_RemoveMarkedInstances(); // more than 250: the trees are rebuilt once
    EXPECT_EQ(CurrentRoom->m_active.count, 0);
    EXPECT_EQ(Instance_IdMapCount(), 0);
}

TEST_F(RoomRunTest, RoomInstanceAddBeforeTheFirstBuildRunsItsEvents) {
    datafile::DataFileWriter w = TwoRooms();
    Place(*w.Data().rooms[0], 100001, "obj_a");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    const int32_t added = Room_Data(0)->AddInstanceDefinition(5, 5, 0);
    Runner_GameStart(false);
    EXPECT_EQ(Log(), (Lines{"PreCreate 100001", "Create 100001", "PreCreate " + std::to_string(added),
                            "Create " + std::to_string(added), "GameStart 100001",
                            "GameStart " + std::to_string(added), "RoomStart 100001",
                            "RoomStart " + std::to_string(added)}));
}

TEST_F(RoomRunTest, CollectorKeepsRoomInstancesAndLetsRemovedOnesGo) {
    datafile::DataFileWriter w = TwoRooms();
    Place(*w.Data().rooms[0], 100001, "obj_a");
    Place(*w.Data().rooms[0], 100002, "obj_a");
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    Runner_GameStart(false);
    CWeakRef* kept = WeakRef_Create(Instance_FindById(100001));
    CWeakRef* gone = WeakRef_Create(Instance_FindById(100002));
    GlobalObjectContainer_Add(kept);
    GlobalObjectContainer_Add(gone);
    Instance_FindById(100002)->Destroy();
    Runner_RemoveMarkedInstances();
    GC_Collect(4);
    EXPECT_NE(kept->m_target, nullptr);
    EXPECT_EQ(gone->m_target, nullptr);
    GlobalObjectContainer_Remove(kept);
    GlobalObjectContainer_Remove(gone);
}

} // namespace
