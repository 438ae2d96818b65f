// Timelines: the moment searches and edits, the table, and running games whose instances run a
// timeline of moments at 0, 5 and 10 that log the step they run in.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

#include "builtins/timeline_functions.h"
#include "game_fixture.h"
#include "runner/timeline/timeline.h"
#include "runner/timeline/timeline_run.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/ref_type.h"
#include "runtime/txl/txl.h"
#include "world/event/event.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventCreate;

TXL_VAR(timeline_index);
TXL_VAR(timeline_running);
TXL_VAR(timeline_speed);
TXL_VAR(timeline_position);
TXL_VAR(timeline_loop);
TXL_GLOBAL(event_type);
TXL_GLOBAL(event_number);
TXL_GLOBAL(event_object);
TXL_FUNC(timeline_delete);
TXL_FUNC(timeline_clear);
TXL_FUNC(timeline_add);
TXL_FUNC(timeline_get_name);
TXL_FUNC(timeline_size);
TXL_FUNC(timeline_max_moment);
TXL_FUNC(timeline_exists);
TXL_FUNC(timeline_moment_add_script);
TXL_FUNC(timeline_moment_clear);

Lines& Log() {
    static Lines log;
    return log;
}

// How the instance starts its timeline (read by its Create event).
struct StartSettings {
    int32_t timeline = 0;
    double speed = 1;
    double position = 0;
    bool loop = false;
};
StartSettings& StartWith() {
    static StartSettings start;
    return start;
}

int32_t Read(const txl::Value& v) {
    return RValue_AsInt32(&v);
}

// "<time>@<frame>", and the event type and object when they are not the moment's.
void LogMoment(const std::string& extra = "") {
    std::string line =
        std::to_string(Read(txl::Global(g_event_number).Get())) + "@" + std::to_string(g_FrameCount);
    if (Read(txl::Global(g_event_type).Get()) != EVENT_TYPE_TIMELINE) line += " type?";
    Log().push_back(line + extra);
}

TXL_EVENT(tl, Moment) {
    TXL_ENTER_EVENT(tl, Moment);
    LogMoment(" tl" + std::to_string(Read(txl::Global(g_event_object).Get())));
}

// Sets the position to 20.
TXL_EVENT(tl, Jump) {
    TXL_ENTER_EVENT(tl, Jump);
    LogMoment();
    c.Self(v_timeline_position) = 20;
}

// Deletes its own timeline.
TXL_EVENT(tl, DeleteOwn) {
    TXL_ENTER_EVENT(tl, DeleteOwn);
    LogMoment(" delete");
    c.Call(f_timeline_delete, Read(txl::Global(g_event_object).Get()));
}

// Raises: timeline_size of a slot outside the table.
TXL_EVENT(tl, Raise) {
    TXL_ENTER_EVENT(tl, Raise);
    LogMoment(" raise");
    c.Call(f_timeline_size, 99);
}

// Empties its own timeline.
TXL_EVENT(tl, ClearOwn) {
    TXL_ENTER_EVENT(tl, ClearOwn);
    LogMoment(" clear");
    c.Call(f_timeline_clear, Read(txl::Global(g_event_object).Get()));
}

TXL_SCRIPT(scr_moment) {
    TXL_ENTER(scr_moment);
    LogMoment(" script");
    return result;
}

TXL_EVENT(runner, Create_0) {
    TXL_ENTER_EVENT(runner, Create_0);
    const StartSettings& s = StartWith();
    c.Self(v_timeline_index) = s.timeline;
    c.Self(v_timeline_speed) = s.speed;
    c.Self(v_timeline_position) = s.position;
    c.Self(v_timeline_loop) = s.loop;
    c.Self(v_timeline_running) = true;
}

#define TIMELINE_TEST_FUNCTIONS(X)                                                                           \
    X(txl_Object_tl_Moment)                                                                                  \
    X(txl_Object_tl_Jump)                                                                                    \
    X(txl_Object_tl_DeleteOwn)                                                                               \
    X(txl_Object_tl_ClearOwn)                                                                                \
    X(txl_Object_tl_Raise)                                                                                   \
    X(txl_Script_scr_moment)                                                                                 \
    X(txl_Object_runner_Create_0)

const CompiledFunctionEntry kRows[] = {TIMELINE_TEST_FUNCTIONS(TXL_ROW)};

