#include <gtest/gtest.h>

#include <vector>

#include "collector_fixture.h"
#include "runtime/array.h"
#include "runtime/collector_internal.h"
#include "runtime/property_object.h"
#include "runtime/string_record.h"
#include "runtime/variable_map.h"
#include "runtime/variable_names.h"

namespace {

using ObjectTableTest = CollectorTest;

TEST_F(ObjectTableTest, GrowthHandsOutTheOldCapacityAndFreedSlotsComeBack) {
    ObjectSlotTable& t = g_ObjectSlotTable;
    std::vector<BRObjectBase*> objects;
    while (t.used < t.capacity) objects.push_back(NewStruct());
    const int32_t capacity = t.capacity;
    BRObjectBase* next = NewStruct();
    EXPECT_EQ(next->m_slot, capacity);
    EXPECT_EQ(t.capacity, (capacity * 3 + 3) / 2);
    objects.push_back(next);

    BRObjectBase* middle = objects[objects.size() / 2];
    const int32_t slot = middle->m_slot;
    BRObjectBase_Release(middle, true);
    objects.erase(objects.begin() + static_cast<long>(objects.size() / 2));
    BRObjectBase* again = NewStruct();
    EXPECT_EQ(again->m_slot, slot);
    EXPECT_EQ(again, middle); // the same record, from the reuse list
    objects.push_back(again);
    for (BRObjectBase* o : objects) BRObjectBase_Release(o, true);
}

// A large table's growth moves into storage prepared while it filled up: every object keeps its
// slot, and the new slots read empty.
TEST_F(ObjectTableTest, AGrowthIntoPreparedStorageKeepsEverySlot) {
    ObjectSlotTable& t = g_ObjectSlotTable;
    std::vector<BRObjectBase*> objects;
    while (t.capacity < 20000) {
        objects.push_back(NewStruct());
        if (t.used == t.capacity * 3 / 4) MemoryManager_WaitForSupply(); // the storage is ready
    }
    for (BRObjectBase* o : objects) {
        ASSERT_EQ(t.slots[o->m_slot], o);
        ASSERT_TRUE(t.bitmap[o->m_slot >> 5] & (1u << (o->m_slot & 31)));
    }
    for (int32_t s = t.used; s < t.capacity; ++s) EXPECT_EQ(t.slots[s], nullptr);
    for (BRObjectBase* o : objects) BRObjectBase_Release(o, true);
}

TEST_F(ObjectTableTest, AReusedStructComesBackEmptyWithoutPrototype) {
    BRObjectBase* proto = NewStruct();
    BRObjectBase* object = NewStruct();
    object->m_prototype = proto;
    object->AddString(Variable_IdForName("name"), "value", 0);
    object->AddReal(Variable_IdForName("x"), 3, 0);
    VariableMap* map = object->m_variables;
    BRObjectBase_Release(object, true);

    BRObjectBase* reused = NewStruct();
    ASSERT_EQ(reused, object);
    EXPECT_EQ(reused->m_prototype, nullptr);
    EXPECT_EQ(reused->m_variables, map); // the 8-entry map stays, emptied
    EXPECT_EQ(map->m_count, 0);
    EXPECT_EQ(reused->FindVar(Variable_IdForName("x")), nullptr);
    EXPECT_EQ(reused->m_flags, OBJFLAG_EXTENSIBLE);
    EXPECT_GE(reused->m_slot, 0);
    BRObjectBase_Release(reused, true);
    BRObjectBase_Release(proto, true);
}

TEST_F(ObjectTableTest, AnOlderStructGivenAYoungOneIsRemembered) {
    GC_SetAllocationGeneration(3);
    BRObjectBase* old = NewStruct();
    GC_SetAllocationGeneration(0);
    BRObjectBase* young = NewStruct();
    old->AddObject(Variable_IdForName("child"), young, 0);

    GCGeneration* gens = g_GC.generations;
    // The container is remembered from the young object's generation up to below its own.
    EXPECT_FALSE(gens[0].rememberedSet->Contains(young));
    EXPECT_EQ(old->m_flags & (OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID),
              OBJFLAG_REMEMBERED_OWN | OBJFLAG_REMEMBERED_MID);
    EXPECT_TRUE(gens[0].rememberedSet->Contains(old));
    EXPECT_TRUE(gens[1].rememberedSet->Contains(old));
    EXPECT_TRUE(gens[2].rememberedSet->Contains(old));
    EXPECT_FALSE(gens[3].rememberedSet->Contains(old));

    // Stores through value copies use the container stack.
    GC_SetAllocationGeneration(1);
    BRObjectBase* holder = NewStruct();
    GC_SetAllocationGeneration(0);
    BRObjectBase* other = NewStruct();
    ScopedRValue value;
    RValue_InitObject(&value, other);
    RValue* cell = BRObjectBase_FindOrAddVar(holder, Variable_IdForName("other"));
    GCContainer_Push(holder);
    RValue_Assign(cell, &value);
    GCContainer_Pop();
    EXPECT_TRUE(gens[0].rememberedSet->Contains(holder));
    EXPECT_FALSE(gens[1].rememberedSet->Contains(holder));
}

TEST_F(ObjectTableTest, VariableShortcutsStoreKindsAndFlags) {
    BRObjectBase_PurgeReuseLists(); // a new record, not a recycled one with its map
    BRObjectBase* object = NewStruct();
    EXPECT_EQ(object->FindVar(5), nullptr);
    EXPECT_EQ(object->m_variables, nullptr); // a pure find creates no map

    struct Case {
        RValue* cell;
        uint32_t kind;
        double number;
    };
    const Case cases[] = {
        {object->AddInt(1, 7, 1), VALUE_REAL, 7},
        {object->AddReal(2, 2.5, 2), VALUE_REAL, 2.5},
        {object->AddBool(3, true, 3), VALUE_BOOL, 1},
        {object->AddInt64(4, 1LL << 40, 4), VALUE_INT64, 0},
        {object->AddRef(5, 0x100000300000002LL, 5), VALUE_REF, 0},
        {object->AddString(6, "text", 6), VALUE_STRING, 0},
    };
    uint32_t flags = 1;
    for (const Case& c : cases) {
        ASSERT_NE(c.cell, nullptr);
        EXPECT_EQ(c.cell->kind, c.kind);
        EXPECT_EQ(c.cell->flags, flags++);
        if (c.kind == VALUE_REAL || c.kind == VALUE_BOOL) {
            EXPECT_EQ(c.cell->val, c.number);
        }
    }
    EXPECT_STREQ(RValue_GetCString(object->FindVar(6)), "text");
    // Overwriting releases the old payload.
    RValue* text = object->FindVar(6);
    RefCountedString* record = text->pString;
    RefString_AddRef(record);
    object->AddReal(6, 1, 0);
    EXPECT_EQ(record->count, 1);
    RefString_Release(record);

    object->m_flags &= ~OBJFLAG_EXTENSIBLE;
    EXPECT_EQ(object->AddReal(9, 1, 0), nullptr);
    EXPECT_FALSE(BRObjectBase_HasVarByName(object, "never_seen_name"));
    BRObjectBase_Release(object, true);
}

TEST_F(ObjectTableTest, LookupsFollowThePrototypeChain) {
    BRObjectBase* proto = NewStruct();
    BRObjectBase* object = NewStruct();
    object->m_prototype = proto;
    GC_WriteBarrier(object, proto);
    RValue* inherited = proto->AddReal(100, 42, 0);
    EXPECT_EQ(object->GetVarRef(100), inherited);
    EXPECT_EQ(object->GetOwnVarRef(100) == inherited, false);
    RValue* fresh = object->GetVarRef(200);
    EXPECT_EQ(fresh->kind, VALUE_UNSET);
    EXPECT_EQ(object->FindVar(200), fresh);
}

int g_SetterCalls = 0;
double g_Stored = 0;
RValue& CountingSetter(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue** args) {
    ++g_SetterCalls;
    g_Stored = args[0]->val;
    return result;
}
RValue& ConstantGetter(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    RValue_AssignReal(&result, g_Stored);
    return result;
}

// A write through a property's variable must reach its setter, not a scratch copy.
TEST_F(ObjectTableTest, WritesToAPropertyReachItsSetter) {
    g_SetterCalls = 0;
    g_Stored = 5;
    BRObjectBase* proto = NewStruct();
    BRObjectBase* object = NewStruct();
    object->m_prototype = proto;
    const int32_t id = Variable_IdForName("speed");
    proto->AddObject(id, PropertyObject_Create(nullptr, ConstantGetter, CountingSetter), 0);
    GlobalObjectContainer_Add(object);

    EXPECT_EQ(object->GetVarRef(id)->val, 5); // read through the getter
    RValue* cell = BRObjectBase_GetVarRefForWrite(object, id);
    EXPECT_TRUE(RValue_IsPropertyObject(cell));
    ScopedRValue value;
    RValue_InitReal(&value, 9);
    RValue_AssignWithAccessor(cell, &value, object, ARRAY_INDEX_WHOLE);
    EXPECT_EQ(g_SetterCalls, 1);
    EXPECT_EQ(object->GetVarRef(id)->val, 9);
    EXPECT_EQ(object->FindVar(id), nullptr); // no own variable shadows the property

    // An own plain variable is written in place.
    RValue* own = object->AddReal(Variable_IdForName("plain"), 1, 0);
    EXPECT_EQ(BRObjectBase_GetVarRefForWrite(object, Variable_IdForName("plain")), own);
}

// Every struct of a literal gets the entries the first one got, also for names whose home
// entries collide (ids 8 apart share one in an 8-entry map), and a literal of other names or
// another order is not given them.
TEST_F(ObjectTableTest, StructsOfOneLiteralGetTheSameEntries) {
    const int32_t base = Variable_IdForName("literal_base");
    struct Literal {
        std::vector<int32_t> ids;
    };
    const Literal literals[] = {
        {{base, base + 8, base + 16, base + 1, base + 24}},
        {{base + 8, base, base + 1}},
        {{base, base + 8, base + 16, base + 1, base + 24}}, // again, after another literal
    };
    std::vector<BRObjectBase*> made;
    for (const Literal& literal : literals) {
        const int32_t count = static_cast<int32_t>(literal.ids.size());
        std::vector<RValue> values(literal.ids.size());
        std::vector<const RValue*> pointers;
        for (int32_t i = 0; i < count; ++i) {
            RValue_InitReal(&values[i], i + 0.5);
            values[i].flags = 0;
            pointers.push_back(&values[i]);
        }
        const VariableMap* first = nullptr;
        for (int round = 0; round < 3; ++round) {
            BRObjectBase* object = NewStruct();
            made.push_back(object);
            BRObjectBase_SetLiteralFields(object, count, literal.ids.data(), pointers.data());
            const VariableMap* map = object->m_variables;
            ASSERT_EQ(map->m_count, count);
            for (int32_t i = 0; i < count; ++i) {
                const RValue* cell = object->FindVar(literal.ids[i]);
                ASSERT_NE(cell, nullptr) << "round " << round << " field " << i;
                EXPECT_EQ(cell->val, i + 0.5);
            }
            if (!first) first = map;
            for (int32_t e = 0; e < map->m_capacity; ++e) {
                EXPECT_EQ(map->m_entries[e].id, first->m_entries[e].id)
                    << "round " << round << " entry " << e;
                EXPECT_EQ(map->m_entries[e].hash, first->m_entries[e].hash);
            }
        }
    }
    for (BRObjectBase* o : made) BRObjectBase_Release(o, true);
}

} // namespace
