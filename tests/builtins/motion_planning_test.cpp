// The place tests and the motion planners: steps toward goals around obstacles, walks recorded
// into paths, the settings, and the mp_* built-ins' argument checks.
#include <cmath>
#include <limits>

#include "builtins/motion_planning.h"
#include "builtins/motion_planning_functions.h"
#include "motion/path.h"
#include "runtime/conversions.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/script_exception.h"
#include "runtime/value.h"
#include "world/world_fixture.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kMover = 0, kWall = 1, kCrate = 2, kHeavyCrate = 3;

class MotionPlanningTest : public WorldTest {
protected:
    void SetUp() override {
        const int32_t box = AddSprite(10, 10);
        AddObject(kMover, box);
        AddObject(kWall, box, OBJECT_FLAG_SOLID | OBJECT_FLAG_COLLISIONS);
        AddObject(kCrate, box);
        AddObject(kHeavyCrate, box)->m_pParent = Object_FindByIndex(kCrate);
        room_ = std::make_unique<CRoom>();
        CurrentRoom = room_.get();
        mover_ = Spawn(100, 100, kMover);
        MP_ResetSettings();
    }
    void TearDown() override {
        CurrentRoom = nullptr;
        room_.reset();
        Path_ResetTable();
        MP_ResetSettings();
        WorldTest::TearDown();
    }
    CInstance* Spawn(float x, float y, int32_t object) { return room_->CreateInstance(x, y, object); }
    // Walls on the cells of 10 around (x, y) one to four cells away: any step meets one.
    void Ring(float x, float y) {
        for (int dx = -4; dx <= 4; ++dx) {
            for (int dy = -4; dy <= 4; ++dy) {
                if (dx != 0 || dy != 0)
                    Spawn(x + static_cast<float>(dx * 10), y + static_cast<float>(dy * 10), kWall);
            }
        }
    }
    static std::vector<PathPoint> Points(int32_t path) { return Path_Get(path)->m_points; }

    std::unique_ptr<CRoom> room_;
    CInstance* mover_ = nullptr;
};

TEST_F(MotionPlanningTest, PlaceTestsTryTheInstanceAtAPositionAndLeaveItWhereItWas) {
    Spawn(200, 100, kWall);
    Spawn(300, 100, kHeavyCrate);
    const CInstanceBBox before = mover_->i_bbox;
    struct Case {
        const char* what;
        float x, y;
        bool free, empty, meetsCrate, meetsWall;
    } cases[] = {
        {"open space", 100, 300, true, true, false, false},
        {"on the wall", 195, 100, false, false, false, true},
        {"touching the wall's edge", 190, 100, true, true, false, false},
        {"on a crate's child", 305, 104, true, false, true, false},
        {"where it stands: never itself", 100, 100, true, true, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mover_->PlaceFree(c.x, c.y), c.free) << c.what;
        EXPECT_EQ(mover_->PlaceEmpty(c.x, c.y, -3), c.empty) << c.what;
        EXPECT_EQ(mover_->PlaceMeeting(kCrate, c.x, c.y), c.meetsCrate) << c.what;
        EXPECT_EQ(mover_->PlaceMeeting(kWall, c.x, c.y), c.meetsWall) << c.what;
        EXPECT_EQ(mover_->i_x, 100);
        EXPECT_EQ(mover_->i_y, 100);
        EXPECT_EQ(mover_->i_bbox.left, before.left);
        EXPECT_EQ(mover_->i_bbox.bottom, before.bottom);
    }
    EXPECT_TRUE(mover_->PlaceMeeting(kCrate, 305, 104)) << "through the tree once all instances are in it";
    EXPECT_TRUE(g_CollisionAllInstances);
}

TEST_F(MotionPlanningTest, PointDirection) {
    EXPECT_EQ(MP_PointDirection(0, 0, 0, 10), 270);
    EXPECT_EQ(MP_PointDirection(0, 0, 10, 0), 0);
    EXPECT_EQ(MP_PointDirection(0, 0, 0, -10), 90);
    EXPECT_EQ(MP_PointDirection(0, 0, -10, 0), 180);
    EXPECT_EQ(MP_PointDirection(5, 5, 5, 5), 0);
    EXPECT_NEAR(MP_PointDirection(0, 0, 10, -10), 45, 1e-4);
    EXPECT_NEAR(MP_PointDirection(0, 0, 10, 10), 315, 1e-4);
}

TEST_F(MotionPlanningTest, LinearSteps) {
    // Toward a blocked goal within the step: true, and no move.
    Spawn(103, 100, kWall);
    EXPECT_TRUE(MP_LinearStep(mover_, 103, 100, 5, -3, false));
    EXPECT_EQ(mover_->i_x, 100);

    // One step toward a far goal, facing it.
    EXPECT_FALSE(MP_LinearStep(mover_, 100, 30, 15, -3, false));
    EXPECT_EQ(mover_->i_x, 100);
    EXPECT_EQ(mover_->i_y, 85);
    EXPECT_EQ(mover_->i_direction, 90);
    // At the goal: true, nothing changes.
    EXPECT_TRUE(MP_LinearStep(mover_, 100, 85, 15, -3, false));
    EXPECT_EQ(mover_->i_y, 85);
}

