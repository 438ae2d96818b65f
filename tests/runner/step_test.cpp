// The step of a running game: the stages in order with objects in ascending index and instances in
// creation order, the pass stamps, inherited events, room changes requested during the step, the
// nesting limit, alarms, the outside-room, boundary and view tests, and the keys beyond 128. Each
// test writes a small game whose event code (in the authoring layer) logs what it runs.
#include <gmock/gmock.h>

#include <string>

#include "game_fixture.h"
#include "input/input_handlers.h"
#include "runtime/builtin_variables.h"
#include "runtime/txl/txl.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventAlarm;
using datafile::kEventCreate;
using datafile::kEventDraw;
using datafile::kEventKeyPress;
using datafile::kEventOther;
using datafile::kEventStep;

TXL_VAR(alarm);
TXL_VAR(hspeed);
TXL_VAR(x);
TXL_VAR(id);
TXL_GLOBAL(room);
TXL_GLOBAL(event_type);
TXL_GLOBAL(event_number);
TXL_GLOBAL(event_object);
TXL_GLOBAL(spawned);
TXL_GLOBAL(depth);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

std::string EventName(int32_t type, int32_t number) {
    switch (type) {
    case EVENT_CREATE:
        return "Create";
    case EVENT_ALARM:
        return "Alarm" + std::to_string(number);
    case EVENT_STEP:
        return number == STEP_BEGIN ? "BeginStep" : number == STEP_END ? "EndStep" : "Step";
    case EVENT_DRAW:
        return "Draw";
    case EVENT_KEYPRESS:
        return "KeyPress" + std::to_string(number);
    case EVENT_OTHER:
        switch (number) {
        case OTHER_OUTSIDE_ROOM:
            return "OutsideRoom";
        case OTHER_INTERSECT_BOUNDARY:
            return "Boundary";
        case OTHER_GAME_START:
            return "GameStart";
        case OTHER_GAME_END:
            return "GameEnd";
        case OTHER_ROOM_START:
            return "RoomStart";
        case OTHER_ROOM_END:
            return "RoomEnd";
        }
        if (number >= OTHER_OUTSIDE_VIEW0 && number < OTHER_OUTSIDE_VIEW0 + 8)
            return "OutsideView" + std::to_string(number - OTHER_OUTSIDE_VIEW0);
        if (number >= OTHER_BOUNDARY_VIEW0 && number < OTHER_BOUNDARY_VIEW0 + 8)
            return "BoundaryView" + std::to_string(number - OTHER_BOUNDARY_VIEW0);
    }
    return std::to_string(type) + ":" + std::to_string(number);
}

// Logs "<event> <id>" from the event context as the scripts read it.
void LogEvent(txl::Script& c, const std::string& extra = "") {
    const int32_t type = static_cast<int32_t>(txl::Global(g_event_type).Get().Real());
    const int32_t number = static_cast<int32_t>(txl::Global(g_event_number).Get().Real());
    Log().push_back(EventName(type, number) + " " +
                    std::to_string(static_cast<int>(c.Self(v_id).Get().Real())) + extra);
}

TXL_EVENT(any, Log) {
    TXL_ENTER_EVENT(any, Log);
    LogEvent(c);
}

// Create: alarm[0] = 1.
TXL_EVENT(timed, Create_0) {
    TXL_ENTER_EVENT(timed, Create_0);
    c.Self(v_alarm)[0] = 1;
    LogEvent(c);
}

// Step: the first time, a new instance of object 0.
TXL_EVENT(spawner, Step_0) {
    TXL_ENTER_EVENT(spawner, Step_0);
    LogEvent(c);
    if (!txl::Global(g_spawned).Get().Truthy()) {
        txl::Global(g_spawned) = 1;
        CInstance* made = CurrentRoom->CreateInstanceAtDepth(0, 0, 0, 0);
        Log().push_back("made " + std::to_string(made->id));
    }
}

// Step of a parent: "Step <id> obj=<event_object>".
TXL_EVENT(parent, Step_0) {
    TXL_ENTER_EVENT(parent, Step_0);
    const txl::Value object = txl::Global(g_event_object);
    LogEvent(c, " obj=" + std::to_string(RValue_AsInt32(&object)));
}

