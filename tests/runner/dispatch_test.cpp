// Event dispatch and the per-frame stages that are not plain passes: the room-change filter, the
// CleanUp rule, the event context and depth after script exceptions, the event object lists, the
// boundary and view tests, and the asynchronous delivery with its lock, maps and records.
#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "base/memory_manager.h"
#include "game_fixture.h"
#include "input/input_handlers.h"
#include "runner/step/async_delivery.h"
#include "runtime/txl/txl.h"
#include "world/event/event.h"
#include "world/event/event_pass.h"
#include "world/event/perform_event.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventAlarm;
using datafile::kEventKeyboard;
using datafile::kEventOther;
using datafile::kEventStep;

TXL_VAR(id);
TXL_VAR(async_load);
TXL_GLOBAL(event_type);
TXL_GLOBAL(event_number);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

int32_t IdOf(txl::Script& c) {
    return static_cast<int32_t>(c.Self(v_id).Get().Real());
}

// "<type>:<number> <id>".
TXL_EVENT(any, Log) {
    TXL_ENTER_EVENT(any, Log);
    Log().push_back(std::to_string(static_cast<int>(txl::Global(g_event_type).Get().Real())) + ":" +
                    std::to_string(static_cast<int>(txl::Global(g_event_number).Get().Real())) + " " +
                    std::to_string(IdOf(c)));
}

TXL_EVENT(any, Throw) {
    TXL_ENTER_EVENT(any, Throw);
    Log().push_back("throw " + std::to_string(IdOf(c)));
    txl::Throw(txl::Value("boom"));
}

// The asynchronous event: "async <number> <id> map=<async_load> <key>=<value>..." for the keys a
// result map may hold.
TXL_EVENT(any, Async) {
    TXL_ENTER_EVENT(any, Async);
    const txl::Value map = c.Self(v_async_load);
    const int32_t index = RValue_AsInt32(&map);
    std::string line = "async " + std::to_string(static_cast<int>(txl::Global(g_event_number).Get().Real())) +
                       " " + std::to_string(IdOf(c)) + " map=" + std::to_string(index);
    for (const char* key : {"id", "status", "url", "contentLength", "sizeDownloaded", "result"}) {
        txl::Value value;
        if (DsMap_FindValue(index, key, &value))
            line += std::string(" ") + key + "=" + txl::String(value).Text();
    }
    Log().push_back(line);
}

// A callback of the debug overlay's queue: "callback <argument> global=<self is the global object>".
TXL_SCRIPT(scr_callback) {
    TXL_ENTER(scr_callback);
    Log().push_back(std::string("callback ") + txl::String(c.Arg(0)).Text() +
                    " global=" + (c.self == g_pGlobal && c.other == g_pGlobal ? "yes" : "no"));
    return result;
}

#define DISPATCH_TEST_FUNCTIONS(X)                                                                           \
    X(txl_Object_any_Log)                                                                                    \
    X(txl_Object_any_Throw)                                                                                  \
    X(txl_Object_any_Async)                                                                                  \
    X(txl_Script_scr_callback)

const CompiledFunctionEntry kRows[] = {DISPATCH_TEST_FUNCTIONS(TXL_ROW)};

class DispatchTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
    static datafile::DataFileWriter Game() { return NewGame(kRows, std::size(kRows)); }
    static CInstance* Instance(int32_t id) { return Instance_FindById(id); }
};

// [SECTION] PerformEvent's rules

