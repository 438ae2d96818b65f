// Instances following the motion layer's paths (the world's path hooks).
#include <cmath>

#include "motion/path.h"
#include "world/world_fixture.h"

namespace {

// --- paths ----------------------------------------------------------------------------------------------

class PathTest : public WorldTest {
protected:
    void TearDown() override {
        Path_ResetTable();
        WorldTest::TearDown();
    }
    // An open straight path from (0, 0) to (100, 0), length 100.
    int32_t Line() {
        int32_t index = Path_Add();
        CPath* p = Path_Get(index);
        p->SetClosed(false);
        p->AddPoint(0, 0, 100);
        p->AddPoint(100, 0, 100);
        return index;
    }
};

TEST_F(PathTest, StartAbsoluteMovesToThePath) {
    int32_t path = Line();
    CInstance* a = Make(50, 50);
    a->StartPath(path, 4, 1, 0, false, PATH_END_STOP);
    ASSERT_NE(a->pPath, nullptr);
    EXPECT_EQ(a->pPath->i_pathindex, path);
    EXPECT_EQ(a->i_x, 0);
    EXPECT_EQ(a->i_y, 0);
    EXPECT_EQ(a->pPath->i_pathposition, 0);
    EXPECT_EQ(a->pPath->i_pathxstart, 0);

    CInstance* back = Make(50, 50);
    back->StartPath(path, -4, 1, 0, false, PATH_END_STOP);
    EXPECT_EQ(back->i_x, 100) << "a negative speed starts at the end";
    EXPECT_EQ(back->pPath->i_pathposition, 1);
    EXPECT_EQ(back->pPath->i_pathpositionprevious, 1);
}

TEST_F(PathTest, StartRelativeKeepsThePosition) {
    int32_t path = Line();
    CInstance* a = Make(50, 50);
    a->StartPath(path, 4, 1, 0, true, PATH_END_STOP);
    EXPECT_EQ(a->i_x, 50);
    EXPECT_EQ(a->pPath->i_pathxstart, 50);
    EXPECT_EQ(a->pPath->i_pathystart, 50);
    EXPECT_FALSE(a->AdvancePath());
    EXPECT_EQ(a->i_x, 54);
    EXPECT_EQ(a->i_y, 50);
    EXPECT_EQ(a->i_speed, 0) << "the path moves the instance, not its speed";
    EXPECT_EQ(a->i_direction, 0);
}

TEST_F(PathTest, StartRefusesMissingPathsAndNegativeScales) {
    int32_t empty = Path_Add();
    int32_t path = Line();
    struct Case {
        int32_t path;
        float scale;
    } cases[] = {{empty, 1}, {path + 10, 1}, {path, -1}};
    for (const Case& c : cases) {
        CInstance* a = Make(5, 5);
        a->StartPath(c.path, 4, c.scale, 0, false, PATH_END_STOP);
        EXPECT_EQ(a->pPath->i_pathindex, -1) << c.path << " " << c.scale;
        EXPECT_FALSE(a->AdvancePath());
    }
}

TEST_F(PathTest, EndActions) {
    struct Case {
        int32_t action;
        float speed, position, pathSpeed;
        int32_t pathIndex; // -1 or the path
        float xstart;
    } cases[] = {
        {PATH_END_STOP, 25, 1, 25, -1, 0},
        {PATH_END_RESTART, 25, 0, 25, 0, 0},
        {PATH_END_CONTINUE, 25, 0, 25, 0, 100},
        {PATH_END_REVERSE, 25, 1, -25, 0, 0},
        {7, 25, 1, 25, -1, 0},
    };
    for (const Case& c : cases) {
        int32_t path = Line();
        CInstance* a = Make(0, 0);
        a->StartPath(path, c.speed, 1, 0, false, c.action);
        int ends = 0;
        for (int step = 0; step < 4; ++step) ends += a->AdvancePath();
        EXPECT_EQ(ends, 1) << c.action;
        EXPECT_EQ(a->pPath->i_pathposition, c.position) << c.action;
        EXPECT_EQ(a->pPath->i_pathspeed, c.pathSpeed) << c.action;
        EXPECT_EQ(a->pPath->i_pathindex, c.pathIndex == -1 ? -1 : path) << c.action;
        EXPECT_EQ(a->pPath->i_pathxstart, c.xstart) << c.action;
    }
}

TEST_F(PathTest, RestartWrapsOnceAndGoesOn) {
    int32_t path = Line();
    CInstance* a = Make(0, 0);
    a->StartPath(path, 4, 1, 0, false, PATH_END_RESTART);
    int ends = 0;
    for (int step = 1; step <= 30; ++step) {
        if (a->AdvancePath()) {
            ++ends;
            EXPECT_GE(step, 25);
            EXPECT_EQ(a->pPath->i_pathposition, 0) << "wrapped from 1 back to 0";
            EXPECT_EQ(a->i_x, 0);
        }
    }
    EXPECT_EQ(ends, 1) << "the end is reported once";
    EXPECT_GT(a->i_x, 0) << "and the path goes on";
}

TEST_F(PathTest, ScaleAndOrientationTransformThePath) {
    int32_t path = Line();
    CInstance* a = Make(0, 0);
    a->StartPath(path, 10, 2, 90, true, PATH_END_STOP);
    a->AdvancePath(); // position 0.05: 5 path units, 10 room units rotated a quarter turn
    EXPECT_NEAR(a->i_x, 0, 1e-5f);
    EXPECT_NEAR(a->i_y, -10, 1e-5f);
}

TEST_F(PathTest, ZeroScaleOrZeroSpeedHoldTheInstance) {
    int32_t path = Line();
    CInstance* zeroScale = Make(0, 0);
    zeroScale->StartPath(path, 4, 0, 0, false, PATH_END_RESTART);
    for (int step = 0; step < 3; ++step) EXPECT_FALSE(zeroScale->AdvancePath());
    EXPECT_EQ(zeroScale->pPath->i_pathposition, 0);
    EXPECT_TRUE(std::isfinite(zeroScale->i_x));
    EXPECT_TRUE(std::isfinite(zeroScale->i_y));

    // A path at speed 0 sits at its start without restarting, stopping or shifting.
    for (int32_t action : {PATH_END_STOP, PATH_END_RESTART, PATH_END_CONTINUE}) {
        CInstance* held = Make(0, 0);
        held->StartPath(path, 0, 1, 0, true, action);
        for (int step = 0; step < 3; ++step) EXPECT_FALSE(held->AdvancePath()) << action;
        EXPECT_EQ(held->pPath->i_pathindex, path) << action;
        EXPECT_EQ(held->pPath->i_pathposition, 0) << action;
        EXPECT_EQ(held->pPath->i_pathxstart, 0) << action;
        EXPECT_EQ(held->i_x, 0) << action;
    }
}

TEST_F(PathTest, SpeedFactorsScaleTheStep) {
    int32_t index = Path_Add();
    CPath* p = Path_Get(index);
    p->SetClosed(false);
    p->AddPoint(0, 0, 50); // half speed at the start
    p->AddPoint(100, 0, 50);
    CInstance* a = Make(0, 0);
    a->StartPath(index, 4, 1, 0, false, PATH_END_STOP);
    a->AdvancePath();
    EXPECT_FLOAT_EQ(a->pPath->i_pathposition, 0.02f);
    EXPECT_FLOAT_EQ(a->i_x, 2);
}

} // namespace
