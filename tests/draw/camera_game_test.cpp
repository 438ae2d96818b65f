// Cameras in written games: following an instance in a room's view, the camera scripts with
// event_object, their collector proxy and a script that destroys its own camera, the room start
// and end of view cameras, the camera and view built-ins with their texts, their place among the
// built-ins, and the camera table of saved games with methods.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "draw/camera_functions.h"
#include "draw/camera_manager.h"
#include "io/buffer.h"
#include "runner/functions/function_groups.h"
#include "runner/game_fixture.h"
#include "runtime/builtin_variables.h"
#include "runtime/collector.h"
#include "runtime/ref_type.h"
#include "runtime/txl/txl.h"

namespace {

using Lines = std::vector<std::string>;
using datafile::kEventStep;

TXL_VAR(x);
TXL_VAR(id);
TXL_VAR(object_index);
TXL_GLOBAL(event_object);
TXL_FUNC(camera_create);
TXL_FUNC(camera_create_view);
TXL_FUNC(camera_destroy);
TXL_FUNC(camera_apply);
TXL_FUNC(camera_copy_transforms);
TXL_FUNC(camera_get_active);
TXL_FUNC(camera_get_default);
TXL_FUNC(camera_set_default);
TXL_FUNC(camera_set_view_mat);
TXL_FUNC(camera_set_proj_mat);
TXL_FUNC(camera_set_update_script);
TXL_FUNC(camera_set_begin_script);
TXL_FUNC(camera_set_view_pos);
TXL_FUNC(camera_set_view_size);
TXL_FUNC(camera_set_view_target);
TXL_FUNC(camera_set_view_angle);
TXL_FUNC(camera_get_view_mat);
TXL_FUNC(camera_get_proj_mat);
TXL_FUNC(camera_get_update_script);
TXL_FUNC(camera_get_view_x);
TXL_FUNC(camera_get_view_speed_x);
TXL_FUNC(camera_get_view_target);
TXL_FUNC(view_get_xport);
TXL_FUNC(view_set_xport);

Lines& Log() {
    static Lines log;
    return log;
}
int32_t Int(const txl::Value& v) {
    return static_cast<int32_t>(v.Real());
}

// Moves 4 pixels right each step.
TXL_EVENT(runner, Step_0) {
    TXL_ENTER_EVENT(runner, Step_0);
    c.Self(v_x) += 4;
}

TXL_EVENT(watch, Other_40) {
    TXL_ENTER_EVENT(watch, Other_40);
    Log().push_back("outside view 0: " + std::to_string(Int(c.Self(v_id))));
}

// Camera scripts: they log what event_object reads and who runs them.
TXL_SCRIPT(scr_cam_log) {
    TXL_ENTER(scr_cam_log);
    const txl::Value object = txl::Global(g_event_object).Get();
    Log().push_back("camera " + std::to_string(RValue_RefIndex(object)) + " self " +
                    std::to_string(Int(c.Self(v_id))) +
                    (Int(c.Self(v_object_index)) == Object_InternalIndex() ? " internal" : " other"));
    return result;
}
TXL_SCRIPT(scr_cam_destroy) {
    TXL_ENTER(scr_cam_destroy);
    Log().push_back("destroying " + std::to_string(RValue_RefIndex(txl::Global(g_event_object).Get())));
    c.Call(f_camera_destroy, txl::Global(g_event_object).Get());
    return result;
}

#define CAMERA_GAME_FUNCTIONS(X)                                                                             \
    X(txl_Object_runner_Step_0)                                                                              \
    X(txl_Object_watch_Other_40)                                                                             \
    X(txl_Script_scr_cam_log)                                                                                \
    X(txl_Script_scr_cam_destroy)

const CompiledFunctionEntry kRows[] = {CAMERA_GAME_FUNCTIONS(TXL_ROW)};

// A room with views whose view 0 follows obj_runner; one runner instance (id 100001).
struct FollowRoom {
    int32_t roomWidth = 1000;
    int32_t viewWidth = 320;
    int32_t border = 64;
    int32_t speed = 2;
    int32_t startX = 250;
};

class CameraGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Log().clear();
        UseRows(kRows, std::size(kRows));
    }
    void TearDown() override {
        Log().clear();
        GameTest::TearDown();
    }

    static datafile::DataFileWriter Game(const FollowRoom& f = FollowRoom()) {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddScript("scr_cam_log");
        w.AddScript("scr_cam_destroy");
        w.AddObject("obj_runner").On(kEventStep, 0, "txl_Object_runner_Step_0");
        datafile::RoomDef& room = w.AddRoom("rm");
        room.width = f.roomWidth;
        room.enableViews = true;
        datafile::RoomViewDef view;
        view.visible = true;
        view.wview = f.viewWidth;
        view.hview = 240;
        view.hborder = view.vborder = f.border;
        view.hspeed = view.vspeed = f.speed;
        view.object = "obj_runner";
        room.views.push_back(view);
        room.Instance(f.startX, 100, "obj_runner").id = 100001;
        w.AddRoom("rm_other");
        return w;
    }

    static CCamera* ViewCamera() { return g_CameraManager.GetCamera(CurrentRoom->m_views[0].cameraID); }

    // View 0's x after each of n frames.
    std::vector<float> FollowFrames(int n) {
        std::vector<float> xs;
        for (int i = 0; i < n; ++i) {
            Turn();
            xs.push_back(ViewCamera()->GetViewX());
        }
        return xs;
    }

    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }

    static std::vector<float> Floats(const txl::Value& array) {
        std::vector<float> out;
        if ((array.kind & KIND_MASK) != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < array.pArray->length; ++i)
            out.push_back(static_cast<float>(array.pArray->items[i].val));
        return out;
    }
};

