// Time sources: the tree fed by hand (real time and the step's time given per step), the built-ins
// with their console texts and errors, callbacks that destroy or reconfigure their own source, and
// a game whose Step event starts a source counted in steps.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

#include "game_fixture.h"
#include "runner/time_source/time_source.h"
#include "runner/time_source/time_source_proxy.h"
#include "runner/time_source/time_source_tree.h"
#include "runtime/array.h"
#include "runtime/collector.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "runtime/txl/txl.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventStep;

TXL_FUNC(time_source_create);
TXL_FUNC(time_source_destroy);
TXL_FUNC(time_source_start);
TXL_FUNC(time_source_stop);
TXL_FUNC(time_source_pause);
TXL_FUNC(time_source_resume);
TXL_FUNC(time_source_reset);
TXL_FUNC(time_source_reconfigure);
TXL_FUNC(time_source_get_period);
TXL_FUNC(time_source_get_reps_completed);
TXL_FUNC(time_source_get_reps_remaining);
TXL_FUNC(time_source_get_time_remaining);
TXL_FUNC(time_source_get_units);
TXL_FUNC(time_source_get_state);
TXL_FUNC(time_source_get_parent);
TXL_FUNC(time_source_get_children);
TXL_FUNC(time_source_exists);
TXL_FUNC(call_later);
TXL_FUNC(call_cancel);
TXL_FUNC(time_bpm_to_seconds);
TXL_FUNC(time_seconds_to_bpm);

Lines& Log() {
    static Lines log;
    return log;
}
int g_Step = 0;           // the hand-fed step being run
int32_t g_OwnSource = -1; // the source the callbacks below act on

std::string Text(const txl::Value& v) {
    return txl::String(v).Text();
}

// Logs "tick@<step>" and its arguments.
TXL_SCRIPT(scr_tick) {
    TXL_ENTER(scr_tick);
    std::string line = "tick@" + std::to_string(g_Step);
    for (int32_t i = 0; i < c.ArgCount(); ++i) line += " " + Text(c.Arg(i));
    Log().push_back(line);
    return result;
}

// Destroys its own source, then says whether the source still exists.
TXL_SCRIPT(scr_destroy_own) {
    TXL_ENTER(scr_destroy_own);
    c.Call(f_time_source_destroy, g_OwnSource);
    Log().push_back("destroyed@" + std::to_string(g_Step) +
                    " exists=" + Text(c.Call(f_time_source_exists, g_OwnSource)));
    return result;
}

// Cancels its own call_later source.
TXL_SCRIPT(scr_cancel_own) {
    TXL_ENTER(scr_cancel_own);
    c.Call(f_call_cancel, g_OwnSource);
    Log().push_back("cancelled@" + std::to_string(g_Step));
    return result;
}

// Reconfigures its own source with other arguments and lets a full collection run, then reads the
// argument it was called with.
TXL_SCRIPT(scr_reconfigure_own) {
    TXL_ENTER(scr_reconfigure_own);
    c.Call(f_time_source_reconfigure, g_OwnSource, 5, 1, 100000, txl::Array({"other"}));
    GC_FullCollect();
    Log().push_back("argument " + Text(c.Arg(0)));
    return result;
}

// Raises: time_source_create with too few arguments.
TXL_SCRIPT(scr_raise) {
    TXL_ENTER(scr_raise);
    c.Call(f_time_source_create, 1);
    return result;
}

// Step: in the first frame, a source under the game root counted in steps: period 3, 2 repetitions.
TXL_EVENT(starter, Step_0) {
    TXL_ENTER_EVENT(starter, Step_0);
    if (g_FrameCount != 1) return;
    const txl::Value source = c.Call(f_time_source_create, 1, 3, 1, 100004, txl::Array({}), 2);
    c.Call(f_time_source_start, source);
}

// Logs "frame <n>".
TXL_SCRIPT(scr_frame) {
    TXL_ENTER(scr_frame);
    Log().push_back("frame " + std::to_string(g_FrameCount));
    return result;
}

