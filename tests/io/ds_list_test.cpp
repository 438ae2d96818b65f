// Lists and maps nested through their marks: clearing or destroying a container destroys what its
// marked values name, once, also when the marks form a cycle.
#include <gtest/gtest.h>

#include "io/ds_list.h"
#include "io/ds_map.h"
#include "runtime/value.h"

namespace {

class DsNestingTest : public ::testing::Test {
protected:
    void TearDown() override { Ds_DestroyAll(); }
    static void AddNumber(int32_t list, double d) {
        RValue v;
        RValue_InitReal(&v, d);
        DsList_Add(list, &v);
    }
};

TEST_F(DsNestingTest, DestroyingAContainerDestroysWhatItsMarksName) {
    const int32_t map = CreateDsMap(0);
    const int32_t list = DsList_Create();
    const int32_t inner = CreateDsMap(1, "k", 0.0, "v");
    const int32_t unmarked = DsList_Create();
    AddNumber(list, inner);
    ASSERT_TRUE(DsList_Mark(list, 0, DS_MARK_MAP));
    AddNumber(list, unmarked); // a plain number: the list it happens to name stays
    ASSERT_TRUE(DsMap_AddList(map, "items", list));
    EXPECT_EQ(DsMap_FindMark(map, "items"), DS_MARK_LIST);
    EXPECT_FALSE(DsList_Mark(list, 5, DS_MARK_MAP));

    DestroyDsMap(map);
    EXPECT_FALSE(DsMap_Exists(map));
    EXPECT_FALSE(DsList_Exists(list));
    EXPECT_FALSE(DsMap_Exists(inner));
    EXPECT_TRUE(DsList_Exists(unmarked));

    // Replacing a marked value drops the mark without destroying anything.
    const int32_t keep = DsList_Create();
    const int32_t holder = CreateDsMap(0);
    DsMap_AddList(holder, "l", keep);
    DsMap_AddRealValue(holder, "l", 1);
    DsMap_Clear(holder);
    EXPECT_TRUE(DsList_Exists(keep));
    EXPECT_EQ(DsMap_Size(holder), 0);
}

TEST_F(DsNestingTest, ACycleOfMarksIsDestroyedOnce) {
    const int32_t a = CreateDsMap(0);
    const int32_t list = DsList_Create();
    DsMap_AddList(a, "list", list);
    AddNumber(list, a); // the list names the map that holds it
    DsList_Mark(list, 0, DS_MARK_MAP);
    DsList_Clear(list); // destroys the map, which comes back to the list being cleared
    EXPECT_FALSE(DsMap_Exists(a));
    EXPECT_TRUE(DsList_Exists(list));
    EXPECT_EQ(DsList_Size(list), 0);

    const int32_t self = CreateDsMap(0);
    DsMap_AddList(self, "me", DsList_Create());
    const int32_t loop = DsList_Create();
    AddNumber(loop, loop);
    DsList_Mark(loop, 0, DS_MARK_LIST);
    DsList_Destroy(loop);
    EXPECT_FALSE(DsList_Exists(loop));
    DestroyDsMap(self);
    EXPECT_EQ(DsMap_LiveCount(), 0);
}

} // namespace
