#include <cstring>
#include <vector>

#include "io/buffer.h"
#include "runtime/array.h"
#include "runtime/variable_map.h"
#include "world/instance_map.h"
#include "world_fixture.h"

namespace {

class SaveTest : public WorldTest {
protected:
    static std::vector<uint8_t> Save(CInstance* instance) {
        Buffer_Standard buffer(0, BUFFER_GROW, 1);
        EXPECT_TRUE(instance->Serialise(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }

    // A fixed buffer holding the first `count` bytes, positioned at its start.
    struct Loaded : Buffer_Standard {
        Loaded(const std::vector<uint8_t>& bytes, size_t count)
            : Buffer_Standard(static_cast<int>(count), BUFFER_FIXED, 1) {
            WriteBytes(bytes.data(), 1, static_cast<int>(count));
            Seek(0, 0);
        }
        explicit Loaded(const std::vector<uint8_t>& bytes) : Loaded(bytes, bytes.size()) {}
    };

    static int32_t ReadS32(const std::vector<uint8_t>& bytes, size_t offset) {
        int32_t v;
        memcpy(&v, bytes.data() + offset, 4);
        return v;
    }
    static void WriteS32(std::vector<uint8_t>* bytes, size_t offset, int32_t v) {
        memcpy(bytes->data() + offset, &v, 4);
    }

    // Offsets of the record's fields.
    static constexpr size_t kFlags = 4;
    static constexpr size_t kBox = 4 * 26;
    static constexpr size_t kPathMark = 4 * 44;
};

TEST_F(SaveTest, RoundTripKeepsEveryField) {
    CObjectType* object =
        AddObject(1, AddSprite(16, 16), OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS);
    int32_t other = AddSprite(8, 8, 0, 0, SPRITE_COLLISION_BOX, 3);
    CInstance* a = Make(10, 20, 1, 100042);
    a->SetSpriteIndex(other);
    a->i_imageindex = 2;
    a->i_imagespeed = 0.5f;
    a->SetImageXScale(2);
    a->SetImageAngle(30);
    a->i_imagealpha = 0.25f;
    a->i_imageblend = 0x123456;
    a->SetMaskIndex(-1);
    a->i_depth = -10;
    a->SetHSpeed(3);
    a->SetVSpeed(-4);
    a->i_friction = 0.1f;
    a->i_gravity = 0.2f;
    a->i_gravitydir = 260;
    a->SetAlarm(0, 5);
    a->SetAlarm(11, 99);
    a->StartPath(-1, 0, 0, 0, false, 0); // makes the path record
    a->SetPathSpeed(3);
    a->SetPathScale(1.5f);
    a->SetPathEnd(PATH_END_REVERSE);
    a->SetPathPosition(0.5f);
    a->SetPathPositionPrevious(0.25f);
    a->SetTimelineIndex(4);
    a->SetTimelineSpeed(2);
    a->m_layerId = 77;
    a->m_Instflags |= INSTFLAG_TIMELINE_RUNNING | INSTFLAG_OUTSIDE_ROOM;
    RValue_SetString(a->GetOwnVarRef(100001), "name");
    RValue_AssignReal(a->GetOwnVarRef(100002), 2.5);
    RValue* list = a->GetOwnVarRef(100003);
    RValueArray* array = Array_Create();
    Array_SetLength(array, 2);
    RValue_Release(list);
    list->pArray = array;
    list->kind = VALUE_ARRAY;
    list->flags = 0;
    RValue_AssignReal(&array->items[1], 9);

    std::vector<uint8_t> bytes = Save(a);
    EXPECT_FALSE(a->m_Instflags & INSTFLAG_BBOX_DIRTY) << "the box is brought up to date first";

    CInstance* b = Make(0, 0, -1, 1, false);
    Loaded buffer(bytes);
    ASSERT_TRUE(b->Deserialise(&buffer, true)) << Instance_LastRecordError();
    EXPECT_EQ(buffer.position, bytes.size());
    EXPECT_EQ(b->id, 100042);
    EXPECT_EQ(b->m_pObject, object);
    EXPECT_TRUE(object->m_instances.Contains(b));
    EXPECT_EQ(b->i_spriteindex, other);
    EXPECT_EQ(b->i_lastImageNumber, -1);
    EXPECT_EQ(b->i_imageindex, 2);
    EXPECT_EQ(b->i_imagespeed, 0.5f);
    EXPECT_EQ(b->i_imagescalex, 2);
    EXPECT_EQ(b->i_imageangle, 30);
    EXPECT_EQ(b->i_imagealpha, 0.25f);
    EXPECT_EQ(b->i_imageblend, 0x123456u);
    EXPECT_EQ(b->i_depth, -10);
    EXPECT_EQ(b->i_x, 10);
    EXPECT_EQ(b->i_ystart, 20);
    EXPECT_EQ(b->i_speed, 5);
    EXPECT_EQ(b->i_direction, a->i_direction);
    EXPECT_EQ(b->i_friction, 0.1f);
    EXPECT_EQ(b->i_gravitydir, 260);
    EXPECT_EQ(b->i_vspeed, -4);
    EXPECT_EQ(b->i_bbox.left, a->i_bbox.left);
    EXPECT_EQ(b->i_bbox.top, a->i_bbox.top);
    EXPECT_EQ(b->i_bbox.right, a->i_bbox.right);
    EXPECT_EQ(b->i_bbox.bottom, a->i_bbox.bottom);
    EXPECT_EQ(b->GetAlarm(0), 5);
    EXPECT_EQ(b->GetAlarm(11), 99);
    EXPECT_EQ(b->GetAlarm(5), -1);
    ASSERT_NE(b->pPath, nullptr);
    EXPECT_EQ(b->pPath->i_pathspeed, 3);
    EXPECT_EQ(b->pPath->i_pathscale, 1.5f);
    EXPECT_EQ(b->pPath->i_pathend, PATH_END_REVERSE);
    EXPECT_EQ(b->pPath->i_pathposition, 0.5f);
    EXPECT_EQ(b->pPath->i_pathpositionprevious, 0.25f);
    EXPECT_EQ(b->pPath->i_timelineindex, 4);
    EXPECT_EQ(b->pPath->i_timelinespeed, 2);
    EXPECT_EQ(b->m_layerId, 77);
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_TIMELINE_RUNNING);
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_OUTSIDE_ROOM);
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_SOLID);
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_VISIBLE);
    ASSERT_NE(b->m_variables, nullptr);
    EXPECT_EQ(b->m_variables->m_count, 3);
    EXPECT_STREQ(RValue_GetCString(b->GetOwnVarRef(100001)), "name");
    EXPECT_EQ(b->GetOwnVarRef(100002)->val, 2.5);
    RValue* copied = b->GetOwnVarRef(100003);
    ASSERT_EQ(copied->kind, static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(copied->pArray->length, 2);
    EXPECT_EQ(copied->pArray->items[1].val, 9);

    // The copy writes the same record again.
    EXPECT_EQ(Save(b), bytes);
}

