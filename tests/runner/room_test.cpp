// Room definitions from the ROOM chunk and the room table: every field of a record, views with
// their cameras, instance definitions with their code, the creation order, the table's slots,
// the room order and room_add, room_duplicate, room_assign and room_instance_add.
#include <gmock/gmock.h>

#include <functional>

#include "motion/physics.h"
#include "room_fixture.h"
#include "runtime/asset_names.h"
#include "runtime/code_entry.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"

using roomtest::NewGame;
using roomtest::RoomFixture;
using ::testing::HasSubstr;

namespace {

class RoomTest : public RoomFixture {};

std::string CodeName(const CCode* code) {
    return code && code->m_name ? code->m_name : "";
}

datafile::DataFileWriter FullRoomGame() {
    datafile::DataFileWriter w = NewGame();
    w.AddObject("obj_a");
    datafile::RoomDef& r = w.AddRoom("rm_full");
    r.caption = "Full room";
    r.width = 1024;
    r.height = 768;
    r.speed = 45;
    r.persistent = true;
    r.enableViews = true;
    r.clearViewportBackground = true;
    r.clearDisplayBuffer = false;
    r.creationCode = "txl_Code_room";
    r.physicsWorld = true;
    r.gravityX = 2.75f;
    r.gravityY = -9.5f;
    r.pixToMeters = 0.05f;
    datafile::RoomViewDef hidden;
    hidden.xview = 10;
    hidden.yview = 20;
    hidden.wview = 320;
    hidden.hview = 240;
    hidden.xport = 1;
    hidden.yport = 2;
    hidden.wport = 640;
    hidden.hport = 480;
    hidden.hborder = 7;
    hidden.vborder = 8;
    hidden.hspeed = 3;
    hidden.vspeed = 4;
    hidden.object = "obj_a";
    datafile::RoomViewDef shown = hidden;
    shown.visible = true;
    r.views = {shown, hidden};
    datafile::RoomInstanceDef& i = r.Instance(12, -34, "obj_a");
    i.id = 100007;
    i.creationCode = "txl_Code_instance";
    i.preCreationCode = "txl_Code_pre";
    i.xscale = 2;
    i.yscale = -0.5f;
    i.imageSpeed = 0.25f;
    i.imageIndex = 3;
    i.colour = 0x80FF0000; // alpha 128, blue in the low 24 bits
    i.angle = 90;
    r.Instance(5, 6, "obj_a").id = 100008;
    r.Instance(7, 8, -1).id = 100009; // no object: skipped
    r.creationOrder = std::vector<int32_t>{100008, 100007};
    w.AddRoomGap();
    datafile::RoomDef& empty = w.AddRoom("rm_empty");
    empty.level = 1;
    return w;
}

TEST_F(RoomTest, EveryFieldOfARoomRecordLoads) {
    ASSERT_TRUE(Load(FullRoomGame())) << DataFile_LastError();
    CRoom* r = Room_Data(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->m_pName, "rm_full");
    EXPECT_STREQ(r->m_pCaption, "Full room");
    EXPECT_EQ(r->m_width, 1024);
    EXPECT_EQ(r->m_height, 768);
    EXPECT_EQ(r->m_speed, 45);
    EXPECT_TRUE(r->m_persistent);
    EXPECT_TRUE(r->m_enableViews);
    EXPECT_TRUE(r->m_clearViewportBackground);
    EXPECT_FALSE(r->m_clearDisplayBuffer);
    EXPECT_EQ(CodeName(r->m_pCreationCode), "txl_Code_room");
    EXPECT_STREQ(r->m_pCreationCodeText, "");
    EXPECT_TRUE(r->m_physicsWorld);
    EXPECT_EQ(r->m_physicsGravityX, 2); // truncated
    EXPECT_EQ(r->m_physicsGravityY, -9);
    EXPECT_EQ(r->m_physicsPixToMeters, 0.05f);
    ASSERT_NE(r->m_pPhysicsWorld, nullptr);
    EXPECT_EQ(r->m_pPhysicsWorld->m_pixelToMetres, 0.05f);
    EXPECT_EQ(r->m_pPhysicsWorld->GravityY(), -9.0f);
    ASSERT_NE(r->m_pRecord, nullptr);
    EXPECT_EQ(r->m_pRecord->level, 4);
    EXPECT_EQ(r->m_pRecord->speed, 45);

    // Both listed views get a camera, visible or not; the others keep the defaults.
    const RoomView& v0 = r->m_views[0];
    const RoomView& v1 = r->m_views[1];
    EXPECT_TRUE(v0.visible);
    EXPECT_FALSE(v1.visible);
    EXPECT_EQ(v1.xview, 10.0f);
    EXPECT_EQ(v1.yview, 20.0f);
    EXPECT_EQ(v1.wview, 320.0f);
    EXPECT_EQ(v1.hview, 240.0f);
    EXPECT_EQ(v1.xport, 1);
    EXPECT_EQ(v1.yport, 2);
    EXPECT_EQ(v1.wport, 640);
    EXPECT_EQ(v1.hport, 480);
    EXPECT_EQ(v1.hborder, 7);
    EXPECT_EQ(v1.vborder, 8);
    EXPECT_EQ(v1.hspeed, 3);
    EXPECT_EQ(v1.vspeed, 4);
    EXPECT_EQ(v1.object, 0);
    ASSERT_GE(v0.cameraID, 0);
    ASSERT_GE(v1.cameraID, 0);
    EXPECT_NE(v0.cameraID, v1.cameraID);
    EXPECT_EQ(g_CameraManager.GetCamera(v1.cameraID)->GetViewWidth(), 320.0f);
    for (int32_t n = 2; n < ROOM_VIEW_COUNT; ++n) {
        EXPECT_EQ(r->m_views[n].cameraID, -1);
        EXPECT_EQ(r->m_views[n].wview, 640.0f);
        EXPECT_EQ(r->m_views[n].hborder, 32);
    }

    // Instance definitions with their code as entries of the code table.
    ASSERT_EQ(r->InstanceDefinitionCount(), 3);
    const RoomInstanceDef* d = r->InstanceDefinition(0);
    EXPECT_EQ(d->x, 12);
    EXPECT_EQ(d->y, -34);
    EXPECT_EQ(d->object_index, 0);
    EXPECT_EQ(d->id, 100007);
    EXPECT_EQ(CodeName(Code_GetEntry(d->creation_code)), "txl_Code_instance");
    EXPECT_EQ(CodeName(Code_GetEntry(d->pre_creation_code)), "txl_Code_pre");
    EXPECT_EQ(Code_GetEntry(r->InstanceDefinition(1)->creation_code), nullptr);
    EXPECT_EQ(d->xscale, 2.0f);
    EXPECT_EQ(d->yscale, -0.5f);
    EXPECT_EQ(d->image_speed, 0.25f);
    EXPECT_EQ(d->image_index, 3);
    EXPECT_EQ(d->colour, 0x80FF0000u);
    EXPECT_EQ(d->angle, 90.0f);
    EXPECT_EQ(r->InstanceDefinition(2)->object_index, -1);
    EXPECT_EQ(r->m_creationOrder, (std::vector<int32_t>{100008, 100007}));

    // A room without instances has no definitions and no instance-list word; below level 2 no
    // creation order is read.
    const CRoom* empty = Room_Data(2);
    EXPECT_EQ(empty->InstanceDefinitionCount(), 0);
    EXPECT_EQ(empty->m_pInstanceDefs, nullptr);
    EXPECT_EQ(empty->m_pRecord->instanceList, 0u);
    EXPECT_TRUE(empty->m_creationOrder.empty());
    EXPECT_TRUE(empty->m_clearDisplayBuffer);
    EXPECT_FALSE(empty->m_physicsWorld);
    EXPECT_EQ(empty->m_pPhysicsWorld, nullptr);
}

TEST_F(RoomTest, BelowFormatSixThereIsNoPhysicsWorld) {
    datafile::DataFileWriter w = FullRoomGame();
    w.Gen8().version = 5;
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    EXPECT_FALSE(Room_Data(0)->m_physicsWorld);
    EXPECT_EQ(Room_Data(0)->m_pPhysicsWorld, nullptr);
}

TEST_F(RoomTest, SlotsNamesAndLookups) {
    ASSERT_TRUE(Load(FullRoomGame())) << DataFile_LastError();
    EXPECT_EQ(Room_Number(), 3);
    EXPECT_EQ(Room_CountExisting(), 2);
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_EQ(Room_Data(1), nullptr);
    EXPECT_EQ(Room_Data(-1), nullptr);
    EXPECT_EQ(Room_Data(3), nullptr);
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(2), "rm_empty");
    EXPECT_STREQ(Asset_GetName(0, 3), "rm_full");
    EXPECT_EQ(Room_FindByName("rm_empty"), 2);
    EXPECT_EQ(Room_FindByName("rm_none"), -1);
    std::vector<int32_t> ids;
    Room_ListIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2}));
}