TEST_F(DispatchTest, APendingRoomChangeLetsOnlyLivingInstancesHaveTheirKinds) {
    datafile::DataFileWriter w = Game();
    for (const char* name : {"obj_plain", "obj_kept"}) {
        datafile::ObjectDef& o = w.AddObject(name);
        o.On(kEventStep, 1, "txl_Object_any_Log").On(kEventAlarm, 0, "txl_Object_any_Log");
        o.On(kEventOther, OTHER_USER0, "txl_Object_any_Log")
            .On(datafile::kEventDraw, 0, "txl_Object_any_Log");
        o.persistent = std::string(name) == "obj_kept";
    }
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(0, 0, "obj_plain").id = 100001;
    room.Instance(0, 0, "obj_kept").id = 100002;
    Start(w);
    Log().clear();

    g_RoomChangeCode = 0;
    struct Case {
        int32_t id, type, subtype;
        bool always, result;
    };
    const Case cases[] = {
        {100001, EVENT_STEP, 1, false, false}, // dies with the room
        {100001, EVENT_STEP, 1, true, true},   // always lifts the filter
        {100001, EVENT_ALARM, 0, false, false},
        {100002, EVENT_ALARM, 0, false, true}, // persistent: Alarm and Other pass
        {100002, EVENT_OTHER, OTHER_USER0, false, true},
        {100002, EVENT_STEP, 1, false, false}, // but not Step or Draw
        {100002, EVENT_DRAW, 0, false, false},
    };
    for (const Case& c : cases) {
        CInstance* i = Instance(c.id);
        EXPECT_EQ(PerformEvent(i, i, i->i_objectindex, c.type, c.subtype, c.always), c.result)
            << c.id << " " << c.type << "," << c.subtype;
    }
    EXPECT_EQ(Log(), (Lines{"3:1 100001", "2:0 100002", "7:10 100002"}));
    // The unchecked form used by the asynchronous delivery has no filter.
    PerformEventDirect(Instance(100001), Instance(100001), 0, EVENT_STEP, 1);
    EXPECT_EQ(Log().back(), "3:1 100001");
    g_RoomChangeCode = ROOM_CHANGE_NONE;

    // CleanUp of an instance whose Create stage never began is refused.
    Instance(100001)->m_Instflags &= ~INSTFLAG_CREATE_STARTED;
    EXPECT_FALSE(PerformEvent(Instance(100001), nullptr, 0, EVENT_CLEANUP, 0, true));
}

TEST_F(DispatchTest, ScriptExceptionsLeavingEventsRestoreDepthAndContext) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_thrower")
        .On(kEventStep, 0, "txl_Object_any_Throw")
        .On(kEventOther, OTHER_USER0, "txl_Object_any_Log");
    w.AddRoom("rm").Instance(0, 0, "obj_thrower").id = 100001;
    Start(w);
    CInstance* i = Instance(100001);
    g_EventType = 5;
    g_EventNumber = 6;
    g_EventObject = 7;
    // Far more caught exceptions than the nesting limit: none leaves a level behind.
    for (int n = 0; n < 3 * PERFORM_EVENT_MAX_DEPTH; ++n) {
        EXPECT_THROW(PerformEvent(i, i, 0, EVENT_STEP, 0, false), BRTXLException);
        ASSERT_EQ(PerformEvent_Depth(), 0);
        ASSERT_EQ(g_EventType, 5);
        ASSERT_EQ(g_EventNumber, 6);
        ASSERT_EQ(g_EventObject, 7);
    }
    Log().clear();
    EXPECT_TRUE(PerformEvent(i, i, 0, EVENT_OTHER, OTHER_USER0, false));
    EXPECT_EQ(Log(), Lines{"7:10 100001"});
    g_EventType = 0;
    g_EventNumber = 0;
    g_EventObject = -1;
}

TEST_F(DispatchTest, EventListsHoldAlarmsWithoutCodeAndEveryKey) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_keys")
        .On(kEventKeyboard, 255, "txl_Object_any_Log")
        .On(datafile::kEventKeyRelease, 129, "txl_Object_any_Log");
    w.AddObject("obj_alarm").On(kEventAlarm, 1, datafile::CodeRef{});
    w.AddObject("obj_child").parent = "obj_keys";
    w.AddRoom("rm");
    Start(w);
    auto objects = [](int32_t type, int32_t subtype) {
        const EventObjectList& l = EventObjectLists_Get(type, subtype);
        return std::vector<int32_t>(l.objects, l.objects + l.count);
    };
    EXPECT_EQ(objects(EVENT_KEYBOARD, 255), (std::vector<int32_t>{0, 2})); // own and inherited
    EXPECT_EQ(objects(EVENT_KEYRELEASE, 129), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(objects(EVENT_ALARM, 1), std::vector<int32_t>{1});
    EXPECT_EQ(objects(EVENT_ALARM, 0), std::vector<int32_t>{});
    EXPECT_EQ(EventObjectLists_Get(EVENT_KEYBOARD, 256).count, 0); // outside the table

    // Freed lists are empty: an asynchronous event delivered before the next game's lists are
    // built walks nothing.
    ObjectLists_Free();
    EXPECT_EQ(objects(EVENT_KEYBOARD, 255), std::vector<int32_t>{});
    int visits = 0;
    Event_WalkList(
        EVENT_KEYBOARD, 255, Event_TakePassStamp(), 0,
        [](CInstance*, int32_t, void* n) { ++*static_cast<int*>(n); }, &visits);
    EXPECT_EQ(visits, 0);
}