// --- following ----------------------------------------------------------------------------------------

TEST_F(CameraGameTest, AViewFollowsItsObjectWithinItsBorderAtItsSpeedClampedToTheRoom) {
    // The runner is at 250 + 4n after frame n. Its right edge distance 64 leaves 320 - 64 = 256 of
    // the view before the view moves: from frame 2 on it wants x = 250 + 4n + 64 - 320, at most 2
    // more than before, and at most room width 330 - 320 = 10.
    FollowRoom f;
    f.roomWidth = 330;
    Start(Game(f));
    EXPECT_THAT(FollowFrames(10), ::testing::ElementsAre(0, 2, 4, 6, 8, 10, 10, 10, 10, 10));
    EXPECT_EQ(ViewCamera()->GetViewY(), 0) << "the runner stays inside the vertical borders";
    // The matrices follow the rectangle: the view looks at its centre.
    EXPECT_FLOAT_EQ(ViewCamera()->GetViewMat().m[12], -(10 + 160));
}

TEST_F(CameraGameTest, FollowingEdgeCases) {
    struct Case {
        const char* what;
        FollowRoom room;
        float x; // after one frame
    };
    FollowRoom centred;
    centred.border = 160; // half the view
    centred.speed = -1;
    centred.startX = 500;
    FollowRoom narrow;
    narrow.roomWidth = 200;
    narrow.speed = -1;
    FollowRoom still;
    still.speed = 0;
    still.startX = 600;
    const Case cases[] = {
        {"a border of half the view keeps the runner centred", centred, 504 - 160},
        {"a room narrower than the view ends it at a negative x", narrow, 200 - 320},
        {"speed 0 never moves", still, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Start(Game(c.room));
        Frames(1);
        EXPECT_FLOAT_EQ(ViewCamera()->GetViewX(), c.x);
    }
}

TEST_F(CameraGameTest, AnUpdateScriptReplacesFollowingAndSeesItsCameraAsEventObject) {
    FollowRoom f;
    f.speed = -1;
    f.startX = 600;
    Start(Game(f));
    CCamera* camera = ViewCamera();
    const int32_t cameraId = camera->GetId();
    txl::Script c("test", nullptr, nullptr);
    // A script index below 100000 names the compiled script 100000 + index.
    c.Call(f_camera_set_update_script, cameraId, 0);
    const int32_t before = g_EventObject;
    Frames(2);
    EXPECT_EQ(ViewCamera()->GetViewX(), 0) << "no following while an update script is set";
    const std::string line = "camera " + std::to_string(cameraId) + " self 0 internal";
    EXPECT_EQ(Log(), (Lines{line, line}));
    EXPECT_EQ(g_EventObject, before);
    // -1 is no script: following comes back.
    c.Call(f_camera_set_update_script, cameraId, -1);
    Frames(1);
    EXPECT_EQ(ViewCamera()->GetViewX(), 612 + 64 - 320) << "the runner is at 612 after three frames";
}

TEST_F(CameraGameTest, CameraCreateHasSpeedZeroAndCreateViewFollowsWithoutLimit) {
    FollowRoom f;
    f.startX = 600;
    Start(Game(f));
    txl::Script c("test", nullptr, nullptr);
    const txl::Value still = c.Call(f_camera_create);
    c.Call(f_camera_set_view_size, still, 320, 240);
    EXPECT_EQ(Int(c.Call(f_camera_get_view_speed_x, still)), 0);
    const txl::Value free = c.Call(f_camera_create_view, 0, 0, 320, 180);
    EXPECT_EQ(Int(c.Call(f_camera_get_view_speed_x, free)), -1);
    for (const txl::Value* camera : {&still, &free}) {
        c.Call(f_camera_set_view_target, *camera, 100001);
        g_CameraManager.GetCamera(Int(*camera))->Update();
    }
    EXPECT_EQ(Int(c.Call(f_camera_get_view_x, still)), 0);
    EXPECT_EQ(Int(c.Call(f_camera_get_view_x, free)), 600 - 320) << "border 0: the runner at the right edge";
    const txl::Value target = c.Call(f_camera_get_view_target, free);
    EXPECT_EQ(target.kind & KIND_MASK, VALUE_REF);
    EXPECT_EQ(RValue_RefType(target), REFTYPE_INSTANCE);
    EXPECT_EQ(RValue_RefIndex(target), 100001);
    c.Call(f_camera_set_view_target, free, 3);
    EXPECT_EQ(RValue_RefType(c.Call(f_camera_get_view_target, free)), REFTYPE_INSTANCE)
        << "an object index reads as an instance reference too";
    c.Call(f_camera_set_view_target, free, -1);
    EXPECT_EQ(Int(c.Call(f_camera_get_view_target, free)), -1);
}

// The step's view tests read the turned view from its camera: a corner of the unturned view lies
// inside the turned view's bounding box but outside the view.
TEST_F(CameraGameTest, TheOutsideViewTestSeesATurnedCamera) {
    FollowRoom f;
    f.startX = 160;
    datafile::DataFileWriter w = Game(f);
    w.AddObject("obj_watch").On(datafile::kEventOther, 40, "txl_Object_watch_Other_40");
    w.Data().rooms[0]->Instance(10, 10, "obj_watch").id = 100002;
    w.Data().rooms[0]->Instance(160, 120, "obj_watch").id = 100003;
    Start(w);
    txl::Script c("test", nullptr, nullptr);
    c.Call(f_camera_set_view_target, ViewCamera()->GetId(), -1);
    Frames(1);
    EXPECT_EQ(Log(), Lines{});
    c.Call(f_camera_set_view_angle, ViewCamera()->GetId(), 45);
    Frames(1);
    EXPECT_EQ(Log(), Lines{"outside view 0: 100002"});
}

// --- scripts, the collector and destruction -------------------------------------------------------------

TEST_F(CameraGameTest, AMethodScriptRunsOnTheCameraInstanceAndLivesWhileItsCameraDoes) {
    Start(Game());
    GC_SetEnabled(true);
    txl::Script c("test", nullptr, nullptr);
    const int32_t camera = Int(c.Call(f_camera_create));
    CWeakRef* probe;
    {
        const txl::Value method = txl::MethodOn(txl_Script_scr_cam_log, nullptr);
        probe = WeakRef_Create(method.pObj);
        GlobalObjectContainer_Add(probe);
        c.Call(f_camera_set_begin_script, camera, method);
    }
    GC_FullCollect();
    GC_FullCollect();
    ASSERT_NE(probe->m_target, nullptr) << "the camera's proxy keeps its method";
    EXPECT_TRUE(g_CameraManager.GetCamera(camera)->RunBeginScript());
    EXPECT_EQ(Log(), (Lines{"camera " + std::to_string(camera) + " self 0 internal"}));

    c.Call(f_camera_destroy, camera);
    GC_FullCollect();
    GC_FullCollect();
    EXPECT_EQ(probe->m_target, nullptr) << "once the camera is gone the method goes too";
    GlobalObjectContainer_Remove(probe);
}

TEST_F(CameraGameTest, AScriptMayDestroyItsOwnCamera) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    CCamera* camera = ViewCamera();
    const int32_t id = camera->GetId();
    c.Call(f_camera_apply, id);
    ASSERT_EQ(Int(c.Call(f_camera_get_active)), id);
    c.Call(f_camera_set_update_script, id, 1);
    Frames(2); // the first frame's update destroys it; the second finds no camera
    EXPECT_EQ(Log(), (Lines{"destroying " + std::to_string(id)}));
    EXPECT_EQ(g_CameraManager.GetCamera(id), nullptr);
    EXPECT_NE(Int(c.Call(f_camera_get_active)), id) << "the destroyed camera is active no more";

    // The same through a begin script.
    const int32_t other = Int(c.Call(f_camera_create));
    c.Call(f_camera_set_begin_script, other, 1);
    EXPECT_TRUE(g_CameraManager.GetCamera(other)->RunBeginScript());
    EXPECT_EQ(g_CameraManager.GetCamera(other), nullptr);
}