// Begin Step: room = 1, once.
TXL_EVENT(mover, BeginStep) {
    TXL_ENTER_EVENT(mover, BeginStep);
    LogEvent(c);
    if (!txl::Global(g_spawned).Get().Truthy()) {
        txl::Global(g_spawned) = 1;
        txl::Global(g_room) = 1;
    }
}

// User Defined 0 performs itself again, one level deeper each time.
TXL_EVENT(deep, User0) {
    TXL_ENTER_EVENT(deep, User0);
    txl::Global(g_depth) += 1;
    auto* instance = static_cast<CInstance*>(c.self);
    PerformEvent(instance, instance, instance->i_objectindex, EVENT_OTHER, OTHER_USER0, false);
}

// Step: the chain, its failure caught and logged with the depth it reached.
TXL_EVENT(deep, Step_0) {
    TXL_ENTER_EVENT(deep, Step_0);
    txl::Global(g_depth) = 0;
    TXL_TRY {
        auto* instance = static_cast<CInstance*>(c.self);
        PerformEvent(instance, instance, instance->i_objectindex, EVENT_OTHER, OTHER_USER0, false);
    }
    TXL_CATCH {
        TXL_CAUGHT(e);
        Log().push_back("caught at " + std::to_string(static_cast<int>(txl::Global(g_depth).Get().Real())) +
                        " (" + std::to_string(PerformEvent_Depth()) + "): " + txl_exception_.message());
    }
}

// Outside Room: logged with x, and the instance turns back.
TXL_EVENT(bouncer, OutsideRoom) {
    TXL_ENTER_EVENT(bouncer, OutsideRoom);
    LogEvent(c, " x=" + std::to_string(static_cast<int>(c.Self(v_x).Get().Real())));
    c.Self(v_hspeed) = -c.Self(v_hspeed).Get();
}

// Create: hspeed = 100.
TXL_EVENT(bouncer, Create_0) {
    TXL_ENTER_EVENT(bouncer, Create_0);
    c.Self(v_hspeed) = 100;
}

TXL_VAR(hp);
TXL_VAR(copy);

// Create: hp = 1. Step: hp += 1; copy = hp; the plain variables compiled code writes in place.
TXL_EVENT(counter, Create_0) {
    TXL_ENTER_EVENT(counter, Create_0);
    c.Self(v_hp) = 1;
}
TXL_EVENT(counter, Step_0) {
    TXL_ENTER_EVENT(counter, Step_0);
    c.Self(v_hp) += 1;
    c.Self(v_copy) = c.Self(v_hp);
}

#define STEP_TEST_FUNCTIONS(X)                                                                               \
    X(txl_Object_any_Log)                                                                                    \
    X(txl_Object_timed_Create_0)                                                                             \
    X(txl_Object_spawner_Step_0)                                                                             \
    X(txl_Object_parent_Step_0)                                                                              \
    X(txl_Object_mover_BeginStep)                                                                            \
    X(txl_Object_deep_User0)                                                                                 \
    X(txl_Object_deep_Step_0)                                                                                \
    X(txl_Object_bouncer_OutsideRoom)                                                                        \
    X(txl_Object_bouncer_Create_0)                                                                           \
    X(txl_Object_counter_Create_0)                                                                           \
    X(txl_Object_counter_Step_0)

const CompiledFunctionEntry kRows[] = {STEP_TEST_FUNCTIONS(TXL_ROW)};

class StepTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    void BeforeGameStart() override {
        txl::Global(g_spawned) = 0;
        txl::Global(g_depth) = 0;
    }
    static datafile::DataFileWriter Game() { return NewGame(kRows, std::size(kRows)); }

    // Every stage of the step and Draw logged, with an alarm set to 1 at creation.
    static datafile::ObjectDef& Staged(datafile::ObjectDef& o) {
        o.On(kEventCreate, 0, "txl_Object_timed_Create_0");
        for (int32_t step : {STEP_BEGIN, STEP_NORMAL, STEP_END}) o.On(kEventStep, step, "txl_Object_any_Log");
        o.On(kEventAlarm, 0, "txl_Object_any_Log");
        o.On(kEventDraw, 0, "txl_Object_any_Log");
        return o;
    }
};

