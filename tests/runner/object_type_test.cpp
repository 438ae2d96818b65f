// Object types from the OBJT chunk: every field by format version, the table with its gaps and the
// internal object, events resolved through parents and collision events spread to descendants.
#include <gmock/gmock.h>

#include <functional>

#include "room_fixture.h"
#include "runtime/asset_names.h"
#include "runtime/code_entry.h"

using roomtest::NewGame;
using roomtest::RoomFixture;
using ::testing::HasSubstr;

namespace {

class ObjectTypeTest : public RoomFixture {};

// The name of the compiled row an event runs ("" without code).
std::string CodeName(const CEvent* event) {
    return event && event->m_code && event->m_code->m_name ? event->m_code->m_name : "";
}

datafile::DataFileWriter FamilyGame() {
    datafile::DataFileWriter w = NewGame();
    datafile::ObjectDef& parent = w.AddObject("obj_parent"); // 0
    parent.On(datafile::kEventCreate, 0, "txl_Object_log").On(datafile::kEventStep, 0, "txl_Code_instance");
    parent.OnCollision("obj_b", "txl_Code_pre");
    w.AddObjectGap();                               // 1
    w.AddObject("obj_child").parent = "obj_parent"; // 2
    w.Data().objects[2]->On(datafile::kEventCreate, 0, "txl_Code_room");
    w.AddObject("obj_b");                          // 3
    w.AddObject("obj_c").parent = "obj_b";         // 4
    w.AddObject("obj_d").parent = "obj_c";         // 5
    datafile::ObjectDef& e = w.AddObject("obj_e"); // 6: its own event for c wins over b's for c and d
    e.OnCollision("obj_b", "txl_Object_log").OnCollision("obj_c", "txl_Object_goto_1");
    return w;
}

TEST_F(ObjectTypeTest, EveryFieldLoadsByFormatVersion) {
    struct Case {
        uint8_t version;
        bool physics; // the physics block is read
        bool late;    // friction, awake and kinematic are read
    };
    for (const Case c : {Case{5, false, false}, Case{8, true, false}, Case{17, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.version));
        ResetLoaderState();
        datafile::DataFileWriter w = NewGame();
        w.Gen8().version = c.version;
        datafile::ObjectDef& o = w.AddObject("obj_full");
        o.sprite = static_cast<int32_t>(0x80000005u); // a marker bit on sprite 5
        o.visible = false;
        o.solid = true;
        o.persistent = true;
        o.managed = true;
        o.depth = -7;
        o.mask = 3;
        o.physics = {true,   true,  2,      0.5f,  0.25f, -3,
                     0.125f, 0.75f, 0.375f, false, true,  {{1, 2}, {3, 4}, {5, 6}}};
        w.AddObject("obj_plain").sprite = -1;
        ASSERT_TRUE(Load(w)) << DataFile_LastError();

        const CObjectType* full = Object_FindByIndex(0);
        ASSERT_NE(full, nullptr);
        EXPECT_STREQ(full->m_pName, "obj_full");
        EXPECT_EQ(full->m_spriteIndex, 5);
        EXPECT_EQ(Object_FindByIndex(1)->m_spriteIndex, -1);
        EXPECT_EQ(full->m_flags, OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_SOLID | OBJECT_FLAG_PERSISTENT |
                                     OBJECT_FLAG_MANAGED | OBJECT_FLAG_EVENTS_EXPANDED);
        EXPECT_EQ(Object_FindByIndex(1)->m_flags,
                  OBJECT_FLAG_COLLISIONS | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_EVENTS_EXPANDED);
        EXPECT_TRUE(Object_HasManagedObjects());
        EXPECT_EQ(full->m_depth, -7);
        EXPECT_EQ(full->m_maskIndex, 3);
        EXPECT_EQ(full->m_parentIndex, -1);
        EXPECT_EQ(full->m_usesPhysics, c.physics);
        EXPECT_EQ(full->m_physicsSensor, c.physics);
        EXPECT_EQ(full->m_physicsShape, c.physics ? 2 : 0);
        EXPECT_EQ(full->m_physicsDensity, c.physics ? 0.5f : 0.0f);
        EXPECT_EQ(full->m_physicsRestitution, c.physics ? 0.25f : 0.0f);
        EXPECT_EQ(full->m_physicsGroup, c.physics ? -3 : 0);
        EXPECT_EQ(full->m_physicsLinearDamping, c.physics ? 0.125f : 0.0f);
        EXPECT_EQ(full->m_physicsAngularDamping, c.physics ? 0.75f : 0.0f);
        EXPECT_EQ(full->m_physicsFriction, c.late ? 0.375f : c.physics ? 0.2f : 0.0f);
        EXPECT_EQ(full->m_physicsAwake, c.physics && !c.late);
        EXPECT_EQ(full->m_physicsKinematic, c.late);
        ASSERT_EQ(full->m_physicsVertexCount, c.physics ? 3 : 0);
        if (c.physics) {
            EXPECT_EQ(full->m_physicsVertices[2].x, 5.0f);
            EXPECT_EQ(full->m_physicsVertices[2].y, 6.0f);
        }
        Object_FreeAll();
        Code_FreeTable();
    }
}

TEST_F(ObjectTypeTest, TableWithGapsAndTheInternalObject) {
    ASSERT_TRUE(Load(FamilyGame())) << DataFile_LastError();
    EXPECT_FALSE(Object_Exists(1));
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(5), "obj_d");
    // Seven records, the gap included: the internal object is index 7.
    EXPECT_EQ(Object_InternalIndex(), 7);
    EXPECT_EQ(Object_Number(), 8);
    EXPECT_STREQ(Object_GetName(7), "__BRInternalObject__7");
    EXPECT_EQ(Object_FindByIndex(7)->m_events.Count(), 0);
    EXPECT_EQ(Object_FindByName("obj_c"), 4);
    EXPECT_EQ(Object_FindByName("OBJ_C"), -1);
    std::vector<int32_t> ids;
    Object_ListIndices(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4, 5, 6}));
    EXPECT_STREQ(Asset_GetName(3, 0), "obj_b");
}