// Script ids: scr_tick 100000, scr_destroy_own 100001, scr_cancel_own 100002,
// scr_reconfigure_own 100003, scr_frame 100004, scr_raise 100005.
#define TIME_SOURCE_TEST_FUNCTIONS(X)                                                                        \
    X(txl_Script_scr_tick)                                                                                   \
    X(txl_Script_scr_destroy_own)                                                                            \
    X(txl_Script_scr_cancel_own)                                                                             \
    X(txl_Script_scr_reconfigure_own)                                                                        \
    X(txl_Script_scr_frame)                                                                                  \
    X(txl_Script_scr_raise)                                                                                  \
    X(txl_Object_starter_Step_0)

const CompiledFunctionEntry kRows[] = {TIME_SOURCE_TEST_FUNCTIONS(TXL_ROW)};

constexpr int32_t kTick = 100000;
constexpr int32_t kDestroyOwn = 100001;
constexpr int32_t kCancelOwn = 100002;
constexpr int32_t kReconfigureOwn = 100003;
constexpr int32_t kRaise = 100005;

class TimeSourceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        g_Step = 0;
        g_OwnSource = -1;
        UseRows(kRows, std::size(kRows), Log());
        TimeSource_Init();
    }
    void TearDown() override {
        TimeSource_Free();
        GameTest::TearDown();
    }

    void StartGame(bool withStarter = false) {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        for (const char* name : {"scr_tick", "scr_destroy_own", "scr_cancel_own", "scr_reconfigure_own",
                                 "scr_frame", "scr_raise"})
            w.AddScript(name);
        datafile::ObjectDef& object = w.AddObject("obj_starter");
        if (withStarter) object.On(kEventStep, 0, "txl_Object_starter_Step_0");
        w.AddRoom("rm").Instance(0, 0, "obj_starter");
        Start(w);
    }

    // One step fed by hand: the frame's real time, then the step's stage with the game's time.
    static void Step(int64_t realMicros, int64_t gameMicros) {
        ++g_Step;
        TimeSources_AddFrameTime(realMicros);
        TimeSource_ProcessStep(gameMicros);
    }
    static void Steps(int n, int64_t micros) {
        for (int i = 0; i < n; ++i) Step(micros, micros);
    }

    template <class... A>
    static txl::Value Call(const NameSlot& function, const A&... args) {
        txl::Script c("test", g_pGlobal, g_pGlobal);
        return c.Call(function, args...);
    }
    static int32_t Id(const txl::Value& ref) {
        EXPECT_EQ(ref.kind, VALUE_REF);
        EXPECT_EQ(RValue_RefType(ref), REFTYPE_TIME_SOURCE);
        return RValue_RefIndex(ref);
    }
    // A source under the parent, started.
    static int32_t Started(int32_t parent, double period, int32_t units, int32_t callback = kTick,
                           int64_t repetitions = 1) {
        const txl::Value ref = Call(f_time_source_create, parent, period, units, callback, txl::Array({}),
                                    static_cast<double>(repetitions));
        Call(f_time_source_start, ref);
        return Id(ref);
    }
    static CConfigurableTimeSource* Source(int32_t id) {
        return TimeSource_AsConfigurable(TimeSource_Find(id));
    }
    static bool IsUndefined(const txl::Value& v) { return v.kind == VALUE_UNDEFINED; }
};