TEST_F(StepTest, StagesRunInOrderByObjectIndexThenCreationOrder) {
    datafile::DataFileWriter w = Game();
    Staged(w.AddObject("obj_a"));
    Staged(w.AddObject("obj_b"));
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(0, 0, "obj_b").id = 100001; // made first, but of the higher object index
    room.Instance(0, 0, "obj_a").id = 100002;
    room.Instance(0, 0, "obj_a").id = 100003;
    Start(w);
    EXPECT_EQ(Log(), (Lines{"Create 100001", "Create 100002", "Create 100003"}));
    Log().clear();

    Frames(1);
    // Draw follows the layer's element order: the newest instance's element stands first.
    const Lines frame1 = {
        "BeginStep 100002", "BeginStep 100003", "BeginStep 100001", "Alarm0 100002", "Alarm0 100003",
        "Alarm0 100001",    "Step 100002",      "Step 100003",      "Step 100001",   "EndStep 100002",
        "EndStep 100003",   "EndStep 100001",   "Draw 100003",      "Draw 100002",   "Draw 100001",
    };
    EXPECT_EQ(Log(), frame1);
    EXPECT_EQ(Instance_FindById(100002)->timer[0], 0);
    // The alarm set to 1 fired once; the next stage takes it from 0 to -1 without firing.
    Log().clear();
    Frames(2);
    EXPECT_THAT(Log(), ::testing::Not(::testing::Contains(::testing::StartsWith("Alarm"))));
    EXPECT_EQ(Instance_FindById(100002)->timer[0], -1);
    EXPECT_EQ(Log().size(), 2 * (frame1.size() - 3));
}

TEST_F(StepTest, AnInstanceMadeInAStepIsSteppedFromTheNextStep) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_a")
        .On(kEventStep, STEP_NORMAL, "txl_Object_any_Log")
        .On(kEventStep, STEP_END, "txl_Object_any_Log");
    w.AddObject("obj_spawner").On(kEventStep, STEP_NORMAL, "txl_Object_spawner_Step_0");
    w.AddRoom("rm").Instance(0, 0, "obj_spawner").id = 100001;
    w.Data().rooms[0]->Instance(0, 0, "obj_a").id = 100002;
    Start(w);
    Frames(1);
    // The new instance's End Step is a later pass of the same step.
    EXPECT_EQ(Log(),
              (Lines{"Step 100002", "Step 100001", "made 100003", "EndStep 100002", "EndStep 100003"}));
    Log().clear();
    Frames(1);
    EXPECT_EQ(Log(),
              (Lines{"Step 100002", "Step 100003", "Step 100001", "EndStep 100002", "EndStep 100003"}));
}

TEST_F(StepTest, AChildWithoutItsOwnStepRunsItsParentsWithTheParentAsEventObject) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_parent").On(kEventStep, STEP_NORMAL, "txl_Object_parent_Step_0");
    w.AddObject("obj_child").parent = "obj_parent";
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(0, 0, "obj_child").id = 100001;
    room.Instance(0, 0, "obj_parent").id = 100002;
    Start(w);
    Frames(2);
    // Once per pass each, parent's object first.
    EXPECT_EQ(Log(),
              (Lines{"Step 100002 obj=0", "Step 100001 obj=0", "Step 100002 obj=0", "Step 100001 obj=0"}));
}