TEST_F(ObjectTypeTest, ParentsResolveEventsAndCollisionsReachDescendants) {
    ASSERT_TRUE(Load(FamilyGame())) << DataFile_LastError();
    CObjectType* parent = Object_FindByIndex(0);
    CObjectType* child = Object_FindByIndex(2);
    EXPECT_EQ(child->m_pParent, parent);
    EXPECT_EQ(parent->m_children.Count(), 1);
    EXPECT_TRUE(Object_FindByIndex(5)->HasAncestor(3));
    EXPECT_FALSE(Object_FindByIndex(5)->HasAncestor(5));

    // The child's own Create; the parent's Step, owned by the parent.
    EXPECT_EQ(CodeName(child->GetEvent(EVENT_CREATE, 0)), "txl_Code_room");
    EXPECT_EQ(child->GetEvent(EVENT_CREATE, 0)->m_owner, 2);
    EXPECT_EQ(child->GetEvent(EVENT_STEP, 0), parent->GetEvent(EVENT_STEP, 0));
    EXPECT_EQ(child->GetEvent(EVENT_STEP, 0)->m_owner, 0);
    EXPECT_FALSE(child->HasEvent(EVENT_STEP, 1));

    // A collision with b also fires for c and d, in the parent and (inherited) in the child.
    for (CObjectType* o : {parent, child}) {
        for (int32_t target : {3, 4, 5})
            EXPECT_EQ(CodeName(o->GetEvent(EVENT_COLLISION, target)), "txl_Code_pre") << target;
    }
    // A nearer definition wins for its object and the descendants below it.
    const CObjectType* e = Object_FindByIndex(6);
    EXPECT_EQ(CodeName(e->GetEvent(EVENT_COLLISION, 3)), "txl_Object_log");
    EXPECT_EQ(CodeName(e->GetEvent(EVENT_COLLISION, 4)), "txl_Object_goto_1");
    EXPECT_EQ(CodeName(e->GetEvent(EVENT_COLLISION, 5)), "txl_Object_goto_1");
}