TEST_F(RoomTest, NextAndPreviousFollowTheRoomOrder) {
    datafile::DataFileWriter w = NewGame();
    for (int i = 0; i < 8; ++i) w.AddRoom("rm_" + std::to_string(i));
    w.Gen8().roomOrder = std::vector<int32_t>{5, 2, 7};
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    EXPECT_EQ(Room_First(), 5);
    EXPECT_EQ(Room_Last(), 7);
    const struct {
        int32_t room, next, previous;
    } cases[] = {{5, 2, -1}, {2, 7, 5}, {7, -1, 2}, {4, -1, -1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    EXPECT_TRUE(Room_IsFirstInOrder(Room_Data(5)));
    EXPECT_FALSE(Room_IsFirstInOrder(Room_Data(0)));

    // The built-ins answer with room references.
    BuiltinFunction next = nullptr;
    const char* name = nullptr;
    int32_t argc = 0;
    Function_GetInfo(Function_Find("room_next"), &name, &next, &argc);
    ASSERT_NE(next, nullptr);
    RValue arg;
    RValue_InitRefValue(&arg, REFTYPE_ROOM, 5);
    ScopedRValue result;
    next(result, nullptr, nullptr, 1, &arg);
    EXPECT_EQ(RValue_RefType(result), REFTYPE_ROOM);
    EXPECT_EQ(RValue_RefIndex(result), 2);

    g_GameHeader.roomOrder = {3}; // one room: no next and no previous
    EXPECT_EQ(Room_Next(3), -1);
    EXPECT_EQ(Room_Previous(3), -1);
    g_GameHeader.roomOrder.clear();
    EXPECT_EQ(Room_First(), -1);
}

TEST_F(RoomTest, AddDuplicateAndAssign) {
    datafile::DataFileWriter w = FullRoomGame();
    for (int i = 3; i < 10; ++i) w.AddRoom("rm_" + std::to_string(i));
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    ASSERT_EQ(Room_Number(), 10);

    EXPECT_EQ(Room_Add(), 10);
    EXPECT_STREQ(Room_GetName(10), "__newroom10");
    EXPECT_EQ(Room_Data(10)->m_pRecord->speed, 30);
    EXPECT_EQ(Room_Data(10)->InstanceDefinitionCount(), 0);

    // A duplicate has its own record and definitions; its cameras are its own, not copies.
    EXPECT_EQ(Room_Duplicate(0), 11);
    EXPECT_EQ(Room_Duplicate(1), -1);
    CRoom* copy = Room_Data(11);
    EXPECT_STREQ(Room_GetName(11), "__newroom11");
    EXPECT_TRUE(copy->m_ownsDefinitions);
    EXPECT_NE(copy->m_pRecord, Room_Data(0)->m_pRecord);
    EXPECT_NE(copy->m_pInstanceDefs, Room_Data(0)->m_pInstanceDefs);
    ASSERT_EQ(copy->InstanceDefinitionCount(), 3);
    EXPECT_EQ(copy->InstanceDefinition(0)->id, 100007);
    EXPECT_STREQ(copy->m_pCaption, "Full room");
    EXPECT_EQ(copy->m_width, 1024);
    EXPECT_NE(copy->m_views[1].cameraID, Room_Data(0)->m_views[1].cameraID);
    EXPECT_FALSE(g_CameraManager.GetCamera(copy->m_views[1].cameraID)->IsRoomCopy());
    EXPECT_NE(copy->m_pPhysicsWorld, nullptr);

    // Assignment shares the source's definitions and makes no instances.
    EXPECT_FALSE(Room_Assign(2, 1));
    EXPECT_STREQ(Room_Data(2)->m_pName, "rm_empty");
    EXPECT_FALSE(Room_Assign(1, 0));
    EXPECT_FALSE(Room_Assign(99, 0));
    EXPECT_TRUE(Room_Assign(2, 0));
    CRoom* assigned = Room_Data(2);
    EXPECT_STREQ(Room_GetName(2), "rm_empty");
    EXPECT_EQ(assigned->m_pInstanceDefs, Room_Data(0)->m_pInstanceDefs);
    EXPECT_EQ(assigned->m_width, 1024);
    EXPECT_EQ(assigned->m_active.count, 0);
    EXPECT_EQ(Instance_IdMapCount(), 0);
}

TEST_F(RoomTest, InstanceDefinitionsAddedAtRunTime) {
    ASSERT_TRUE(Load(FullRoomGame())) << DataFile_LastError();
    const std::shared_ptr<const RoomInstanceDefs> before = Room_Data(0)->m_pInstanceDefs;
    Room_SetLastInstanceId(200000);
    // The first room before its first build: the id joins its creation order.
    EXPECT_EQ(Room_Data(0)->AddInstanceDefinition(10.9f, -3.7f, 0), 200001);
    EXPECT_EQ(Room_Data(0)->m_creationOrder.back(), 200001);
    EXPECT_EQ(Room_Data(2)->AddInstanceDefinition(1, 1, 0), 200002);
    EXPECT_TRUE(Room_Data(2)->m_creationOrder.empty());
    const RoomInstanceDef* d = Room_Data(0)->InstanceDefinition(3);
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->y, -3);
    EXPECT_EQ(d->xscale, 1.0f);
    EXPECT_EQ(d->image_speed, 1.0f);
    EXPECT_EQ(d->colour, 0xFFFFFFFFu);
    EXPECT_EQ(Code_GetEntry(d->creation_code), nullptr); // no code, not the table's first entry
    EXPECT_EQ(Code_GetEntry(d->pre_creation_code), nullptr);
    // The block before the addition is left as it was for whoever shares it.
    EXPECT_EQ(before->defs.size(), 3u);
    Room_Data(0)->FreeInstanceDefinitions();
    EXPECT_EQ(Room_Data(0)->InstanceDefinitionCount(), 0);
}

TEST_F(RoomTest, DamagedRoomDataIsRefused) {
    struct Bad {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    auto record = [](const std::vector<uint8_t>& b) { return Word(b, ChunkData(b, "ROOM") + 4); };
    const Bad cases[] = {
        {"count past the chunk", [](auto& b) { SetWord(b, ChunkData(b, "ROOM"), 4000); }, "lists 4000 rooms"},
        {"record outside", [](auto& b) { SetWord(b, ChunkData(b, "ROOM") + 4, 0xFFFFFF00); },
         "outside the file"},
        {"a background", [&](auto& b) { SetWord(b, Word(b, record(b) + 40), 1); }, "Background found"},
        {"a tile", [&](auto& b) { SetWord(b, Word(b, record(b) + 52), 1); }, "Room tiles found"},
        {"nine views", [&](auto& b) { SetWord(b, Word(b, record(b) + 44), 9); }, "more than 8"},
        {"view record outside", [&](auto& b) { SetWord(b, Word(b, record(b) + 44) + 4, 0xFFFFFF00); },
         "view record"},
        {"instance list past the end", [&](auto& b) { SetWord(b, Word(b, record(b) + 48), 0x20000000); },
         "instance list"},
        {"instance record outside", [&](auto& b) { SetWord(b, Word(b, record(b) + 48) + 4, 0xFFFFFFF0); },
         "instance record"},
        {"creation order past the end", [&](auto& b) { SetWord(b, Word(b, record(b) + 56), 0x20000000); },
         "creation order"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLoaderState();
        std::vector<uint8_t> bytes = FullRoomGame().Build();
        c.damage(bytes);
        ConsoleCapture console;
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
        Room_FreeAll();
        Code_FreeTable();
    }
}

} // namespace