// [SECTION] Boundary and view tests

TEST_F(DispatchTest, IntersectBoundaryEveryStepAndTheViewTests) {
    datafile::DataFileWriter w = Game();
    datafile::ObjectDef& o = w.AddObject("obj_watch");
    o.On(kEventOther, OTHER_INTERSECT_BOUNDARY, "txl_Object_any_Log");
    o.On(kEventOther, OTHER_OUTSIDE_VIEW0, "txl_Object_any_Log");
    o.On(kEventOther, OTHER_BOUNDARY_VIEW0, "txl_Object_any_Log");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.enableViews = true;
    datafile::RoomViewDef view;
    view.visible = true;
    view.wview = 320;
    view.hview = 240;
    room.views.push_back(view);
    room.Instance(160, 120, "obj_watch").id = 100001; // centre of the view: nothing
    room.Instance(400, 120, "obj_watch").id = 100002; // beyond the view's right edge
    room.Instance(0, 0, "obj_watch").id = 100003;     // given a sprite straddling the edges below
    Start(w);
    const int32_t sprite = Sprite_AddNew(nullptr);
    CSprite* s = Sprite_Get(sprite);
    s->width = s->height = 32;
    s->bboxRight = s->bboxBottom = 31;
    s->frameCount = 1;
    s->collisionKind = SPRITE_COLLISION_BOX;
    CInstance* straddler = Instance(100003);
    straddler->SetSpriteIndex(sprite);
    straddler->SetPosition(-10, 100); // across the room's left edge and the view's
    Log().clear();
    Frames(2);
    const Lines step = {"7:1 100003", "7:40 100002", "7:50 100003"};
    Lines both = step;
    both.insert(both.end(), step.begin(), step.end());
    EXPECT_EQ(Log(), both);
}

TEST_F(DispatchTest, MouseEventsUnderThePointerAndGlobal) {
    datafile::DataFileWriter w = Game();
    datafile::ObjectDef& o = w.AddObject("obj_button");
    for (int32_t n : {0, 3, 4, 10, 11, 50, 53}) o.On(datafile::kEventMouse, n, "txl_Object_any_Log");
    w.AddRoom("rm").Instance(100, 100, "obj_button").id = 100001;
    Start(w);
    const int32_t sprite = Sprite_AddNew(nullptr);
    CSprite* s = Sprite_Get(sprite);
    s->width = s->height = 32;
    s->bboxRight = s->bboxBottom = 31;
    s->frameCount = 1;
    s->collisionKind = SPRITE_COLLISION_BOX;
    Instance(100001)->SetSpriteIndex(sprite);
    Log().clear();
    Input_MouseMove(300, 300);
    Frames(1);
    EXPECT_EQ(Log(), Lines{}); // a new instance counts as not under the pointer
    Input_MouseMove(110, 110);
    Frames(1);
    EXPECT_EQ(Log(), (Lines{"6:3 100001", "6:10 100001"}));
    Log().clear();
    Input_MouseDown(1, 110, 110);
    Frames(1);
    EXPECT_EQ(Log(), (Lines{"6:4 100001", "6:53 100001", "6:0 100001", "6:50 100001"}));
    Input_MouseUp(1, 110, 110);
    Log().clear();
    Input_MouseMove(300, 300);
    Frames(2);
    EXPECT_EQ(Log(), Lines{"6:11 100001"}); // left once
}