TEST_F(CameraGameTest, ScriptSettersRefuseOtherValuesAndKeepTheOldScript) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const txl::Value camera = c.Call(f_camera_create);
    c.Call(f_camera_set_update_script, camera, 1);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_camera_set_update_script, camera, "scr_cam_log"); }),
              "camera_set_update_script :: invalid script reference");
    EXPECT_EQ(Int(c.Call(f_camera_get_update_script, camera)), 1);
    EXPECT_EQ(ErrorOf([&] { c.Call(f_camera_set_begin_script, camera, txl::Struct({})); }),
              "camera_set_begin_script :: invalid script reference");
}

// --- rooms ------------------------------------------------------------------------------------------

TEST_F(CameraGameTest, RoomCopiesOfViewCamerasEndWithTheirRoomUnlessItIsPersistent) {
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "persistent" : "plain");
        TearDown();
        SetUp();
        datafile::DataFileWriter w = Game();
        w.Data().rooms[0]->persistent = persistent;
        Start(w);
        ASSERT_NE(g_CameraManager.GetScriptInstance(), nullptr);
        EXPECT_EQ(g_CameraManager.GetScriptInstance()->id, 0);
        const int32_t copy = CurrentRoom->m_views[0].cameraID;
        const int32_t definition = Room_Data(0)->m_views[0].cameraID;
        ASSERT_TRUE(ViewCamera()->IsRoomCopy());
        EXPECT_NE(copy, definition);
        EXPECT_EQ(g_CameraManager.GetViewCamera(1), ViewCamera());
        const int32_t count = g_CameraManager.Count();

        Runner_RoomGoto(1);
        // The other room has no view cameras; the first room's copy went unless kept.
        EXPECT_EQ(g_CameraManager.Count(), count - (persistent ? 0 : 1));
        EXPECT_EQ(g_CameraManager.GetCamera(copy) != nullptr, persistent);
        EXPECT_NE(g_CameraManager.GetCamera(definition), nullptr);
        EXPECT_NE(g_CameraManager.GetScriptInstance(), nullptr) << "made again for the new room";
    }
}