TEST_F(MotionPlanningTest, PotentialStepTurnsAtMostTheMaximumRotation) {
    // Facing 0, the goal straight behind: the first direction within 30 degrees is 30 (offset 150,
    // tried before 330).
    EXPECT_FALSE(MP_PotentialStep(mover_, 0, 100, 5, -3, false));
    EXPECT_NEAR(mover_->i_direction, 30, 1e-4);
    EXPECT_NEAR(mover_->i_x, 100 + 5 * std::cos(30 * M_PI / 180), 1e-4);
    EXPECT_NEAR(mover_->i_y, 100 - 5 * std::sin(30 * M_PI / 180), 1e-4);
}

TEST_F(MotionPlanningTest, PotentialStepBlockedEverywhereTurnsOnTheSpot) {
    Ring(100, 100);
    EXPECT_FALSE(MP_PotentialStep(mover_, 0, 100, 5, -3, false));
    EXPECT_EQ(mover_->i_x, 100);
    EXPECT_EQ(mover_->i_y, 100);
    EXPECT_EQ(mover_->i_direction, 30);

    MP_PotentialSettings(0, 0, 0, false);
    EXPECT_EQ(MP_GetSettings().maxRotation, 1);
    EXPECT_EQ(MP_GetSettings().rotationStep, 1);
    EXPECT_EQ(MP_GetSettings().lookAhead, 1);
    EXPECT_FALSE(MP_PotentialStep(mover_, 0, 100, 5, -3, false));
    EXPECT_EQ(mover_->i_direction, 30) << "no turn on the spot";
}

TEST_F(MotionPlanningTest, PotentialStepAvoidsTheObjectItIsGiven) {
    Spawn(110, 100, kCrate); // not solid: only the object forms and check-all see it
    mover_->SetDirection(0);
    EXPECT_FALSE(MP_PotentialStep(mover_, 200, 100, 5, -3, false));
    EXPECT_EQ(mover_->i_direction, 0) << "straight through what is not solid";
    mover_->SetPosition(100, 100);
    EXPECT_FALSE(MP_PotentialStep(mover_, 200, 100, 5, kCrate, true));
    EXPECT_NE(mover_->i_direction, 0) << "around the crate";
    mover_->SetPosition(100, 100);
    mover_->SetDirection(0);
    EXPECT_FALSE(MP_PotentialStep(mover_, 200, 100, 5, -3, true));
    EXPECT_NE(mover_->i_direction, 0) << "check all: around the crate";
}

TEST_F(MotionPlanningTest, LinearPathBlockedHalfwayEndsAtTheLastFreePoint) {
    const int32_t path = Path_Add();
    Spawn(125, 100, kWall); // the mover's box reaches it from x 115 on
    mover_->SetDirection(45);
    EXPECT_FALSE(MP_LinearPath(mover_, path, 150, 100, 5, -3, false));
    const std::vector<PathPoint> points = Points(path);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points.front().x, 100);
    EXPECT_EQ(points.back().x, 115);
    EXPECT_EQ(points.back().speed, 100);
    EXPECT_FALSE(Path_Get(path)->m_closed);
    EXPECT_EQ(Path_Get(path)->m_kind, 0);
    EXPECT_EQ(Path_Get(path)->m_precision, 0);
    EXPECT_EQ(mover_->i_x, 100) << "back at the start";
    EXPECT_EQ(mover_->i_direction, 45);

    // Free space: the walk reaches the goal; a goal within a step ends the path even when blocked.
    EXPECT_TRUE(MP_LinearPath(mover_, path, 100, 80, 5, -3, false));
    EXPECT_EQ(Points(path).size(), 5u);
    EXPECT_EQ(Points(path).back().y, 80);
    EXPECT_TRUE(MP_LinearPath(mover_, path, 118, 100, 20, -3, false));
    EXPECT_EQ(Points(path).back().x, 118);
}

TEST_F(MotionPlanningTest, PotentialPaths) {
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(1, 2, 3);
    EXPECT_FALSE(MP_PotentialPath(mover_, path, 200, 100, 5, 0.5f, -3, false));
    EXPECT_EQ(Points(path).size(), 1u) << "the path is left alone";

    mover_->SetDirection(0);
    Spawn(150, 100, kWall);
    EXPECT_TRUE(MP_PotentialPath(mover_, path, 200, 100, 5, 3, -3, false));
    const std::vector<PathPoint> points = Points(path);
    EXPECT_EQ(points.back().x, 200);
    EXPECT_EQ(points.back().y, 100);
    bool aside = false;
    for (const PathPoint& p : points) aside = aside || p.y != 100;
    EXPECT_TRUE(aside) << "around the wall";
    EXPECT_EQ(mover_->i_x, 100);
    EXPECT_EQ(mover_->i_direction, 0);

    // Walled in: the turns on the spot add nothing, and the walk gives up.
    Ring(100, 100);
    EXPECT_FALSE(MP_PotentialPath(mover_, path, 0, 100, 5, 10, -3, false));
    EXPECT_EQ(Points(path).size(), 102u) << "the start and 101 attempts";
    EXPECT_EQ(mover_->i_x, 100);
}

