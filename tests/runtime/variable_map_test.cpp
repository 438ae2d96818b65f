#include <gtest/gtest.h>

#include <vector>

#include "runtime/object_base.h"
#include "runtime/object_table.h"
#include "runtime/open_hash_map.h"
#include "runtime/string_record.h"
#include "runtime/variable_map.h"

namespace {

RValue* NewCell(double value) {
    RValue* cell = ValueCell_Alloc();
    RValue_InitReal(cell, value);
    cell->flags = 0;
    return cell;
}

void FreeMap(VariableMap* map) {
    for (int32_t i = 0; i < map->m_capacity; ++i) {
        if (map->m_entries[i].hash > 0) ValueCell_Release(map->m_entries[i].cell);
    }
    delete map;
}

TEST(VariableMap, FiveEntriesFitEightAndTheSixthDoubles) {
    auto* map = new VariableMap();
    EXPECT_EQ(map->m_capacity, 8);
    EXPECT_EQ(map->m_growThreshold, 4);
    for (int32_t id = 0; id < 5; ++id) VariableMap_Insert(map, id, NewCell(id));
    EXPECT_EQ(map->m_capacity, 8);
    VariableMap_Insert(map, 5, NewCell(5));
    EXPECT_EQ(map->m_capacity, 16);
    EXPECT_EQ(map->m_count, 6);
    for (int32_t id = 0; id < 6; ++id) {
        RValue* cell = VariableMap_Find(map, id);
        ASSERT_NE(cell, nullptr) << id;
        EXPECT_EQ(cell->val, id);
    }
    // Absent ids: the probe stops at an empty entry or a richer resident.
    EXPECT_EQ(VariableMap_Find(map, 6), nullptr);
    EXPECT_EQ(VariableMap_Find(map, 1000000), nullptr);
    FreeMap(map);
}

TEST(VariableMap, SharedHomeSlotAndBackwardShift) {
    auto* map = new VariableMap();
    // Hashes 8 and 16: both have home index 0 with mask 7.
    VariableMap_Insert(map, 7, NewCell(7));
    VariableMap_Insert(map, 15, NewCell(15));
    EXPECT_EQ(map->m_entries[0].id, 7);
    EXPECT_EQ(map->m_entries[1].id, 15);
    EXPECT_EQ(VariableMap_Find(map, 15)->val, 15);

    RValue* removed = VariableMap_Remove(map, 7);
    ASSERT_NE(removed, nullptr);
    ValueCell_Release(removed);
    EXPECT_EQ(map->m_entries[0].id, 15); // moved back to its home index
    EXPECT_EQ(map->m_entries[1].hash, 0);
    EXPECT_EQ(VariableMap_Find(map, 15)->val, 15);
    EXPECT_EQ(VariableMap_Find(map, 7), nullptr);
    EXPECT_EQ(VariableMap_Remove(map, 7), nullptr);
    EXPECT_EQ(map->m_count, 1);
    FreeMap(map);
}

TEST(VariableMap, ManyIdsSurviveGrowthAndRemoval) {
    auto* map = new VariableMap();
    for (int32_t id = 0; id < 1000; ++id) VariableMap_Insert(map, id * 8 + 100000, NewCell(id));
    for (int32_t id = 0; id < 1000; id += 2) ValueCell_Release(VariableMap_Remove(map, id * 8 + 100000));
    EXPECT_EQ(map->m_count, 500);
    for (int32_t id = 0; id < 1000; ++id) {
        RValue* cell = VariableMap_Find(map, id * 8 + 100000);
        if (id % 2) {
            ASSERT_NE(cell, nullptr) << id;
            EXPECT_EQ(cell->val, id);
        } else {
            EXPECT_EQ(cell, nullptr) << id;
        }
    }
    FreeMap(map);
}

// A hint is only a first try: one from a larger map, a stale one or the first (-1) still finds the
// entry and follows it; an absent id, and the unknown id -1 (whose hash is an empty entry's), find
// nothing.
TEST(VariableMap, HintedFindsFollowTheEntryAndMissCleanly) {
    auto* small = new VariableMap();
    auto* large = new VariableMap();
    for (int32_t id = 0; id < 40; ++id) VariableMap_Insert(large, id, NewCell(id));
    VariableMap_Insert(small, 37, NewCell(137));
    int32_t hint = -1;
    EXPECT_EQ(VariableMap_FindHinted(large, 37, &hint)->val, 37);
    const int32_t largeHint = hint;
    EXPECT_EQ(VariableMap_FindHinted(small, 37, &hint)->val, 137);
    hint = 2; // stale: another entry's index
    EXPECT_EQ(VariableMap_FindHinted(small, 37, &hint)->val, 137);
    EXPECT_EQ(VariableMap_FindHinted(large, 37, &hint)->val, 37);
    hint = largeHint;
    EXPECT_EQ(VariableMap_FindHinted(small, 5, &hint), nullptr);
    for (int32_t start : {-1, 0, 3, 7, 1 << 20}) {
        hint = start;
        EXPECT_EQ(VariableMap_FindHinted(small, -1, &hint), nullptr) << start;
        EXPECT_EQ(VariableMap_FindHinted(large, -1, &hint), nullptr) << start;
    }
    FreeMap(small);
    FreeMap(large);
}

TEST(ValueCells, ReleasingAStructFreesItsStringsAndCells) {
    BRObjectBase* object = BRObjectBase_Alloc(OBJECT_DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT);
    object->AddString(100, "first", 0);
    RValue* last = object->AddString(101, "second", 0);
    RefCountedString* text = last->pString;
    RefString_AddRef(text);
    EXPECT_EQ(text->count, 2);
    const int32_t freeBefore = ValueCell_FreeListCount();
    BRObjectBase_Release(object, true);
    EXPECT_EQ(text->count, 1);
    EXPECT_EQ(ValueCell_FreeListCount(), freeBefore + 2);
    RefString_Release(text);
    // The free list is a stack: the next cell handed out is the one freed last (ids by hash order).
    RValue* cell = ValueCell_Alloc();
    EXPECT_EQ(cell, last);
    EXPECT_EQ(ValueCell_FreeListCount(), freeBefore + 1);
    ValueCell_Free(cell, nullptr);
    // The record itself waits on the reuse list with its emptied map.
    EXPECT_EQ(g_ReuseLists[OBJECT_KIND_STRUCT].head, object);
}

struct IntTraits {
    static int32_t Hash(const int64_t& key) { return static_cast<int32_t>(key & 0x7FFFFFFF); }
    static bool Equal(const int64_t& a, const int64_t& b) { return a == b; }
};

int g_Deleted = 0;
void CountDelete(int64_t*, int64_t*) {
    ++g_Deleted;
}

TEST(OpenHashMap, InsertReplaceRemoveAndGrowth) {
    g_Deleted = 0;
    OpenHashMap<int64_t, int64_t, IntTraits> map(8, CountDelete);
    for (int64_t k = 1; k <= 5; ++k) map.Insert(k * 8, k); // one home index: long probes
    EXPECT_EQ(map.Capacity(), 8);
    map.Insert(48, 6);
    EXPECT_EQ(map.Capacity(), 16);
    map.Insert(16, 20); // replaces: the callback sees the old entry
    EXPECT_EQ(g_Deleted, 1);
    EXPECT_EQ(*map.Find(16), 20);
    EXPECT_TRUE(map.Remove(8));
    EXPECT_EQ(g_Deleted, 2);
    EXPECT_FALSE(map.Remove(8));
    for (int64_t k = 2; k <= 6; ++k) EXPECT_NE(map.Find(k * 8), nullptr) << k;
    EXPECT_EQ(map.Count(), 5);
    map.Destroy();
    EXPECT_EQ(g_Deleted, 7);
    EXPECT_EQ(map.Count(), 0);
}

TEST(OpenHashMap, PointerSetKeepsManyObjectsAndShrinks) {
    GCPointerSet set(8);
    std::vector<BRObjectBase*> objects;
    for (int i = 0; i < 300; ++i)
        objects.push_back(reinterpret_cast<BRObjectBase*>(static_cast<uintptr_t>(0x10000 + i * 64)));
    for (BRObjectBase* o : objects) set.Insert(o, o);
    EXPECT_EQ(set.Count(), 300);
    for (int i = 0; i < 300; i += 3) set.Remove(objects[i]);
    set.Rehash(256);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(set.Contains(objects[i]), i % 3 != 0) << i;
}

} // namespace