// --- built-ins ----------------------------------------------------------------------------------------

TEST_F(CameraGameTest, TheCameraBuiltinsHoldTheFirstIdsAndTheGroupsFollow) {
    Start(Game());
    EXPECT_EQ(Function_Find("camera_create"), 0);
    EXPECT_EQ(Function_Find("camera_get_view_target"), 33);
    EXPECT_EQ(Function_Find("view_get_camera"), 34);
    EXPECT_EQ(Function_Find("view_set_surface_id"), CAMERA_FUNCTION_COUNT - 1);
    EXPECT_EQ(Function_Record(Function_Find("camera_create_view"))->argumentCount, 4);
    EXPECT_EQ(Function_Record(Function_Find("view_set_hport"))->argumentCount, 2);
    EXPECT_GT(Function_Find("display_get_width"), CAMERA_FUNCTION_COUNT) << "the graphics group registered";
    EXPECT_GT(Function_Find("call_later"), CAMERA_FUNCTION_COUNT) << "so did the later groups";

    // As the runner starts: the camera rows at initialisation, then the header pass's groups; a
    // second initialisation (a game change) adds nothing.
    Function_Free();
    Camera_RegisterFunctions();
    InitTXLFunctions();
    const int32_t all = Function_Count();
    EXPECT_GT(all, CAMERA_FUNCTION_COUNT);
    Camera_RegisterFunctions();
    InitTXLFunctions();
    EXPECT_EQ(Function_Count(), all);
    EXPECT_EQ(Function_Find("camera_create"), 0);
}