TEST_F(TimeSourceTest, RootsAndIds) {
    StartGame();
    EXPECT_NE(TimeSource_Find(TIME_SOURCE_GLOBAL), nullptr);
    EXPECT_EQ(TimeSource_Find(TIME_SOURCE_GAME), TimeSource_GameRoot());
    EXPECT_EQ(TimeSource_GameRoot()->m_state, TIME_SOURCE_ACTIVE);
    EXPECT_EQ(TimeSource_Find(TIME_SOURCE_HIDDEN), nullptr); // the hidden root is not registered
    EXPECT_EQ(TimeSource_Count(), 0);

    const int32_t first = Id(Call(f_time_source_create, 1, 1, 0, kTick));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(Id(Call(f_call_later, 1, 0, kTick)), 4);
    EXPECT_EQ(Id(Call(f_time_source_create, first, 1, 0, kTick)), 5);
    EXPECT_EQ(TimeSource_Count(), 3);
    EXPECT_EQ(Call(f_time_source_get_state, first).Real(), TIME_SOURCE_INITIAL);
    EXPECT_EQ(Call(f_time_source_get_parent, 5).Real(), 3);
    const txl::Value children = Call(f_time_source_get_children, 1);
    ASSERT_EQ(children.kind, VALUE_ARRAY);
    ASSERT_EQ(children.pArray->length, 1);
    EXPECT_EQ(children.pArray->items[0].val, 3);

    // Ids are never reused.
    Call(f_time_source_destroy, 5);
    EXPECT_EQ(Id(Call(f_time_source_create, 1, 1, 0, kTick)), 6);
}

TEST_F(TimeSourceTest, CallLaterRunsOnceAfterItsPeriodOfRealTimeAndIsGone) {
    StartGame();
    const int32_t id = Id(Call(f_call_later, 1, 0, kTick));
    EXPECT_EQ(Call(f_time_source_exists, id).Real(), 0); // not in the registry
    Steps(59, 16667);
    EXPECT_TRUE(Log().empty());
    // The game's time does not count: call_later runs on real time.
    Step(16667, 0);
    EXPECT_EQ(Log(), (Lines{"tick@60"}));
    EXPECT_TRUE(TimeSource_HiddenRoot()->Children().empty());
    Steps(120, 16667);
    EXPECT_EQ(Log().size(), 1u);

    Console().clear();
    Call(f_call_cancel, id);
    EXPECT_EQ(Console(), "Error: Index 3 does not correspond to an existing time source\n");
    // A source of time_source_create is not under the hidden root; the hidden root is a root.
    Console().clear();
    const int32_t made = Id(Call(f_time_source_create, 1, 1, 0, kTick));
    Call(f_call_cancel, made);
    Call(f_call_cancel, TIME_SOURCE_HIDDEN);
    EXPECT_EQ(Console(), "Error: Index 4 does not correspond to an existing time source\n"
                         "Error: Cannot destroy a built-in time source\n");
}

TEST_F(TimeSourceTest, ARepeatingCallLaterCancelledInItsCallbackFinishesTheCallAndGoes) {
    StartGame();
    g_OwnSource = Id(Call(f_call_later, 2, 1, kCancelOwn, true));
    Steps(6, 0);
    EXPECT_EQ(Log(), (Lines{"cancelled@2"}));
    EXPECT_TRUE(TimeSource_HiddenRoot()->Children().empty());
}

TEST_F(TimeSourceTest, SecondsKeepTheOvershootOfOnePeriod) {
    struct Case {
        int64_t elapsed;
        double remaining;
    };
    for (const Case& c : {Case{600000, 0.4}, Case{1200000, 0.3}}) {
        SCOPED_TRACE(c.elapsed);
        TearDown();
        SetUp();
        StartGame();
        const int32_t id = Started(TIME_SOURCE_GAME, 0.5, 0, kTick, -1);
        Step(0, c.elapsed);
        EXPECT_EQ(Log(), (Lines{"tick@1"}));
        EXPECT_DOUBLE_EQ(Call(f_time_source_get_time_remaining, id).Real(), c.remaining);
        EXPECT_EQ(Call(f_time_source_get_reps_completed, id).Real(), 1);
        EXPECT_TRUE(IsUndefined(Call(f_time_source_get_reps_remaining, id))); // -1 reads undefined
    }
}