// --- the record -------------------------------------------------------------------------------------

TEST(TimelineRecord, SearchesGiveTheirEdgeResults) {
    CTimeLine t;
    for (int32_t time : {10, 0, 5}) t.AddScript(time, 1);
    ASSERT_EQ(t.MomentCount(), 3);
    EXPECT_EQ(t.MomentTime(0), 0);
    EXPECT_EQ(t.MomentTime(2), 10);
    struct Case {
        double at;
        int32_t atOrAfter, atOrBefore;
    };
    for (const Case& c : {Case{-1, 0, -1}, Case{0, 0, 0}, Case{0.5, 1, 0}, Case{5, 1, 1}, Case{9.99, 2, 1},
                          Case{10, 2, 2}, Case{11, 3, 2}, Case{NAN, 3, -1}}) {
        EXPECT_EQ(t.FindAtOrAfter(c.at), c.atOrAfter) << c.at;
        EXPECT_EQ(t.FindAtOrBefore(c.at), c.atOrBefore) << c.at;
    }
    EXPECT_EQ(t.FindMoment(5), 1);
    EXPECT_EQ(t.FindMoment(6), -1);
    EXPECT_EQ(t.MomentTime(3), 0);
    EXPECT_EQ(t.MomentHandler(-1), 0u);

    CTimeLine empty;
    EXPECT_EQ(empty.FindAtOrAfter(3), 0);
    EXPECT_EQ(empty.FindAtOrBefore(3), -1);
}

TEST(TimelineRecord, AddScriptReplacesAnEqualTimeAndClearMomentKeepsTheOthers) {
    CTimeLine t;
    t.AddScript(0, 100);
    t.AddScript(5, 105);
    t.AddScript(10, 110);
    t.AddScript(5, 7);
    ASSERT_EQ(t.MomentCount(), 3);
    EXPECT_EQ(TimelineHandler_Script(t.MomentHandler(1)), 7);

    t.ClearMoment(0);
    ASSERT_EQ(t.MomentCount(), 2);
    EXPECT_EQ(t.MomentTime(0), 5);
    EXPECT_EQ(TimelineHandler_Script(t.MomentHandler(0)), 7);
    EXPECT_EQ(t.MomentTime(1), 10);
    EXPECT_EQ(TimelineHandler_Script(t.MomentHandler(1)), 110);
    t.ClearMoment(3); // no such moment
    EXPECT_EQ(t.MomentCount(), 2);
}

// --- games ------------------------------------------------------------------------------------------

class TimelineTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartWith() = StartSettings();
        UseRows(kRows, std::size(kRows), Log());
    }
    void TearDown() override {
        GameTest::TearDown();
        TimeLine_Free();
    }

    // Timelines: 0 logs at 0, 5, 10; 1 jumps to 20 at 0; 2 deletes itself at 0 and logs at 1 and 2;
    // 3 empties itself at 0 and logs at 1 and 2; 4 raises at 0. One instance runs the timeline StartWith
    // names.
    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddScript("scr_moment");
        datafile::TimelineDef& logs = w.AddTimeline("tl_logs");
        for (int32_t time : {0, 5, 10}) logs.Moment(time, "txl_Object_tl_Moment");
        w.AddTimeline("tl_jump").Moment(0, "txl_Object_tl_Jump").Moment(5, "txl_Object_tl_Moment");
        w.AddTimeline("tl_delete")
            .Moment(0, "txl_Object_tl_DeleteOwn")
            .Moment(1, "txl_Object_tl_Moment")
            .Moment(2, "txl_Object_tl_Moment");
        w.AddTimeline("tl_clear")
            .Moment(0, "txl_Object_tl_ClearOwn")
            .Moment(1, "txl_Object_tl_Moment")
            .Moment(2, "txl_Object_tl_Moment");
        w.AddTimeline("tl_raise").Moment(0, "txl_Object_tl_Raise");
        w.AddObject("obj_runner").On(kEventCreate, 0, "txl_Object_runner_Create_0");
        w.AddRoom("rm").Instance(0, 0, "obj_runner").id = 100001;
        return w;
    }

    static CInstancePath* Path() { return Instance_FindById(100001)->pPath; }
};