TEST_F(CameraGameTest, BuiltinsReportTheirTexts) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const txl::Value camera = c.Call(f_camera_create);
    const txl::Value other = c.Call(f_camera_create);
    const txl::Value short16 = txl::Array({1, 2, 3});
    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] { c.Call(f_camera_create, 1); }, "camera_create() - doesn't take any arguments"},
        {[&] { c.Call(f_camera_create_view, 0, 0, 320); },
         "camera_create_view() - must have at least 4 arguments"},
        {[&] { c.Call(f_camera_apply); }, "camera_apply() - wrong number of arguments"},
        {[&] { c.Call(f_camera_get_view_x, camera, 1); }, "camera_get_view_x() - wrong number of arguments"},
        {[&] { c.Call(f_camera_set_view_pos, camera, 1); },
         "camera_set_view_pos() - wrong number of arguments"},
        {[&] { c.Call(f_camera_set_view_mat, camera, 5); },
         "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {[&] { c.Call(f_camera_set_view_mat, camera, short16); },
         "camera_set_view_mat() - must be 16 entries in array"},
        {[&] { c.Call(f_camera_set_proj_mat, camera, short16); },
         "camera_set_proj_mat() - must be 16 entries in array"},
        {[&] { c.Call(f_camera_copy_transforms, 99, camera); },
         "camera_copy_transforms() - camera to copy to doesn't exist"},
        {[&] { c.Call(f_camera_copy_transforms, camera, 99); },
         "camera_copy_transforms() - camera to copy from doesn't exist"},
        {[&] { c.Call(f_camera_copy_transforms, camera, camera); },
         "camera_copy_transforms() - source and destination cameras are the same"},
        {[&] { c.Call(f_view_get_xport); }, "view_get_xport() - wrong number of arguments"},
    };
    for (const Case& k : cases) EXPECT_EQ(ErrorOf(k.call), k.text);

    // An unknown camera does nothing: getters give -1, setters leave -1.
    EXPECT_EQ(Int(c.Call(f_camera_get_view_x, 99)), -1);
    EXPECT_EQ(Int(c.Call(f_camera_set_view_pos, 99, 1, 2)), -1);
    // camera_set_default keeps the default for an unknown id.
    const int32_t previous = Int(c.Call(f_camera_get_default));
    EXPECT_EQ(previous, g_DefaultCameraID);
    c.Call(f_camera_set_default, 99);
    EXPECT_EQ(Int(c.Call(f_camera_get_default)), previous);
    c.Call(f_camera_set_default, other);
    EXPECT_EQ(Int(c.Call(f_camera_get_default)), Int(other));
}