TEST_F(MotionPlanningTest, NonFiniteInputFailsAtOnceAndChangesNothing) {
    const int32_t path = Path_Add();
    Path_Get(path)->AddPoint(1, 2, 3);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float x, y, step, factor;
    } cases[] = {
        {"NaN goal", kNaN, 100, 5, 2},     {"infinite goal", 100, -inf, 5, 2},
        {"NaN step", 200, 100, kNaN, 2},   {"infinite step", 200, 100, inf, 2},
        {"NaN factor", 200, 100, 5, kNaN}, {"infinite factor", 200, 100, 5, inf},
    };
    for (const Case& c : cases) {
        const bool badFactor = !std::isfinite(c.factor);
        if (!badFactor) {
            EXPECT_FALSE(MP_LinearStep(mover_, c.x, c.y, c.step, -3, true)) << c.what;
            EXPECT_FALSE(MP_PotentialStep(mover_, c.x, c.y, c.step, -3, true)) << c.what;
            EXPECT_FALSE(MP_LinearPath(mover_, path, c.x, c.y, c.step, -3, true)) << c.what;
        }
        EXPECT_FALSE(MP_PotentialPath(mover_, path, c.x, c.y, c.step, c.factor, -3, true)) << c.what;
        EXPECT_EQ(mover_->i_x, 100) << c.what;
        EXPECT_EQ(mover_->i_y, 100) << c.what;
        EXPECT_EQ(mover_->i_direction, 0) << c.what;
        EXPECT_EQ(Points(path).size(), 1u) << c.what;
    }
}

// --- the built-ins --------------------------------------------------------------------------------

class MotionPlanningBuiltinsTest : public MotionPlanningTest {
protected:
    static BuiltinFunction Builtin(const char* name) {
        if (Function_Find(name) < 0) MotionPlanningFunctions_Register();
        BuiltinFunction f = nullptr;
        Function_GetInfo(Function_Find(name), nullptr, &f, nullptr);
        return f;
    }
    // Calls a built-in with numbers -> its result, or the text of the runtime error it raised.
    static std::string Call(const char* name, BRObjectBase* self, std::vector<double> numbers) {
        std::vector<RValue> args(numbers.size());
        for (size_t i = 0; i < numbers.size(); ++i) RValue_InitReal(&args[i], numbers[i]);
        ScopedRValue result;
        try {
            Builtin(name)(result, self, self, static_cast<int32_t>(args.size()), args.data());
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        if (result.kind == VALUE_UNDEFINED) return "undefined";
        return std::to_string(RValue_AsInt32(&result));
    }
};

TEST_F(MotionPlanningBuiltinsTest, ArgumentsSelfAndPaths) {
    EXPECT_EQ(Call("mp_linear_step", mover_, {100, 80, 5, 0}), "0");
    EXPECT_EQ(mover_->i_y, 95);
    EXPECT_EQ(Call("mp_linear_step_object", mover_, {100, 95, 5, kWall}), "1");
    EXPECT_EQ(Call("mp_potential_step", mover_, {100, 93, 5, 1}), "1");

    const double path = Path_Add();
    EXPECT_EQ(Call("mp_linear_path", mover_, {path, 100, 0, 10, 0}), "1");
    EXPECT_EQ(Call("mp_potential_path_object", mover_, {path, 100, 0, 10, 2, kWall}), "1");
    EXPECT_EQ(Points(static_cast<int32_t>(path)).back().y, 0);

    for (const char* name : {"mp_linear_path", "mp_potential_path", "mp_linear_path_object"}) {
        EXPECT_NE(
            Call(name, mover_, {path + 1, 0, 0, 5, 2, 1}).find("Trying to assign to a non-existing path."),
            std::string::npos)
            << name;
    }
    // The path is checked before self.
    EXPECT_NE(Call("mp_potential_path_object", nullptr, {path + 1, 0, 0, 5, 2, 1}).find("non-existing path"),
              std::string::npos);
    EXPECT_NE(Call("mp_potential_step", nullptr, {0, 0, 5, 1}).find("current self is not an instance"),
              std::string::npos);

    EXPECT_EQ(Call("mp_potential_settings", nullptr, {45, 0.5, 2, 0}), "undefined");
    EXPECT_EQ(MP_GetSettings().maxRotation, 45);
    EXPECT_EQ(MP_GetSettings().rotationStep, 1);
    EXPECT_EQ(MP_GetSettings().lookAhead, 2);
    EXPECT_FALSE(MP_GetSettings().rotateOnSpot);
}

} // namespace
