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

} // namespace