TEST_F(CameraGameTest, MatrixBuiltinsRebuildFirstAndGiveTheFlippedProjection) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const txl::Value camera = c.Call(f_camera_create_view, 0, 0, 320, 180);
    // The getter rebuilds a moved camera: the view looks at the new centre from z -16000.
    c.Call(f_camera_set_view_pos, camera, 100, 50);
    std::vector<float> view = Floats(c.Call(f_camera_get_view_mat, camera));
    ASSERT_EQ(view.size(), 16u);
    EXPECT_FLOAT_EQ(view[12], -(100 + 160));
    EXPECT_FLOAT_EQ(view[13], -(50 + 90));
    EXPECT_FLOAT_EQ(view[14], 16000);

    // A matrix set after a move is kept: the pending rebuild happens before the store.
    c.Call(f_camera_set_view_pos, camera, 300, 300);
    txl::Value set = txl::Array({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -7, -8, 9, 1});
    c.Call(f_camera_set_view_mat, camera, set);
    g_CameraManager.GetCamera(Int(camera))->Update();
    view = Floats(c.Call(f_camera_get_view_mat, camera));
    EXPECT_EQ(view, Floats(set));

    // The projection reads back with its second column negated.
    txl::Value projection = txl::Array({2, 3, 0, 0, 5, 7, 0, 0, 0, 11, 1, 0, 13, 17, 0, 1});
    c.Call(f_camera_set_proj_mat, camera, projection);
    std::vector<float> flipped = Floats(projection);
    for (int row = 0; row < 4; ++row) flipped[row * 4 + 1] = -flipped[row * 4 + 1];
    EXPECT_EQ(Floats(c.Call(f_camera_get_proj_mat, camera)), flipped);

    // Copying transforms takes the rectangle and matrices, not the target.
    const txl::Value copy = c.Call(f_camera_create);
    c.Call(f_camera_set_view_target, camera, 100001);
    c.Call(f_camera_copy_transforms, copy, camera);
    EXPECT_EQ(Floats(c.Call(f_camera_get_view_mat, copy)), Floats(set));
    EXPECT_EQ(Int(c.Call(f_camera_get_view_x, copy)), 300);
    EXPECT_EQ(Int(c.Call(f_camera_get_view_target, copy)), -1);
}

// The view built-ins call the view_* variables' accessors at the view index with a number.
TEST_F(CameraGameTest, ViewBuiltinsForwardToTheViewVariables) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const int32_t xport = BuiltinVariable_FindIndex("view_xport");
    ASSERT_GE(xport, 0);
    const BuiltinVariableEntry saved = g_BuiltinVariables[xport];
    static int32_t gotIndex, setIndex;
    static double setValue;
    BuiltinVariable_SetAccessors(
        xport,
        [](BRObjectBase*, int32_t index, RValue* out) {
            gotIndex = index;
            RValue_AssignReal(out, 42);
            return true;
        },
        [](BRObjectBase*, int32_t index, const RValue* value) {
            setIndex = index;
            setValue = value->val;
            return true;
        });
    EXPECT_EQ(Int(c.Call(f_view_get_xport, 9)), 42);
    EXPECT_EQ(gotIndex, 9) << "the variable maps an index outside 0 to 7 to view 0 itself";
    c.Call(f_view_set_xport, 3, 12.5);
    EXPECT_EQ(setIndex, 3);
    EXPECT_EQ(setValue, 12.5);
    BuiltinVariable_SetAccessors(xport, saved.getter, saved.setter);
}

// --- saved games ------------------------------------------------------------------------------------

TEST_F(CameraGameTest, ASavedTableGivesMethodScriptsAsMinusOne) {
    Start(Game());
    txl::Script c("test", nullptr, nullptr);
    const int32_t camera = Int(c.Call(f_camera_create_view, 10, 20, 320, 180, 0, 100001, 3, 4, 5, 6));
    c.Call(f_camera_set_update_script, camera, txl::MethodOn(txl_Script_scr_cam_log, nullptr));
    c.Call(f_camera_set_begin_script, camera, 1);
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    ASSERT_TRUE(g_CameraManager.WriteState(&buffer));
    buffer.Seek(0, 0);
    std::string error;
    ASSERT_TRUE(g_CameraManager.ReadState(&buffer, &error)) << error;
    const CCamera* read = g_CameraManager.GetCamera(camera);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Int(c.Call(f_camera_get_update_script, camera)), -1);
    EXPECT_EQ(read->GetBeginScript().val, 1);
    EXPECT_EQ(read->GetTarget(), 100001);
    EXPECT_EQ(read->GetBorderY(), 6);
    EXPECT_FALSE(read->IsRoomCopy());
    // The view's camera is back at its id, and in the view-camera table.
    EXPECT_NE(ViewCamera(), nullptr);
    EXPECT_EQ(g_CameraManager.GetViewCamera(1), ViewCamera());
}

} // namespace