// The debugger's pick: on a press, the first instance of the room's list that takes part in the
// stages and whose shape holds the pointer; -1 when none does.
TEST_F(DispatchTest, TheDebuggerPicksTheFirstInstanceUnderAPress) {
    datafile::DataFileWriter w = Game();
    w.AddObject("obj_box");
    datafile::RoomDef& room = w.AddRoom("rm");
    room.Instance(100, 100, "obj_box").id = 100001;
    room.Instance(110, 110, "obj_box").id = 100002;
    room.Instance(120, 120, "obj_box").id = 100003;
    Start(w);
    const int32_t sprite = Sprite_AddNew(nullptr);
    CSprite* s = Sprite_Get(sprite);
    s->width = s->height = 32;
    s->bboxRight = s->bboxBottom = 31;
    s->frameCount = 1;
    s->collisionKind = SPRITE_COLLISION_BOX;
    for (int32_t id : {100001, 100002, 100003}) Instance(id)->SetSpriteIndex(sprite);
    Instance(100001)->m_Instflags |= INSTFLAG_DEACTIVATED; // out of the stages
    Frames(1); // the first shown frame activates the window, which clears the buttons

    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), -1);
    Input_MouseMove(125, 125);
    Input_MouseDown(1, 125, 125);
    Frames(1);
    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), 100002);
    // Held, then released: no new press, no new pick.
    Input_MouseMove(500, 500);
    Frames(1);
    Debug_PickInstance();
    Input_MouseUp(1, 500, 500);
    Frames(1);
    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), 100002);
    Input_MouseDown(1, 500, 500); // the pointer stayed at 500, 500
    Frames(1);
    Debug_PickInstance();
    EXPECT_EQ(Debug_PickedInstance(), -1);
    Input_MouseUp(1, 500, 500);
    Frames(1);
    Debug_PickInstance();
}

// [SECTION] Asynchronous delivery

// A request record whose routines log what they are given.
struct TestRequest : HTTP_REQ_CONTEXT {
    static inline int deleted = 0;
    static inline int cleaned = 0;
    ~TestRequest() override { ++deleted; }
    int32_t event = OTHER_ASYNC_HTTP;
    bool makeMap = true;
};

int32_t ProcessTest(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad) {
    auto* r = static_cast<TestRequest*>(record);
    if (r->makeMap) *asyncLoad = CreateDsMap(1, "result", 42.0, static_cast<const char*>(nullptr));
    return r->event;
}
void CleanupTest(HTTP_REQ_CONTEXT*) {
    ++TestRequest::cleaned;
}

TestRequest* NewRequest(int32_t status) {
    auto* r = new TestRequest();
    r->m_status = status;
    r->m_pProcess = ProcessTest;
    r->m_pCleanup = CleanupTest;
    r->SetURL("http://localhost/x");
    r->m_contentLength = 100;
    r->m_downloaded = 40;
    return r;
}

class AsyncTest : public DispatchTest {
protected:
    void StartWith(const char* code) {
        datafile::DataFileWriter w = Game();
        datafile::ObjectDef& o = w.AddObject("obj_async");
        for (int32_t n : {60, 62, 64, 72, 80}) o.On(kEventOther, n, code);
        o.On(kEventOther, 65, "txl_Object_any_Log");
        w.AddRoom("rm").Instance(0, 0, "obj_async").id = 100001;
        Start(w);
        TestRequest::deleted = TestRequest::cleaned = 0;
        Log().clear();
    }
};

TEST_F(AsyncTest, APostFromAnotherThreadReachesTheEventInTheNextStep) {
    StartWith("txl_Object_any_Async");
    std::thread producer([] {
        PostAsyncEvent(CreateDsMap(2, "id", 7.0, static_cast<const char*>(nullptr), "status", 0.0, "done"),
                       62);
    });
    producer.join();
    EXPECT_EQ(DsMap_LiveCount(), 1);
    Frames(1);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_THAT(Log()[0], ::testing::MatchesRegex("async 62 100001 map=[0-9]+ id=7 status=done"));
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_EQ(DsMap_LiveCount(), 0); // destroyed after the event
    EXPECT_EQ(AsyncRequests_Count(), 0);
    Frames(1);
    EXPECT_EQ(Log().size(), 1u); // delivered once
}