TEST_F(TimeSourceTest, StepsCountOnePerStepAndTheLastRepetitionStops) {
    StartGame();
    const int32_t id = Started(TIME_SOURCE_GLOBAL, 3, 1, kTick, 2);
    Steps(9, 1000000);
    EXPECT_EQ(Log(), (Lines{"tick@3", "tick@6"}));
    EXPECT_EQ(Call(f_time_source_get_state, id).Real(), TIME_SOURCE_STOPPED);
    EXPECT_EQ(Call(f_time_source_get_reps_remaining, id).Real(), 0);
    EXPECT_EQ(Call(f_time_source_get_time_remaining, id).Real(), 0);
    // Starting a source without repetitions left renews them.
    Call(f_time_source_start, id);
    Steps(3, 0);
    EXPECT_EQ(Log().back(), "tick@12");
}

TEST_F(TimeSourceTest, PauseAndResumeOfTheGameRootActOnItsSubtree) {
    StartGame();
    const int32_t active = Started(TIME_SOURCE_GAME, 2, 1);
    const int32_t child = Started(active, 2, 1);
    const int32_t initial = Id(Call(f_time_source_create, 1, 2, 1, kTick));
    const int32_t stopped = Started(TIME_SOURCE_GAME, 2, 1);
    Call(f_time_source_stop, stopped);
    auto states = [&] {
        std::vector<int32_t> s;
        for (int32_t id : {active, child, initial, stopped}) s.push_back(Source(id)->m_state);
        return s;
    };

    Call(f_time_source_pause, TIME_SOURCE_GAME);
    EXPECT_EQ(TimeSource_GameRoot()->m_state, TIME_SOURCE_PAUSED);
    EXPECT_EQ(states(), (std::vector<int32_t>{2, 2, 0, 3}));
    Steps(4, 0);
    EXPECT_TRUE(Log().empty());
    Call(f_time_source_resume, TIME_SOURCE_GAME);
    EXPECT_EQ(states(), (std::vector<int32_t>{1, 1, 0, 3}));

    // A paused source does not advance; its active child still does.
    Call(f_time_source_pause, active);
    Call(f_time_source_resume, child);
    Steps(2, 0);
    EXPECT_EQ(Log(), (Lines{"tick@6"}));

    Console().clear();
    Call(f_time_source_pause, TIME_SOURCE_GLOBAL);
    Call(f_time_source_stop, TIME_SOURCE_GAME);
    Call(f_time_source_reset, TIME_SOURCE_GAME);
    Call(f_time_source_destroy, TIME_SOURCE_GAME);
    EXPECT_EQ(Console(), "Error: Cannot change the state of a stateless built-in time source\n"
                         "Error: Cannot stop a built-in time source\n"
                         "Error: Cannot reset a built-in time source\n"
                         "Error: Cannot destroy a built-in time source\n");
}