// A copy takes the path's previous position as it stands; a saved record read back sets it through
// its setter, which brings it into 0 to 1.
TEST_F(SaveTest, PathPreviousIsCopiedButClampedWhenRead) {
    CInstance* source = Make(0, 0, -1, 100010);
    source->SetPathSpeed(2);
    source->pPath->i_pathpositionprevious = 1.5f;
    source->SetTimelinePosition(7);
    source->SetTimelinePrevPosition(6);

    CInstance* copy = Make(0, 0, -1, 100011, false);
    copy->CopyFrom(source, false);
    ASSERT_NE(copy->pPath, nullptr);
    EXPECT_EQ(copy->pPath->i_pathpositionprevious, 1.5f);

    CInstance* read = Make(0, 0, -1, 100010, false);
    Loaded buffer(Save(source));
    ASSERT_TRUE(read->Deserialise(&buffer, false));
    ASSERT_NE(read->pPath, nullptr);
    EXPECT_EQ(read->pPath->i_pathpositionprevious, 1.0f);
    for (const CInstance* i : {copy, read}) {
        EXPECT_EQ(i->pPath->i_pathspeed, 2);
        EXPECT_EQ(i->pPath->i_timelineposition, 7);
        EXPECT_EQ(i->pPath->i_timelineprevposition, 6);
    }

    // Without a record on the source, the copy drops its own.
    CInstance* plain = Make(0, 0, -1, 100012);
    copy->CopyFrom(plain, false);
    EXPECT_EQ(copy->pPath, nullptr);
}