TEST_F(AsyncTest, ProgressRecordsStayCompleteOnesGoAndOnlyAsyncNumbersAreSent) {
    StartWith("txl_Object_any_Async");
    TestRequest* progress = NewRequest(HTTP_STATUS_PROGRESS);
    const int32_t progressId = AsyncRequests_Add(progress);
    TestRequest* noMap = NewRequest(HTTP_STATUS_COMPLETE);
    noMap->makeMap = false;
    noMap->event = 72;
    AsyncRequests_Add(noMap);
    TestRequest* below = NewRequest(HTTP_STATUS_COMPLETE);
    below->event = 59; // below 60: nothing delivered, still cleaned up
    AsyncRequests_Add(below);
    TestRequest* running = NewRequest(HTTP_STATUS_RUNNING);
    AsyncRequests_Add(running);

    Frames(1);
    const std::string progressLine = "async 62 100001 map=";
    // Progress, then the first completion, after which the walk starts again from the head.
    ASSERT_GE(Log().size(), 2u);
    EXPECT_THAT(Log()[0], ::testing::StartsWith(progressLine));
    EXPECT_THAT(Log()[0],
                ::testing::EndsWith(" id=" + std::to_string(progressId) +
                                    " status=1 url=http://localhost/x contentLength=100 sizeDownloaded=40"));
    EXPECT_EQ(Log()[1], "async 72 100001 map=-1");
    EXPECT_THAT(Log(), ::testing::Not(::testing::Contains(::testing::StartsWith("async 59"))));
    EXPECT_EQ(TestRequest::deleted, 2);
    EXPECT_EQ(TestRequest::cleaned, 2);
    EXPECT_EQ(AsyncRequests_Count(), 2); // the progress and the running record stay
    EXPECT_EQ(DsMap_LiveCount(), 0);

    // Numbers outside the asynchronous ones deliver nothing.
    Log().clear();
    PerformAsyncEvent(65);
    PerformAsyncEvent(OTHER_ASYNC_HTTP);
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(AsyncTest, AnExceptionInAnAsynchronousEventReleasesTheLockTheMapAndTheRecord) {
    StartWith("txl_Object_any_Throw");
    AsyncRequests_Add(NewRequest(HTTP_STATUS_COMPLETE));
    AsyncRequests_Add(NewRequest(HTTP_STATUS_PROGRESS));
    // Uncaught in the event, it reaches the caller of the step.
    EXPECT_THROW(ProcessAsyncRequests(), BRTXLException);
    EXPECT_EQ(Log(), Lines{"throw 100001"});
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_EQ(DsMap_LiveCount(), 0);
    EXPECT_EQ(TestRequest::cleaned, 1);
    EXPECT_EQ(TestRequest::deleted, 1);
    EXPECT_EQ(AsyncRequests_Count(), 1);
    EXPECT_EQ(PerformEvent_Depth(), 0);
    // Another thread can take the lock: it is not held any more.
    std::atomic<bool> locked{false};
    std::thread other([&] {
        if (HttpMutex().TryLock()) {
            locked = true;
            HttpMutex().Unlock();
        }
    });
    other.join();
    EXPECT_TRUE(locked);
    // The progress record's exception leaves its map behind neither.
    EXPECT_THROW(ProcessAsyncRequests(), BRTXLException);
    EXPECT_EQ(DsMap_LiveCount(), 0);
    EXPECT_EQ(AsyncRequests_Count(), 1);
}

TEST_F(AsyncTest, QueuedScriptCallbacksRunFirstWithTheGlobalObject) {
    StartWith("txl_Object_any_Async");
    const txl::Value callback = txl::MethodOn(txl_Script_scr_callback, g_pGlobal);
    const char* json = "42";
    char* text = static_cast<char*>(MemMgr_Alloc(3));
    memcpy(text, json, 3);
    QueueScriptCallback(callback, text);
    QueueScriptCallback(callback, nullptr);
    PostAsyncEvent(CreateDsMap(0), 62);
    EXPECT_EQ(ScriptCallbackQueue_Count(), 2);
    Frames(1);
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0], "callback 42 global=yes");
    EXPECT_EQ(Log()[1], "callback 0 global=yes");
    EXPECT_THAT(Log()[2], ::testing::StartsWith("async 62 "));
    EXPECT_EQ(ScriptCallbackQueue_Count(), 0);
}

} // namespace