TEST_F(ObjectTypeTest, CollisionParticipationSpreadsDownToTheFirstMarkedType) {
    ASSERT_TRUE(Load(FamilyGame())) << DataFile_LastError();
    Object_FindByIndex(4)->m_flags |= OBJECT_FLAG_COLLISION_EVENT;
    Object_FindByIndex(3)->MarkCollisionParticipant();
    EXPECT_TRUE(Object_FindByIndex(3)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT);
    EXPECT_FALSE(Object_FindByIndex(4)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT);
    EXPECT_FALSE(Object_FindByIndex(5)->m_flags & OBJECT_FLAG_COLLISION_PARTICIPANT);
}

TEST_F(ObjectTypeTest, InstanceListsKeepJoiningOrderUpTheFamily) {
    ASSERT_TRUE(Load(FamilyGame())) << DataFile_LastError();
    auto a = std::make_unique<CInstance>(0, 0, 100001, 5, true);
    auto b = std::make_unique<CInstance>(0, 0, 100002, 4, true);
    auto c = std::make_unique<CInstance>(0, 0, 100003, 5, true);
    const ObjectInstanceList& family = Object_FindByIndex(3)->m_familyInstances;
    ASSERT_EQ(family.count, 3);
    EXPECT_EQ(family.first->instance, a.get());
    EXPECT_EQ(family.first->next->instance, b.get());
    EXPECT_EQ(family.last->instance, c.get());
    EXPECT_EQ(Object_FindByIndex(5)->m_instances.count, 2);
    Object_FindByIndex(5)->RemoveInstance(a.get());
    EXPECT_EQ(family.count, 2);
    EXPECT_EQ(Object_FindByIndex(4)->m_familyInstances.count, 2);
    c.reset();
    EXPECT_EQ(family.count, 1);
}

// Damaged object data: each gives an error and a failed load, never a hang or a read outside.
TEST_F(ObjectTypeTest, DamagedObjectDataIsRefused) {
    struct Bad {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* error;
    };
    auto record = [](const std::vector<uint8_t>& b, int index) {
        return Word(b, ChunkData(b, "OBJT") + 4 + 4 * index);
    };
    const Bad cases[] = {
        {"count past the chunk", [](auto& b) { SetWord(b, ChunkData(b, "OBJT"), 5000); },
         "lists 5000 objects"},
        {"record outside", [](auto& b) { SetWord(b, ChunkData(b, "OBJT") + 4, 0xFFFFFF00); },
         "outside the file"},
        {"vertices past the end", [&](auto& b) { SetWord(b, record(b, 0) + 68, 0x10000000); },
         "physics vertices"},
        {"event list outside", [&](auto& b) { SetWord(b, record(b, 0) + 84, 0xFFFFFF00); },
         "outside the file"},
        {"action record outside",
         [&](auto& b) {
             const uint32_t list = Word(b, record(b, 0) + 88); // Create events
             const uint32_t event = Word(b, list + 4);
             SetWord(b, event + 8, 0xFFFFFF00);
         },
         "action record"},
        {"parents in a circle",
         [&](auto& b) { SetWord(b, record(b, 0) + 28, 2); }, // obj_parent under its own child
         "among its own ancestors"},
        {"its own parent", [&](auto& b) { SetWord(b, record(b, 3) + 28, 3); }, "among its own ancestors"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLoaderState();
        std::vector<uint8_t> bytes = FamilyGame().Build();
        c.damage(bytes);
        ConsoleCapture console;
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
        Object_FreeAll();
        Code_FreeTable();
    }
}

} // namespace