TEST_F(StepTest, ARoomChangeInBeginStepEndsTheStepAndSkipsTheDraw) {
    datafile::DataFileWriter w = Game();
    datafile::ObjectDef& mover = w.AddObject("obj_mover");
    mover.On(kEventStep, STEP_BEGIN, "txl_Object_mover_BeginStep");
    for (int32_t step : {STEP_NORMAL, STEP_END}) mover.On(kEventStep, step, "txl_Object_any_Log");
    mover.On(kEventDraw, 0, "txl_Object_any_Log").On(kEventAlarm, 0, "txl_Object_any_Log");
    for (int32_t other : {OTHER_ROOM_START, OTHER_ROOM_END})
        mover.On(kEventOther, other, "txl_Object_any_Log");
    mover.On(kEventCreate, 0, "txl_Object_timed_Create_0");
    w.AddRoom("rm_first").Instance(0, 0, "obj_mover").id = 100001;
    w.AddRoom("rm_second").Instance(0, 0, "obj_mover").id = 100002;
    Start(w);
    Log().clear();
    const int64_t draws = g_DrawCounter;

    Frames(1);
    EXPECT_EQ(Log(), (Lines{"BeginStep 100001", "RoomEnd 100001", "Create 100002", "RoomStart 100002"}));
    EXPECT_EQ(g_DrawCounter, draws);
    EXPECT_EQ(g_CurrentRoom, 1);
    EXPECT_EQ(g_RoomChangeCode, ROOM_CHANGE_NONE);
    ASSERT_GE(Debug_LogMessageCount(), 1);
    EXPECT_STREQ(Debug_LogMessage(Debug_LogMessageCount() - 1), "2:Room switch from rm_first to rm_second");

    // The new room runs whole steps again.
    Log().clear();
    Frames(1);
    EXPECT_EQ(Log(),
              (Lines{"BeginStep 100002", "Alarm0 100002", "Step 100002", "EndStep 100002", "Draw 100002"}));
    EXPECT_EQ(g_DrawCounter, draws + 1);
}

TEST_F(StepTest, The33rdNestedDispatchFailsWithItsTextAndLeavesNoDepth) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_deep")
        .On(kEventStep, STEP_NORMAL, "txl_Object_deep_Step_0")
        .On(kEventOther, OTHER_USER0, "txl_Object_deep_User0");
    w.AddRoom("rm").Instance(0, 0, "obj_deep").id = 100001;
    Start(w);
    Frames(2);
    // The Step is depth 1 and 31 User Defined events ran at depths 2 to 32; the next is the 33rd
    // dispatch. The catch in the Step sees its own depth again.
    const std::string line = "caught at 31 (1): PerformEvent recursion depth failure - check for infinite "
                             "loops, check objects for parenting";
    EXPECT_EQ(Log(), (Lines{line, line}));
    EXPECT_EQ(PerformEvent_Depth(), 0);
    EXPECT_EQ(g_EventType, 0);
    EXPECT_EQ(g_EventObject, -1);
}

// Writes of plain instance variables made in place still meet the managed-write check: with it
// installed, a refused write (a compound assignment included) leaves the variable as it was.
int g_Refused = 0;
TEST_F(StepTest, InPlaceWritesOfInstanceVariablesMeetTheWriteCheck) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_counter")
        .On(kEventCreate, 0, "txl_Object_counter_Create_0")
        .On(kEventStep, 0, "txl_Object_counter_Step_0");
    w.AddRoom("rm").Instance(0, 0, "obj_counter").id = 100001;
    Start(w);
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    Frames(2);
    EXPECT_EQ(txl::VarRef(instance, v_hp).Get().Real(), 3);
    EXPECT_EQ(txl::VarRef(instance, v_copy).Get().Real(), 3);

    g_Refused = 0;
    g_VariableWriteHooks.instanceWriteAllowed = [](BRObjectBase*, int32_t id, const RValue*) {
        if (id != v_hp.id) return true;
        ++g_Refused;
        return false;
    };
    Frames(2);
    g_VariableWriteHooks.instanceWriteAllowed = nullptr;
    EXPECT_EQ(g_Refused, 2);
    EXPECT_EQ(txl::VarRef(instance, v_hp).Get().Real(), 3);
    EXPECT_EQ(txl::VarRef(instance, v_copy).Get().Real(), 3);
}

TXL_VAR(vspeed);
TXL_VAR(speed);

