#include <cmath>

#include "world_fixture.h"

namespace {

using MotionTest = WorldTest;

TEST_F(MotionTest, HorizontalAndVerticalSpeedGiveSpeedAndDirection) {
    CInstance* a = Make(0, 0);
    a->SetHSpeed(3);
    a->SetVSpeed(-4);
    EXPECT_EQ(a->i_speed, 5);
    EXPECT_NEAR(a->i_direction, 53.1301f, 0.0001f);

    struct Case {
        float h, v, direction, speed;
    } cases[] = {
        {0, 2, 270, 2}, // straight down
        {0, -2, 90, 2}, // straight up
        {-1, 0, 180, 1}, {1, 1, 315, std::sqrt(2.0f)}, {-1, -1, 135, std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        CInstance* b = Make(0, 0);
        b->SetHSpeed(c.h);
        b->SetVSpeed(c.v);
        EXPECT_FLOAT_EQ(b->i_direction, c.direction) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(b->i_speed, c.speed) << c.h << "," << c.v;
    }
}

TEST_F(MotionTest, ZeroHorizontalAndVerticalSpeedKeepTheDirection) {
    CInstance* a = Make(0, 0);
    a->SetDirection(200);
    a->SetSpeed(0);
    a->SetHSpeed(0);
    a->SetVSpeed(0);
    EXPECT_EQ(a->i_direction, 200);
}

TEST_F(MotionTest, DirectionAndSpeedSnapToWholeSpeeds) {
    struct Case {
        float direction, speed, h, v;
    } cases[] = {
        {90, 2, 0, -2},  {180, 3, -3, 0}, {270, 5, 0, 5}, {360, 1, 1, 0}, // stored as 0
        {-90, 4, 0, 4},                                                   // stored as 270
        {450, 1, 0, -1},                                                  // stored as 90
    };
    for (const Case& c : cases) {
        CInstance* a = Make(0, 0);
        a->SetSpeed(c.speed);
        a->SetDirection(c.direction);
        EXPECT_EQ(a->i_hspeed, c.h) << c.direction;
        EXPECT_EQ(a->i_vspeed, c.v) << c.direction;
        EXPECT_GE(a->i_direction, 0);
        EXPECT_LT(a->i_direction, 360);
        float x = a->i_x + a->i_hspeed, y = a->i_y + a->i_vspeed;
        EXPECT_EQ(x, c.h);
        EXPECT_EQ(y, c.v);
    }
}

TEST_F(MotionTest, SpeedChangesMarkTheBoxDirty) {
    CInstance* a = Make(0, 0);
    a->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    a->SetSpeed(1);
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_BBOX_DIRTY);
}

TEST_F(MotionTest, FrictionSlowsTowardRestAndNeverStartsMotion) {
    struct Case {
        float speed, friction, expected;
    } cases[] = {
        {5, 1, 4},     {0.5f, 1, 0}, // would pass 0: stops
        {-3, 1, -2},                 // moving backward slows too
        {-0.5f, 1, 0}, {0, 1, 0},    // at rest stays at rest
        {0, -1, 0},    {2, 0, 2},
    };
    for (const Case& c : cases) {
        CInstance* a = Make(0, 0);
        a->SetDirection(30);
        a->SetSpeed(c.speed);
        a->i_friction = c.friction;
        a->ApplyFrictionGravity();
        EXPECT_EQ(a->i_speed, c.expected) << c.speed << " - " << c.friction;
        if (c.expected == 0) {
            EXPECT_EQ(a->i_hspeed, 0) << c.speed;
            EXPECT_EQ(a->i_vspeed, 0) << c.speed;
        }
    }
}

TEST_F(MotionTest, GravityAccumulatesWithExactDirectionAndSpeed) {
    CInstance* a = Make(0, 0);
    a->i_gravity = 0.5f;
    for (int step = 1; step <= 10; ++step) {
        a->ApplyFrictionGravity();
        EXPECT_EQ(a->i_direction, 270) << step;
        EXPECT_EQ(a->i_speed, 0.5f * step) << step;
        EXPECT_EQ(a->i_vspeed, 0.5f * step) << step;
        EXPECT_LT(std::fabs(a->i_hspeed), 1e-6f) << step;
    }
    // Friction recomputes the components from the snapped speed and direction.
    a->i_friction = 0.5f;
    a->i_gravity = 0;
    a->ApplyFrictionGravity();
    EXPECT_EQ(a->i_hspeed, 0);
    EXPECT_EQ(a->i_vspeed, 4.5f);
}

TEST_F(MotionTest, MotionAddAddsVectors) {
    CInstance* a = Make(0, 0);
    a->MotionAdd(0, 3);
    a->MotionAdd(90, 4);
    EXPECT_EQ(a->i_speed, 5);
    EXPECT_NEAR(a->i_direction, 53.1301f, 0.0001f);
    EXPECT_EQ(a->i_vspeed, -4);
}

// --- paths ----------------------------------------------------------------------------------------------

class PathTest : public WorldTest {
protected:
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