TEST_F(TimelineTest, MomentsRunInTheStepThatReachesThemAndAnInstanceKeepsGoingPastTheLast) {
    Start(Game());
    Frames(12);
    // Frame n moves the position from n - 1 to n.
    EXPECT_EQ(Log(), (Lines{"0@1 tl0", "5@6 tl0", "10@11 tl0"}));
    EXPECT_FLOAT_EQ(Path()->i_timelineposition, 12);
    EXPECT_FLOAT_EQ(Path()->i_timelineprevposition, 11);
    EXPECT_TRUE(Instance_FindById(100001)->m_Instflags & INSTFLAG_TIMELINE_RUNNING);
}

TEST_F(TimelineTest, ALoopingTimelineGoesBackToZeroAfterItsLastMoment) {
    StartWith().loop = true;
    Start(Game());
    Frames(11);
    EXPECT_FLOAT_EQ(Path()->i_timelineposition, 0); // 10 -> 11 is past the last moment
    Frames(1);
    EXPECT_EQ(Log(), (Lines{"0@1 tl0", "5@6 tl0", "10@11 tl0", "0@12 tl0"}));
}

TEST_F(TimelineTest, SpeedAndDirectionChooseTheMomentsOfAStep) {
    struct Case {
        double speed, position;
        bool loop;
        int frames;
        Lines log;
        float finalPosition;
    };
    const Case cases[] = {
        {2, 4, false, 1, {"5@1 tl0"}, 6},              // [4, 6)
        {-1, 6, false, 2, {"5@2 tl0"}, 4},             // 6 -> 5 runs nothing, 5 -> 4 runs 5
        {-1, 1, false, 2, {"0@2 tl0"}, -1},            // (0, 1] nothing, then (-1, 0]
        {-1, 1, true, 2, {"0@2 tl0"}, 10},             // looping backwards: below 0 is the last moment
        {0, 7, false, 1, {"0@1 tl0", "5@1 tl0"}, 7},   // still: from the previous position 0 up to 7
        {0.5, 9.5, false, 2, {"10@2 tl0"}, 10.5},      // 9.5 -> 10 runs nothing, 10 -> 10.5 runs 10
        {10, 0, false, 1, {"0@1 tl0", "5@1 tl0"}, 10}, // [0, 10)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.position);
        TearDown();
        SetUp();
        StartWith().speed = c.speed;
        StartWith().position = c.position;
        StartWith().loop = c.loop;
        Start(Game());
        Frames(c.frames);
        EXPECT_EQ(Log(), c.log);
        EXPECT_FLOAT_EQ(Path()->i_timelineposition, c.finalPosition);
    }
}

TEST_F(TimelineTest, AMomentThatMovesThePositionKeepsItsPosition) {
    StartWith().timeline = 1;
    Start(Game());
    Frames(1);
    EXPECT_EQ(Log(), (Lines{"0@1"}));
    EXPECT_FLOAT_EQ(Path()->i_timelineposition, 20);
    EXPECT_FLOAT_EQ(Path()->i_timelineprevposition, 0);
}

TEST_F(TimelineTest, AMomentThatDeletesOrEmptiesItsOwnTimelineEndsTheWalk) {
    for (int32_t timeline : {2, 3}) {
        SCOPED_TRACE(timeline);
        TearDown();
        SetUp();
        StartWith().timeline = timeline;
        StartWith().speed = 5; // one step takes every moment
        Start(Game());
        const int32_t context = g_EventType;
        Frames(2);
        EXPECT_EQ(Log(), (Lines{timeline == 2 ? "0@1 delete" : "0@1 clear"}));
        EXPECT_EQ(TimeLine_Exists(timeline), timeline == 3);
        EXPECT_EQ(g_EventType, context);
        // The first step still moves it; from then on its timeline has no moments to pass.
        EXPECT_FLOAT_EQ(Path()->i_timelineposition, 5);
    }
}

TEST_F(TimelineTest, TheEventContextComesBackWhenAMomentRaises) {
    Start(Game());
    CInstance* instance = Instance_FindById(100001);
    g_EventType = 7;
    g_EventNumber = 8;
    g_EventObject = 9;
    bool raised = false;
    try {
        PerformTimelineMoment(instance, instance, 4, 0);
    } catch (const BRTXLException&) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(Log(), (Lines{"0@0 raise"}));
    EXPECT_EQ(g_EventType, 7);
    EXPECT_EQ(g_EventNumber, 8);
    EXPECT_EQ(g_EventObject, 9);
}