TEST_F(TimeSourceTest, ASourceDestroyedInItsCallbackFinishesTheCallAndGoesInTheSameVisit) {
    StartGame();
    g_OwnSource = Started(TIME_SOURCE_GAME, 1, 1, kDestroyOwn, -1);
    Step(0, 0);
    EXPECT_EQ(Log(), (Lines{"destroyed@1 exists=0"}));
    EXPECT_TRUE(TimeSource_GameRoot()->Children().empty());
    Steps(3, 0);
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(TimeSourceTest, ACallbackThatRaisesLeavesItsSourceNotExecuting) {
    StartGame();
    const int32_t id = Started(TIME_SOURCE_GAME, 1, 1, kRaise, -1);
    EXPECT_THROW(Step(0, 0), BRTXLException);
    EXPECT_FALSE(Source(id)->m_executing);
    // So destroying it deletes it at once.
    Call(f_time_source_destroy, id);
    EXPECT_TRUE(TimeSource_GameRoot()->Children().empty());
}

TEST_F(TimeSourceTest, ReconfiguringInItsCallbackKeepsTheCallsArgumentsUntilItReturns) {
    StartGame();
    {
        // The call's argument lives only in the source's copy once this array is gone.
        txl::Value text;
        RValue_SetString(&text, std::string("first").c_str());
        const txl::Value ref = Call(f_time_source_create, 1, 1, 1, kReconfigureOwn, txl::Array({text}));
        g_OwnSource = Id(ref);
        Call(f_time_source_start, ref);
    }
    GC_FullCollect();
    Step(0, 0);
    EXPECT_EQ(Log(), (Lines{"argument first"}));
    // The new configuration: initial again, with its own arguments.
    CConfigurableTimeSource* source = Source(g_OwnSource);
    EXPECT_EQ(source->m_state, TIME_SOURCE_INITIAL);
    EXPECT_EQ(source->m_period, 5);
    ASSERT_EQ(source->m_callback.table.size(), 1u);
    EXPECT_EQ(Text(txl::Value(*source->m_callback.table[0])), "other");
}

TEST_F(TimeSourceTest, AMethodCallbackAndItsArgumentsOutliveCollections) {
    StartGame();
    BRObjectBase* methodObject = nullptr;
    int32_t id = -1;
    {
        // Neither the method nor the array is held anywhere else once this block ends.
        txl::Value method;
        Method_Create(&method, txl_Script_scr_tick, nullptr);
        methodObject = method.pObj;
        const txl::Value array = txl::Array({"a", 2});
        const int32_t before = array.pArray->refCount;
        id = Id(Call(f_time_source_create, 1, 1, 1, method, array, -1.0));
        // The caller keeps its own reference to the array it gave.
        EXPECT_EQ(array.pArray->refCount, before);
    }
    Call(f_time_source_start, id);
    TSCallback_GCProxy* proxy = Source(id)->m_callback.proxy;
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->m_objectKind, OBJECT_KIND_CONTAINER);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(proxy));
    GC_FullCollect();
    Step(0, 0);
    EXPECT_EQ(Log(), (Lines{"tick@1 a 2"}));
    EXPECT_EQ(Source(id)->m_callback.Callable().pObj, methodObject);

    // Destroyed: the proxy and the copy leave the container.
    Call(f_time_source_destroy, id);
    EXPECT_FALSE(GlobalObjectContainer()->Contains(proxy));
}

TEST_F(TimeSourceTest, DestroyFormsAndTheirRefusals) {
    StartGame();
    const int32_t parent = Started(TIME_SOURCE_GAME, 1, 1);
    const int32_t child = Started(parent, 1, 1);
    Console().clear();
    Call(f_time_source_destroy, parent);
    EXPECT_EQ(Console(),
              "Error: Cannot destroy the time source (index 3) until its children have been destroyed\n");
    Call(f_time_source_destroy, parent, true);
    EXPECT_EQ(TimeSource_Find(parent), nullptr);
    EXPECT_EQ(TimeSource_Find(child), nullptr);
    EXPECT_TRUE(TimeSource_GameRoot()->Children().empty());

    // A root with its children: the children go, the root stays registered.
    Started(TIME_SOURCE_GLOBAL, 1, 1);
    Call(f_time_source_destroy, TIME_SOURCE_GLOBAL, true);
    EXPECT_TRUE(TimeSource_GlobalRoot()->Children().empty());
    EXPECT_EQ(TimeSource_Find(TIME_SOURCE_GLOBAL), TimeSource_GlobalRoot());

    // Game end takes the game root's sources.
    const int32_t game = Started(TIME_SOURCE_GAME, 1, 1);
    TimeSource_DestroyGameSources();
    EXPECT_EQ(TimeSource_Find(game), nullptr);
    EXPECT_TRUE(TimeSource_GameRoot()->Children().empty());

    Console().clear();
    Call(f_time_source_start, 99);
    EXPECT_TRUE(IsUndefined(Call(f_time_source_get_period, 99)));
    EXPECT_TRUE(IsUndefined(Call(f_time_source_get_state, TIME_SOURCE_GLOBAL)));
    EXPECT_EQ(Call(f_time_source_get_state, TIME_SOURCE_GAME).Real(), TIME_SOURCE_ACTIVE);
    EXPECT_TRUE(IsUndefined(Call(f_time_source_get_children, 99)));
    EXPECT_EQ(Console(), "Error: Index 99 does not correspond to an existing time source\n"
                         "Error: Index 99 does not correspond to an existing time source\n"
                         "Error: Index 99 does not correspond to an existing time source\n");
}

