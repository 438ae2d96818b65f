#include <gtest/gtest.h>

#include "io/ds_grid.h"

namespace {

TEST(DsGrid, CreateRefusesBadSizesAndReusesFreedIds) {
    EXPECT_EQ(Grid_Create(-1, 3), -1);
    EXPECT_EQ(Grid_Create(3, -1), -1);
    EXPECT_EQ(Grid_Create(100000, 100000), -1); // more cells than a grid can address

    int32_t a = Grid_Create(2, 3);
    int32_t b = Grid_Create(0, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    Grid_Destroy(a);
    EXPECT_EQ(Grid_Get(a), nullptr);
    Grid_Destroy(a); // a second destroy is ignored
    EXPECT_EQ(Grid_Create(1, 1), a);

    int32_t length = 0;
    CDS_Grid** table = GetDsGridTable(&length);
    EXPECT_GT(length, b);
    EXPECT_EQ(table[b], Grid_Get(b));
    Grid_Destroy(a);
    Grid_Destroy(b);
    EXPECT_EQ(Grid_Get(-1), nullptr);
    EXPECT_EQ(Grid_Get(1 << 20), nullptr);
}

TEST(DsGrid, CellsStartAsZeroAndStoresOutsideAreIgnored) {
    int32_t id = Grid_Create(3, 2);
    CDS_Grid* grid = Grid_Get(id);
    ASSERT_NE(grid, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(grid->Cell(x, y)->kind, VALUE_REAL);
            EXPECT_EQ(grid->Cell(x, y)->val, 0.0);
        }
    RValue five;
    RValue_InitReal(&five, 5.0);
    grid->Set(2, 1, &five);
    grid->Set(3, 0, &five);
    grid->Set(0, 2, &five);
    EXPECT_EQ(grid->Cell(2, 1)->val, 5.0);
    EXPECT_EQ(grid->Cell(3, 0), nullptr);
    EXPECT_EQ(grid->Cell(-1, 0), nullptr);
    Grid_Destroy(id);
}

} // namespace