TEST_F(TimelineTest, ScriptMomentsRunAsTheScriptsFunction) {
    StartWith().timeline = 5; // none yet: made below before the first step
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const txl::Value made = c.Call(f_timeline_add);
    EXPECT_EQ(RValue_RefType(made), REFTYPE_TIMELINE);
    EXPECT_EQ(RValue_RefIndex(made), 5);
    // The script's index and its function id name the same script.
    c.Call(f_timeline_moment_add_script, made, 2, 0);
    c.Call(f_timeline_moment_add_script, made, 1, 100000);
    Frames(3);
    EXPECT_EQ(Log(), (Lines{"1@2 script", "2@3 script"}));
}

TEST_F(TimelineTest, BuiltinsReachTheTable) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    // Five timelines in the file: the next two are 5 and 6.
    EXPECT_EQ(RValue_RefIndex(c.Call(f_timeline_add)), 5);
    EXPECT_EQ(RValue_RefIndex(c.Call(f_timeline_add)), 6);
    EXPECT_EQ(txl::String(c.Call(f_timeline_get_name, 6)), "__newtimeline6");
    EXPECT_EQ(txl::String(c.Call(f_timeline_get_name, 0)), "tl_logs");
    EXPECT_EQ(TimeLine_Find("__newtimeline5"), 5);

    c.Call(f_timeline_moment_add_script, 0, 5, 100000); // an existing time: the count stays
    EXPECT_EQ(c.Call(f_timeline_size, 0).Real(), 3);
    c.Call(f_timeline_moment_clear, 0, 0);
    EXPECT_EQ(c.Call(f_timeline_size, 0).Real(), 2);
    EXPECT_EQ(TimeLine_Data(0)->MomentTime(0), 5);
    EXPECT_TRUE(TimelineHandler_IsScript(TimeLine_Data(0)->MomentHandler(0)));
    EXPECT_FALSE(TimelineHandler_IsScript(TimeLine_Data(0)->MomentHandler(1)));
    EXPECT_EQ(c.Call(f_timeline_max_moment, 0).Real(), 10);
    EXPECT_EQ(c.Call(f_timeline_max_moment, 5).Real(), 0);

    EXPECT_EQ(c.Call(f_timeline_delete, 5).Real(), 1);
    EXPECT_EQ(c.Call(f_timeline_exists, 5).Real(), 0);
    EXPECT_EQ(c.Call(f_timeline_exists, 400).Real(), 0);
    EXPECT_EQ(c.Call(f_timeline_max_moment, 5).Real(), -1);
    EXPECT_EQ(c.Call(f_timeline_size, 5).Real(), -1);
    EXPECT_EQ(txl::String(c.Call(f_timeline_get_name, 5)), "<undefined>");
    EXPECT_EQ(TimeLine_CountUsed(), 6);
    EXPECT_EQ(TimeLine_Number(), 7);
    std::vector<int32_t> ids;
    TimeLine_AllIds(ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 6}));

    struct Refusal {
        std::function<void()> call;
        const char* text;
    };
    const Refusal refusals[] = {
        {[&] { c.Call(f_timeline_delete, 5); }, "Trying to delete non-existing timeline."},
        {[&] { c.Call(f_timeline_size, 7); },
         "timeline_size argument 1 invalid reference to (timeline) - requested 7 max is 7"},
    };
    for (const Refusal& r : refusals) {
        try {
            r.call();
            ADD_FAILURE() << r.text;
        } catch (const BRTXLException& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr(r.text));
        }
    }
}

TEST_F(TimelineTest, ADamagedTimelineEntryFailsTheLoad) {
    datafile::DataFileWriter w = Game();
    std::vector<uint8_t> bytes = w.Build();
    const uint32_t tmln = ChunkData(bytes, "TMLN");
    ASSERT_NE(tmln, 0u);
    const uint32_t entry = Word(bytes, tmln + 4);
    SetWord(bytes, entry + 4, 0x10000000); // moments far past the end of the file
    EXPECT_FALSE(LoadFile(folder_.Write("data.win", bytes)));
    EXPECT_THAT(DataFile_LastError(), testing::HasSubstr("lists 268435456 moments past the end of the file"));
}

} // namespace