// Compiled code reads the built-ins held in a float field where they stand: each reads as its
// getter gives it, a compound assignment still goes through the setter (its side effects and the
// write check), and a row given other accessors reads through its new getter.
TEST_F(StepTest, BuiltInsHeldInFieldsReadAsTheirGettersAndWriteThroughTheirSetters) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_still");
    w.AddRoom("rm").Instance(10, 20, "obj_still").id = 100001;
    Start(w);
    CInstance* instance = Instance_FindById(100001);
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(g_BuiltinVariables[v_x.id].realField, 0);

    for (int32_t id = 0; id < BuiltinVariable_InstanceCount; ++id) {
        const BuiltinVariableEntry& row = g_BuiltinVariables[id];
        if (!row.realField) continue;
        ScopedRValue set;
        RValue_InitReal(&set, 0.1 + id); // no float holds it exactly
        ASSERT_TRUE(BuiltinVariable_Set(instance, id, NoArrayIndex, &set)) << row.name;
        ScopedRValue expected;
        ASSERT_TRUE(BuiltinVariable_Get(instance, id, NoArrayIndex, &expected)) << row.name;
        const NameSlot slot{row.name, id};
        const txl::VarRef ref(instance, slot);
        EXPECT_EQ((ref + 0).Real(), expected.val) << row.name;
        EXPECT_EQ(ref.Get().Real(), expected.val) << row.name;
        EXPECT_EQ(ref > expected.val, false) << row.name;
    }

    txl::VarRef x(instance, v_x), hspeed(instance, v_hspeed), vspeed(instance, v_vspeed),
        speed(instance, v_speed);
    x = 10;
    hspeed = 0;
    vspeed = 4;
    instance->m_Instflags &= ~INSTFLAG_BBOX_DIRTY;
    x += 5;
    EXPECT_EQ(instance->i_x, 15);
    EXPECT_TRUE(instance->m_Instflags & INSTFLAG_BBOX_DIRTY);
    hspeed += 3;
    EXPECT_EQ((speed * 1).Real(), 5); // the setter made speed and direction follow
    x += hspeed;
    EXPECT_EQ(instance->i_x, 18);

    g_Refused = 0;
    g_VariableWriteHooks.instanceWriteAllowed = [](BRObjectBase*, int32_t id, const RValue*) {
        if (id != v_x.id) return true;
        ++g_Refused;
        return false;
    };
    x += 1;
    g_VariableWriteHooks.instanceWriteAllowed = nullptr;
    EXPECT_EQ(g_Refused, 1);
    EXPECT_EQ(instance->i_x, 18);

    const BuiltinVariableEntry saved = g_BuiltinVariables[v_x.id];
    BuiltinVariable_SetAccessors(
        v_x.id,
        [](BRObjectBase*, int32_t, RValue* out) {
            RValue_AssignReal(out, 42);
            return true;
        },
        saved.setter);
    EXPECT_EQ((x + 0).Real(), 42);
    EXPECT_EQ(x.Get().Real(), 42);
    BuiltinVariable_SetAccessors(v_x.id, saved.getter, saved.setter);
    BuiltinVariable_SetRealField(v_x.id, saved.realField);
    EXPECT_EQ((x + 0).Real(), 18);
}

TEST_F(StepTest, OutsideRoomFiresOncePerExit) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_bouncer")
        .On(kEventCreate, 0, "txl_Object_bouncer_Create_0")
        .On(kEventOther, OTHER_OUTSIDE_ROOM, "txl_Object_bouncer_OutsideRoom");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.width = 300;
    room.Instance(250, 10, "obj_bouncer").id = 100001;
    Start(w);
    // x: 350 (out: turns back), 250, 150, 50, -50 (out: turns back), 50, 150 ...
    Frames(9);
    EXPECT_EQ(Log(),
              (Lines{"OutsideRoom 100001 x=350", "OutsideRoom 100001 x=-50", "OutsideRoom 100001 x=350"}));
}

TEST_F(StepTest, KeysBeyond128HaveTheirEventLists) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_keys")
        .On(kEventKeyPress, 222, "txl_Object_any_Log")
        .On(kEventKeyPress, 0, "txl_Object_any_Log");
    w.AddRoom("rm").Instance(0, 0, "obj_keys").id = 100001;
    Start(w);
    Frames(1);
    EXPECT_EQ(Log(), Lines{"KeyPress0 100001"}); // nothing pressed: the no-key event
    Log().clear();
    Input_KeyDown(222, 0, false);
    Frames(1);
    EXPECT_EQ(Log(), Lines{"KeyPress222 100001"});
    Input_KeyUp(222, 0);
}

} // namespace