TEST_F(SaveTest, MembershipFlagsComeFromThisRunNotTheRecord) {
    AddObject(1, AddSprite(16, 16), OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
    CInstance* a = Make(0, 0, 1);
    std::vector<uint8_t> bytes = Save(a);
    uint32_t claimed = INSTFLAG_IN_COLLISION_TREE | INSTFLAG_ON_LAYER | INSTFLAG_OBJECT_CHANGED |
                       INSTFLAG_IN_DEACTIVATED_LIST | INSTFLAG_BBOX_DIRTY;
    WriteS32(&bytes, kFlags, static_cast<int32_t>(static_cast<uint32_t>(ReadS32(bytes, kFlags)) | claimed));

    CInstance* fresh = Make(0, 0, -1, 1, false);
    fresh->m_Instflags |= INSTFLAG_ON_LAYER; // put on a layer by this run
    Loaded buffer(bytes);
    ASSERT_TRUE(fresh->Deserialise(&buffer, true));
    EXPECT_TRUE(fresh->m_Instflags & INSTFLAG_ON_LAYER) << "0x400 is never taken from the record";
    EXPECT_FALSE(fresh->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
    EXPECT_FALSE(CollisionTree_Contains(0, fresh, nullptr));
    EXPECT_FALSE(fresh->m_Instflags & INSTFLAG_OBJECT_CHANGED);
    EXPECT_FALSE(Runner_IsChangedInstance(fresh));
    EXPECT_FALSE(fresh->m_Instflags & INSTFLAG_IN_DEACTIVATED_LIST);
    EXPECT_TRUE(fresh->m_Instflags & INSTFLAG_BBOX_DIRTY);
    EXPECT_TRUE(InstanceLinkList_Contains(&g_BBoxDirtyList, fresh)) << "a dirty box is on the dirty list";
    // Its tree entry comes from this run's box computation.
    Instance_UpdateDirtyBBoxes();
    EXPECT_TRUE(CollisionTree_Contains(0, fresh, nullptr));
    EXPECT_TRUE(fresh->m_Instflags & INSTFLAG_IN_COLLISION_TREE);
}

TEST_F(SaveTest, DeactivatedRecordStaysOutOfTheObjectLists) {
    CObjectType* object = AddObject(1, AddSprite(16, 16));
    CInstance* a = Make(0, 0, 1);
    a->m_Instflags |= INSTFLAG_DEACTIVATED;
    std::vector<uint8_t> bytes = Save(a);
    CInstance* b = Make(0, 0, -1, 1, false);
    Loaded buffer(bytes);
    ASSERT_TRUE(b->Deserialise(&buffer, true));
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_FALSE(object->m_instances.Contains(b));
}

TEST_F(SaveTest, WithoutVariablesOrPathTheRecordIsShort) {
    CInstance* a = Make(0, 0);
    std::vector<uint8_t> bytes = Save(a);
    ASSERT_EQ(bytes.size(), 4u * 47); // up to the path mark, layer id and variable count
    EXPECT_EQ(ReadS32(bytes, kPathMark), 0);
    EXPECT_EQ(ReadS32(bytes, bytes.size() - 4), 0) << "variable count";
    CInstance* b = Make(0, 0);
    b->SetPathSpeed(2); // a record without a path removes the old one
    Loaded buffer(bytes);
    ASSERT_TRUE(b->Deserialise(&buffer, false));
    EXPECT_EQ(b->pPath, nullptr);
}

TEST_F(SaveTest, ReadingAnIdReKeysTheIdMap) {
    CInstance* a = Make(0, 0, -1, 100500);
    std::vector<uint8_t> bytes = Save(a);
    CInstance* b = Make(0, 0, -1, 100600);
    Instance_AddToIdMap(b);
    Loaded buffer(bytes);
    ASSERT_TRUE(b->Deserialise(&buffer, false));
    EXPECT_EQ(Instance_FindById(100500), b);
    EXPECT_EQ(Instance_FindById(100600), nullptr);
    Instance_RemoveFromIdMap(b);
}

TEST_F(SaveTest, StructVariablesComeBackUndefined) {
    CInstance* a = Make(0, 0);
    BRObjectBase object(0, VALUE_UNSET);
    RValue_InitObject(a->GetOwnVarRef(100009), &object);
    std::vector<uint8_t> bytes = Save(a);
    CInstance* b = Make(0, 0);
    Loaded buffer(bytes);
    ASSERT_TRUE(b->Deserialise(&buffer, false));
    EXPECT_EQ(b->GetOwnVarRef(100009)->kind, static_cast<uint32_t>(VALUE_UNDEFINED));
    RValue_InitUndefined(a->GetOwnVarRef(100009));
}

TEST_F(SaveTest, DamagedRecordsAreRefusedAndChangeNothing) {
    AddObject(1, AddSprite(16, 16));
    CInstance* a = Make(7, 8, 1, 100077);
    a->SetPathSpeed(2);
    RValue_SetString(a->GetOwnVarRef(100001), "text");
    std::vector<uint8_t> bytes = Save(a);

    auto expectRefused = [&](const std::vector<uint8_t>& record, size_t length, const char* why) {
        CInstance* b = Make(1, 2, -1, 100099, false);
        Loaded buffer(record, length);
        EXPECT_FALSE(b->Deserialise(&buffer, true)) << why << " at " << length;
        EXPECT_STRNE(Instance_LastRecordError(), "") << why;
        EXPECT_EQ(b->id, 100099) << why;
        EXPECT_EQ(b->i_x, 1) << why;
        EXPECT_EQ(b->m_pObject, nullptr) << why;
        EXPECT_EQ(b->pPath, nullptr) << why;
        EXPECT_EQ(b->m_variables, nullptr) << why;
    };
    for (size_t length = 0; length < bytes.size(); ++length) expectRefused(bytes, length, "truncated");

    std::vector<uint8_t> badMark = bytes;
    WriteS32(&badMark, kPathMark, 2);
    expectRefused(badMark, badMark.size(), "path mark 2");

    // After the path record (13 words): layer id, variable count, then the first variable's id.
    const size_t count = kPathMark + 4 + 13 * 4 + 4;
    std::vector<uint8_t> negative = bytes;
    WriteS32(&negative, count, -1);
    expectRefused(negative, negative.size(), "negative count");
    std::vector<uint8_t> huge = bytes;
    WriteS32(&huge, count, 0x7FFFFFFF);
    expectRefused(huge, huge.size(), "impossible count");
    std::vector<uint8_t> badId = bytes;
    WriteS32(&badId, count + 4, -5);
    expectRefused(badId, badId.size(), "negative variable id");
    std::vector<uint8_t> badKind = bytes;
    WriteS32(&badKind, count + 8, 99);
    expectRefused(badKind, badKind.size(), "unknown value kind");
}

} // namespace