TEST_F(TimeSourceTest, ConfigurationErrorsAddNoSource) {
    StartGame();
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[] { Call(f_time_source_create, 1, 1, 0, kTick, txl::Array({}), 0); },
         "Illegal time source repetition value: 0"},
        {[] { Call(f_time_source_create, 1, 1, 0, kTick, txl::Array({}), -2); },
         "Illegal time source repetition value: -2"},
        {[] { Call(f_time_source_create, 1, 1, 2, kTick); }, "Illegal time source unit type: 2"},
        {[] { Call(f_time_source_create, 1, 1, 0, "tick"); },
         "Time source callback must be a method or function"},
        {[] { Call(f_time_source_create, 1, 1, 0, kTick, 5); },
         "Time source callback arguments must be an array"},
        {[] { Call(f_time_source_create, 1, 1, 0, kTick, txl::Array({}), 1, 2); },
         "Illegal time source expiry type: 2"},
        {[] { Call(f_time_source_create, 1, 1, 0); }, "time_source_create: 4-7 arguments are required"},
        {[] { Call(f_time_source_reconfigure, 1, 1, 0); },
         "time_source_reconfigure: 4-7 arguments are required"},
        {[] { Call(f_call_later, 1, 0, txl::undefined); },
         "Time source callback must be a method or function"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error: " << c.text;
        } catch (const BRTXLException& e) {
            EXPECT_THAT(e.message(), testing::HasSubstr(c.text));
        }
    }
    EXPECT_TRUE(TimeSource_GameRoot()->Children().empty());
    EXPECT_TRUE(TimeSource_HiddenRoot()->Children().empty());
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeSourceTest, PeriodsAreClippedCappedAndWarnedAbout) {
    StartGame();
    struct Case {
        double period;
        int32_t units;
        int64_t stored;
        const char* console;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.25, 0, 250000, ""},
        {1e-9, 0, 1,
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
        {NAN, 0, 1,
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n"},
        {inf, 0, TIME_SOURCE_PERIOD_CAP, ""},
        {1e300, 0, TIME_SOURCE_PERIOD_CAP, ""},
        {2.5, 1, 2,
         "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n"},
        {0, 1, 1, "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n"},
        {NAN, 1, 1, "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n"},
        {inf, 1, TIME_SOURCE_PERIOD_CAP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " units " << c.units);
        Console().clear();
        const int32_t id = Id(Call(f_time_source_create, 1, c.period, c.units, kTick));
        EXPECT_EQ(Source(id)->m_period, c.stored);
        EXPECT_EQ(Console(), c.console);
    }
    EXPECT_EQ(Call(f_time_source_get_period, 3).Real(), 0.25);
}

TEST_F(TimeSourceTest, BeatsAndSeconds) {
    StartGame();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Call(f_time_bpm_to_seconds, 120).Real(), 0.5);
    EXPECT_EQ(Call(f_time_bpm_to_seconds, 0).Real(), inf);
    EXPECT_EQ(Call(f_time_seconds_to_bpm, 0.5).Real(), 120);
    EXPECT_EQ(Call(f_time_seconds_to_bpm, 0).Real(), inf);
    EXPECT_EQ(Call(f_time_seconds_to_bpm, -1).Real(), inf);
}

TEST_F(TimeSourceTest, ASourceStartedInAStepEventFiresInTheThirdStepAfter) {
    StartGame(true);
    Frames(9);
    EXPECT_EQ(Log(), (Lines{"frame 4", "frame 7"}));
}

} // namespace
