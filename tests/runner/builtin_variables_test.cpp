// The built-in variables as compiled scripts read and write them in a running game: each case is
// a script run on a fresh instance (or on the game as a whole) that writes and reads back through
// the variables' name slots; the truth tests, the rounding, the index rules, the rows that act on
// the current room, the input state and the events that lives and health send.
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <string>

#include "builtins/room_functions.h"
#include "draw/camera_manager.h"
#include "draw/view_ports.h"
#include "game_fixture.h"
#include "gfx/display.h"
#include "input/input_handlers.h"
#include "input/io.h"
#include "platform/gpu/gpu.h"
#include "platform/shared_block/shared_block.h"
#include "runtime/builtin_variables.h"
#include "runtime/code_entry.h"
#include "runtime/error_report.h"
#include "runtime/ref_type.h"
#include "world/layers/layers.h"
#include "world/room_camera_hooks.h"

namespace {

using datafile::kEventOther;

TXL_VAR(alarm);
TXL_VAR(visible);
TXL_VAR(solid);
TXL_VAR(persistent);
TXL_VAR(timeline_loop);
TXL_VAR(timeline_running);
TXL_VAR(path_scale);
TXL_VAR(path_speed);
TXL_VAR(path_index);
TXL_VAR(timeline_speed);
TXL_VAR(timeline_position);
TXL_VAR(image_single);
TXL_VAR(image_speed);
TXL_VAR(image_index);
TXL_VAR(image_number);
TXL_VAR(image_xscale);
TXL_VAR(sprite_index);
TXL_VAR(sprite_width);
TXL_VAR(sprite_xoffset);
TXL_VAR(direction);
TXL_VAR(depth);
TXL_VAR(layer);
TXL_VAR(on_ui_layer);
TXL_VAR(webgl_enabled);
TXL_VAR(event_data);
TXL_VAR(display_aa);
TXL_VAR(id);
TXL_VAR(mouse_x);
TXL_GLOBAL(view_xview);
TXL_GLOBAL(view_visible);
TXL_GLOBAL(view_camera);
TXL_GLOBAL(view_surface_id);
TXL_GLOBAL(view_current);
TXL_GLOBAL(view_enabled);
TXL_GLOBAL(instance_count);
TXL_GLOBAL(instance_id);
TXL_GLOBAL(room);
TXL_GLOBAL(room_caption);
TXL_GLOBAL(room_width);
TXL_GLOBAL(room_persistent);
TXL_GLOBAL(room_speed);
TXL_GLOBAL(lives);
TXL_GLOBAL(health);
TXL_GLOBAL(transition_kind);
TXL_GLOBAL(argument0);
TXL_GLOBAL(argument1);
TXL_GLOBAL(argument);
TXL_GLOBAL(argument_count);
TXL_GLOBAL(keyboard_lastchar);
TXL_GLOBAL(keyboard_string);
TXL_GLOBAL(keyboard_key);
TXL_GLOBAL(mouse_button);
TXL_GLOBAL(working_directory);

int& NoMoreLives() {
    static int count = 0;
    return count;
}
int& NoMoreHealth() {
    static int count = 0;
    return count;
}

TXL_EVENT(probe, Other_6) {
    TXL_ENTER_EVENT(probe, Other_6);
    ++NoMoreLives();
}
TXL_EVENT(probe, Other_9) {
    TXL_ENTER_EVENT(probe, Other_9);
    ++NoMoreHealth();
}

#define BUILTIN_TEST_FUNCTIONS(X)                                                                            \
    X(txl_Object_probe_Other_6)                                                                              \
    X(txl_Object_probe_Other_9)

const CompiledFunctionEntry kRows[] = {BUILTIN_TEST_FUNCTIONS(TXL_ROW)};

// A case: a compiled script run as a fresh instance, and the number it reads back at the end.
struct Case {
    const char* what;
    std::function<double(txl::Script&)> run;
    double expected;
};

double Num(const txl::Value& v) {
    return v.Real();
}

class BuiltinVariablesTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        NoMoreLives() = NoMoreHealth() = 0;
    }
    void TearDown() override {
        g_CurrentArguments = nullptr;
        g_CurrentArgumentCount = 0;
        g_ErrorsSuppressed = false;
        Variable_BuiltIn_ResetGameGlobals();
        Variable_BuiltIn_ForgetWorkingDirectory();
        GameTest::TearDown();
    }

    void StartGame() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddObject("obj_probe")
            .On(kEventOther, OTHER_NO_MORE_LIVES, "txl_Object_probe_Other_6")
            .On(kEventOther, OTHER_NO_MORE_HEALTH, "txl_Object_probe_Other_9");
        datafile::RoomDef& r = w.AddRoom("rm_main");
        r.caption = "Main";
        r.width = 800;
        r.Layer("Inst", datafile::kLayerInstances, 100);
        r.Instance(10, 10, "obj_probe").layer = "Inst";
        w.AddRoom("rm_other");
        Start(w);
        ASSERT_NE(CurrentRoom, nullptr);
    }

    // A new instance of obj_probe at depth 0 (on the automatic layer of that depth).
    static CInstance* Fresh() { return CurrentRoom->CreateInstanceAtDepth(0, 0, 0, 0); }

    // Runs each case as a fresh instance; the script's reads go through the variables' slots.
    static void RunCases(const std::vector<Case>& cases) {
        for (const Case& k : cases) {
            CInstance* self = Fresh();
            txl::Script c("case", self, self);
            EXPECT_DOUBLE_EQ(k.run(c), k.expected) << k.what;
        }
    }

    // The message of the runtime error the script raised, "<no error>" when none.
    template <typename F>
    static std::string ErrorOf(F&& f) {
        try {
            f();
        } catch (const RuntimeErrorException& e) {
            return e.message();
        }
        return "<no error>";
    }

    // A built-in read as compiled code reads it (BuiltinVariable_Get), with self as given.
    static txl::Value ReadBuiltin(BRObjectBase* self, const NameSlot& slot) {
        txl::Value out;
        EXPECT_TRUE(BuiltinVariable_Get(self, slot.id, NoArrayIndex, &out));
        return out;
    }
};

TEST_F(BuiltinVariablesTest, InstanceVariablesKeepTheirTruthTestsRoundingAndIndexRules) {
    StartGame();
    const int32_t sprite32 = Sprite_AddNew("spr_32");
    Sprite_Get(sprite32)->width = 32;
    Sprite_Get(sprite32)->xOrigin = 8;
    Sprite_Get(sprite32)->frameCount = 5;

    RunCases({
        {"alarm without an index is alarm[0]",
         [](txl::Script& c) {
             c.Self(v_alarm)[0] = 7;
             return Num(c.Self(v_alarm));
         },
         7},
        {"alarm[12] is alarm[0]",
         [](txl::Script& c) {
             c.Self(v_alarm)[0] = 7;
             return Num(c.Self(v_alarm)[12]);
         },
         7},
        {"alarm[-1] is alarm[0]",
         [](txl::Script& c) {
             c.Self(v_alarm)[-1] = 4;
             return Num(c.Self(v_alarm)[0]);
         },
         4},
        {"alarm[3] = 2.9 truncates",
         [](txl::Script& c) {
             c.Self(v_alarm)[3] = 2.9;
             return Num(c.Self(v_alarm)[3]);
         },
         2},
        {"alarm[3] = -2.9 truncates toward zero",
         [](txl::Script& c) {
             c.Self(v_alarm)[3] = -2.9;
             return Num(c.Self(v_alarm)[3]);
         },
         -2},
        {"visible = 0.5 clears (0.5 rounds to 0)",
         [](txl::Script& c) {
             c.Self(v_visible) = 0.5;
             return Num(c.Self(v_visible));
         },
         0},
        {"visible = 0.6 sets",
         [](txl::Script& c) {
             c.Self(v_visible) = 0.6;
             return Num(c.Self(v_visible));
         },
         1},
        {"visible = -1 sets (non-zero)",
         [](txl::Script& c) {
             c.Self(v_visible) = -1;
             return Num(c.Self(v_visible));
         },
         1},
        {"persistent = -0.4 clears",
         [](txl::Script& c) {
             c.Self(v_persistent) = -0.4;
             return Num(c.Self(v_persistent));
         },
         0},
        {"solid = 2.5 sets (2.5 rounds to 2)",
         [](txl::Script& c) {
             c.Self(v_solid) = 2.5;
             return Num(c.Self(v_solid));
         },
         1},
        {"timeline_loop = -1 clears (above-half)",
         [](txl::Script& c) {
             c.Self(v_timeline_loop) = 1;
             c.Self(v_timeline_loop) = -1;
             return Num(c.Self(v_timeline_loop));
         },
         0},
        {"timeline_loop = 0.6 sets",
         [](txl::Script& c) {
             c.Self(v_timeline_loop) = 0.6;
             return Num(c.Self(v_timeline_loop));
         },
         1},
        {"timeline_running = 1.5 sets (2)",
         [](txl::Script& c) {
             c.Self(v_timeline_running) = 1.5;
             return Num(c.Self(v_timeline_running));
         },
         1},
        {"timeline_running = 0.5 clears (0)",
         [](txl::Script& c) {
             c.Self(v_timeline_running) = 0.5;
             return Num(c.Self(v_timeline_running));
         },
         0},
        {"no path: path_scale 1", [](txl::Script& c) { return Num(c.Self(v_path_scale)); }, 1},
        {"no path: timeline_speed -1", [](txl::Script& c) { return Num(c.Self(v_timeline_speed)); }, -1},
        {"no path: timeline_position -1", [](txl::Script& c) { return Num(c.Self(v_timeline_position)); },
         -1},
        {"no path: path_index -1", [](txl::Script& c) { return Num(c.Self(v_path_index)); }, -1},
        {"after path_speed = 2: path_scale 0",
         [](txl::Script& c) {
             c.Self(v_path_speed) = 2;
             return Num(c.Self(v_path_scale));
         },
         0},
        {"after path_speed = 2: timeline_speed 1",
         [](txl::Script& c) {
             c.Self(v_path_speed) = 2;
             return Num(c.Self(v_timeline_speed));
         },
         1},
        {"after path_speed = 2: timeline_position 0",
         [](txl::Script& c) {
             c.Self(v_path_speed) = 2;
             return Num(c.Self(v_timeline_position));
         },
         0},
        {"image_single reads -1 while the image moves",
         [](txl::Script& c) { return Num(c.Self(v_image_single)); }, -1},
        {"image_single = -1 sets image_speed 1",
         [](txl::Script& c) {
             c.Self(v_image_speed) = 0;
             c.Self(v_image_index) = 2;
             c.Self(v_image_single) = -1;
             return Num(c.Self(v_image_speed));
         },
         1},
        {"image_single = -1 keeps the frame",
         [](txl::Script& c) {
             c.Self(v_image_index) = 2;
             c.Self(v_image_single) = -1;
             return Num(c.Self(v_image_index));
         },
         2},
        {"image_single = 3 sets image_index 3",
         [](txl::Script& c) {
             c.Self(v_image_single) = 3;
             return Num(c.Self(v_image_index));
         },
         3},
        {"image_single = 3 stops the image",
         [](txl::Script& c) {
             c.Self(v_image_single) = 3;
             return Num(c.Self(v_image_speed));
         },
         0},
        {"image_single = 3 reads 3",
         [](txl::Script& c) {
             c.Self(v_image_single) = 3;
             return Num(c.Self(v_image_single));
         },
         3},
        {"sprite_width with image_xscale -2 on a 32-pixel sprite",
         [sprite32](txl::Script& c) {
             c.Self(v_sprite_index) = sprite32;
             c.Self(v_image_xscale) = -2;
             return Num(c.Self(v_sprite_width));
         },
         -64},
        {"sprite_xoffset scales with the sign",
         [sprite32](txl::Script& c) {
             c.Self(v_sprite_index) = sprite32;
             c.Self(v_image_xscale) = -2;
             return Num(c.Self(v_sprite_xoffset));
         },
         -16},
        {"image_number is the sprite's frame count",
         [sprite32](txl::Script& c) {
             c.Self(v_sprite_index) = sprite32;
             return Num(c.Self(v_image_number));
         },
         5},
        {"sprite_width without a sprite",
         [](txl::Script& c) {
             c.Self(v_sprite_index) = 77; // names no sprite: stored as it is
             c.Self(v_image_xscale) = -2;
             return Num(c.Self(v_sprite_width));
         },
         0},
        {"direction = -90 keeps it modulo 360",
         [](txl::Script& c) {
             c.Self(v_direction) = -90;
             return Num(c.Self(v_direction));
         },
         270},
        {"layer on an automatic layer reads -1", [](txl::Script& c) { return Num(c.Self(v_layer)); }, -1},
        {"on_ui_layer on a room layer", [](txl::Script& c) { return Num(c.Self(v_on_ui_layer)); }, 0},
        {"layer = a named layer reads its id",
         [](txl::Script& c) {
             c.Self(v_layer) = Layer_FindLayerByName(CurrentRoom, "Inst")->id;
             return Num(c.Self(v_layer)) == Layer_FindLayerByName(CurrentRoom, "Inst")->id ? 1.0 : 0.0;
         },
         1},
        {"event_data outside an event with data", [](txl::Script& c) { return Num(c.Self(v_event_data)); },
         -1},
        {"webgl_enabled", [](txl::Script& c) { return Num(c.Self(v_webgl_enabled)); }, 1},
    });

    // The refs come as refs of their types.
    CInstance* self = Fresh();
    txl::Script c("refs", self, self);
    const txl::Value layerRef = c.Self(v_layer);
    EXPECT_EQ(layerRef.kind & KIND_MASK, VALUE_REF);
    EXPECT_EQ(RValue_RefType(layerRef), REFTYPE_LAYER);
    const txl::Value spriteRef = c.Self(v_sprite_index);
    EXPECT_EQ(RValue_RefType(spriteRef), REFTYPE_SPRITE);

    // display_aa: the counts the device offers for both the colour and the depth-stencil format.
    int32_t expected = 0;
    for (uint32_t n : {2u, 4u, 8u, 16u}) {
        uint32_t colour = 0, depth = 0;
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::R8G8B8A8_UNorm, n, &colour);
        GR_D3D_Device->CheckMultisampleQualityLevels(gpu::Format::D24_UNorm_S8_UInt, n, &depth);
        if (colour && depth) expected |= static_cast<int32_t>(n);
    }
    EXPECT_EQ(Num(c.Self(v_display_aa)), expected);

    // A read-only variable refuses the write with its name.
    EXPECT_EQ(ErrorOf([&] { c.Self(v_image_number) = 3; }), "unable to set built in variable image_number\n");
}

TEST_F(BuiltinVariablesTest, SolidFalseLeavesTheTreeUnlessItKeepsTheObjectsInstances) {
    StartGame();
    const int32_t sprite = Sprite_AddNew("spr_box");
    Sprite_Get(sprite)->frameCount = 1;
    Sprite_Get(sprite)->bboxRight = Sprite_Get(sprite)->bboxBottom = 7;
    CObjectType* probe = Object_FindByIndex(0);
    for (const bool kept : {true, false}) {
        probe->m_flags = kept ? probe->m_flags | OBJECT_FLAG_COLLISION_PARTICIPANT
                              : probe->m_flags & ~OBJECT_FLAGS_TAKES_PART;
        CInstance* self = Fresh();
        txl::Script c("solid", self, self);
        c.Self(v_sprite_index) = sprite;
        c.Self(v_solid) = 1;
        Instance_UpdateDirtyBBoxes();
        ASSERT_TRUE(self->m_Instflags & INSTFLAG_IN_COLLISION_TREE) << kept;
        c.Self(v_solid) = false;
        EXPECT_EQ(Num(c.Self(v_solid)), 0);
        EXPECT_EQ((self->m_Instflags & INSTFLAG_IN_COLLISION_TREE) != 0, kept) << kept;
    }
}

TEST_F(BuiltinVariablesTest, DepthWritesListAnInstanceOnceAndIdOfAStructIsMinusOne) {
    StartGame();
    CInstance* self = Fresh();
    txl::Script c("depth", self, self);
    Runner_ClearLayerMoves();
    c.Self(v_depth) = 0; // its own depth
    EXPECT_FALSE(Runner_IsLayerMove(self)) << "the same depth lists nothing";
    c.Self(v_depth) = 10;
    c.Self(v_depth) = 20;
    std::vector<CInstance*> moves;
    Runner_TakeLayerMoves(moves);
    EXPECT_EQ(moves, std::vector<CInstance*>{self}) << "two depths in a stage list it once";
    Runner_AddLayerMove(self); // back for the stage's end

    // On a UI layer the write is refused.
    self->m_Instflags |= INSTFLAG_UI_LAYER;
    EXPECT_EQ(ErrorOf([&] { c.Self(v_depth) = 30; }), "Can't set depth on instance on ui layers");
    self->m_Instflags &= ~INSTFLAG_UI_LAYER;

    // id in a plain struct's method reads -1; in the instance's own code its id.
    txl::Value s = txl::Struct({});
    EXPECT_EQ(Num(ReadBuiltin(s.pObj, v_id)), -1);
    const txl::Value own = ReadBuiltin(self, v_id);
    EXPECT_EQ(RValue_RefType(own), REFTYPE_INSTANCE);
    EXPECT_EQ(Num(own), self->id);
}

TEST_F(BuiltinVariablesTest, RoomAndViewRowsActOnTheCurrentRoom) {
    StartGame();
    CRoom* room = CurrentRoom;
    txl::Script c("globals", nullptr, nullptr);
    auto global = [](const NameSlot& slot, int32_t index = ARRAY_INDEX_WHOLE) {
        return txl::GlobalRef(slot, index);
    };

    EXPECT_EQ(std::string(global(g_room_caption).Get().Text()), "Main");
    EXPECT_EQ(Num(global(g_room_width)), 800);
    global(g_room_width) = 801.5; // ties to even
    EXPECT_EQ(room->m_width, 802);
    global(g_room_width) = 2.5;
    EXPECT_EQ(room->m_width, 2);
    global(g_room_caption) = "Other";
    EXPECT_STREQ(room->m_pCaption, "Other");
    global(g_room_caption) = 5; // no string: no text
    EXPECT_EQ(room->m_pCaption, nullptr);
    EXPECT_EQ(std::string(global(g_room_caption).Get().Text()), "");
    global(g_room_persistent) = 0.6; // the above-half test: rounded, at least 1
    EXPECT_TRUE(room->m_persistent);
    global(g_room_persistent) = -1;
    EXPECT_FALSE(room->m_persistent) << "-1 is no flag by the above-half test";
    global(g_room_persistent) = 1.4;
    EXPECT_TRUE(room->m_persistent);
    global(g_room_persistent) = 0.5;
    EXPECT_FALSE(room->m_persistent);

    // Views: indices above 7, negative ones and none select view 0.
    struct ViewCase {
        int32_t index;
        int32_t view;
    };
    for (const ViewCase& k :
         {ViewCase{3, 3}, ViewCase{8, 0}, ViewCase{-1, 0}, ViewCase{ARRAY_INDEX_WHOLE, 0}}) {
        for (RoomView& v : room->m_views) v.xview = 0;
        global(g_view_xview, k.index) = 12.5;
        EXPECT_EQ(room->m_views[k.view].xview, 12.5f) << k.index;
        EXPECT_EQ(Num(global(g_view_xview, k.index)), 12.5) << k.index;
    }
    global(g_view_visible, 2) = 0.5;
    EXPECT_FALSE(room->m_views[2].visible) << "0.5 rounds to 0";
    global(g_view_visible, 2) = 1.5;
    EXPECT_TRUE(room->m_views[2].visible);
    global(g_view_camera, 1) = 4.5;
    EXPECT_EQ(room->m_views[1].cameraID, 4);
    global(g_view_surface_id, 1) = 6;
    EXPECT_EQ(RValue_RefType(global(g_view_surface_id, 1).Get()), REFTYPE_SURFACE);
    EXPECT_EQ(Num(global(g_view_surface_id, 1)), 6);
    EXPECT_EQ(Num(global(g_view_current)), 0);

    // instance_id past the count or below 0: the instance ref of noone.
    const int32_t count = static_cast<int32_t>(Num(global(g_instance_count)));
    EXPECT_EQ(count, room->m_active.count);
    EXPECT_EQ(Num(global(g_instance_id, 0)), room->m_active.first->id);
    for (int32_t index : {count, -1, ARRAY_INDEX_WHOLE}) {
        const txl::Value ref = global(g_instance_id, index);
        EXPECT_EQ(RValue_RefType(ref), REFTYPE_INSTANCE) << index;
        EXPECT_EQ(Num(ref), -4) << index;
    }

    // Without a room: the getters read -1 (view_camera 0, room_caption "") and writes do nothing.
    CurrentRoom = nullptr;
    EXPECT_EQ(Num(global(g_view_xview)), -1);
    EXPECT_EQ(Num(global(g_view_camera)), 0);
    EXPECT_EQ(Num(global(g_view_current)), -1);
    EXPECT_EQ(Num(global(g_instance_count)), -1);
    EXPECT_EQ(std::string(global(g_room_caption).Get().Text()), "");
    EXPECT_EQ(Num(global(g_room_width)), -1);
    EXPECT_EQ(Num(global(g_view_enabled)), -1);
    global(g_room_width) = 100;
    global(g_view_surface_id) = 3;
    global(g_view_camera) = 3;
    global(g_room_caption) = "lost";
    CurrentRoom = room;
    EXPECT_EQ(room->m_width, 2);
    EXPECT_EQ(room->m_views[0].surfaceId, -1);
    EXPECT_EQ(room->m_views[0].cameraID, -1);
    EXPECT_EQ(room->m_pCaption, nullptr);
}

TEST_F(BuiltinVariablesTest, RoomSpeedTransitionLivesAndHealth) {
    StartGame();
    txl::Script c("globals", nullptr, nullptr);

    EXPECT_EQ(ErrorOf([] { txl::Global(g_room_speed) = 0.4; }),
              "Trying to set the room speed to a value <= 0.");
    EXPECT_EQ(Timing_GetFPS(), 60.0) << "the game speed is unchanged";
    txl::Global(g_room_speed) = 0.6;
    EXPECT_DOUBLE_EQ(Num(txl::Global(g_room_speed)), 0.6);
    Timing_SetFPS(60);

    Console().clear();
    txl::Global(g_transition_kind) = 5;
    EXPECT_EQ(Num(txl::Global(g_transition_kind)), 0);
    EXPECT_THAT(Console(),
                ::testing::HasSubstr("BUG: Room transitions don't function well - setting to 0 - look "
                                     "at Variable_BuiltIn SV_TransitionKind() .\n"));

    struct Change {
        double from, to;
        int events;
    };
    for (const Change& k : {Change{3, 0, 1}, Change{0, -1, 0}, Change{1, 0.4, 1}, Change{2, 1, 0}}) {
        txl::Global(g_lives) = k.from;
        NoMoreLives() = 0;
        txl::Global(g_lives) = k.to;
        EXPECT_EQ(NoMoreLives(), k.events) << "lives " << k.from << " to " << k.to;
    }
    for (const Change& k : {Change{10, 0, 1}, Change{0, -5, 0}, Change{10, 0.001, 0}, Change{0.5, -0.5, 1}}) {
        txl::Global(g_health) = k.from;
        NoMoreHealth() = 0;
        txl::Global(g_health) = k.to;
        EXPECT_EQ(NoMoreHealth(), k.events) << "health " << k.from << " to " << k.to;
    }
    EXPECT_DOUBLE_EQ(Num(txl::Global(g_health)), -0.5) << "health keeps the number unrounded";
}

TEST_F(BuiltinVariablesTest, ArgumentsOfTheCallInProgress) {
    StartGame();
    // A call with no arguments.
    g_CurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    EXPECT_TRUE(txl::Global(g_argument0).Get().IsUndefined());
    EXPECT_EQ(Num(txl::Global(g_argument_count)), 0);
    const std::string illegal = "illegal access of argument, argument is not provided to script";
    EXPECT_EQ(ErrorOf([] { txl::Global(g_argument)[0].Get(); }), illegal);
    EXPECT_EQ(ErrorOf([] { txl::Global(g_argument0) = 1; }), illegal) << "a write reaches no argument";
    EXPECT_EQ(ErrorOf([] { txl::Global(g_argument)[0] = 1; }), illegal);

    // A call with one argument: it can be read and replaced; the second does not exist.
    RValue args[1];
    RValue_InitReal(&args[0], 5);
    g_CurrentArguments = args;
    g_CurrentArgumentCount = 1;
    EXPECT_EQ(Num(txl::Global(g_argument0)), 5);
    txl::Global(g_argument)[0] = 6;
    EXPECT_EQ(args[0].val, 6);
    EXPECT_EQ(ErrorOf([] { txl::Global(g_argument1) = 1; }), illegal);
    EXPECT_EQ(ErrorOf([] { txl::Global(g_argument)[1] = 1; }), illegal);
    EXPECT_EQ(args[0].val, 6);
    RValue_Release(&args[0]);
}

TEST_F(BuiltinVariablesTest, RoomChangesGoThroughRoomGoto) {
    StartGame();
    txl::Global(g_room) = 1;
    EXPECT_EQ(g_RoomChangeCode.load(), 1);
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    EXPECT_EQ(ErrorOf([] { txl::Global(g_room) = 99; }), "Unexisting room number: 99");
    EXPECT_EQ(g_RoomChangeCode.load(), ROOM_CHANGE_NONE)
        << "no request is left for a room that does not exist";
    g_ErrorsSuppressed = true;
    RoomGoto(99, 0);
    EXPECT_EQ(g_RoomChangeCode.load(), ROOM_CHANGE_ABORT);
    g_ErrorsSuppressed = false;
    Console().clear();
    RoomGoto(1, 0);
    EXPECT_EQ(g_RoomChangeCode.load(), ROOM_CHANGE_ABORT) << "the game is ending";
    EXPECT_THAT(Console(), ::testing::HasSubstr("Unable to change room when exiting the game\n"));
    g_RoomChangeCode = ROOM_CHANGE_NONE;
    EXPECT_EQ(Num(txl::Global(g_room)), 0);
    EXPECT_EQ(RValue_RefType(txl::Global(g_room).Get()), REFTYPE_ROOM);
}

TEST_F(BuiltinVariablesTest, InputStateThroughTheVariables) {
    StartGame();
    txl::Global(g_keyboard_lastchar) = "AB";
    EXPECT_EQ(IO_GetLastChar(), 'A');
    EXPECT_EQ(std::string(txl::Global(g_keyboard_lastchar).Get().Text()), "A");
    txl::Global(g_keyboard_lastchar) = 5;
    EXPECT_EQ(IO_GetLastChar(), 'A') << "a number changes nothing";
    txl::Global(g_keyboard_lastchar) = "";
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_EQ(std::string(txl::Global(g_keyboard_lastchar).Get().Text()), "");
    txl::Global(g_keyboard_lastchar) = "\xC3\xA9"; // the first byte, as a signed character code
    EXPECT_EQ(IO_GetLastChar(), -61);

    txl::Global(g_keyboard_string) = "h\xC3\xA9llo";
    EXPECT_EQ(std::string(txl::Global(g_keyboard_string).Get().Text()), "h\xC3\xA9llo");
    IO_StartFrame();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "h\xC3\xA9llo") << "the write holds into the next frame";
    txl::Global(g_keyboard_string) = std::string(1500, 'x').c_str();
    EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u);
    txl::Global(g_keyboard_string) = 3;
    EXPECT_EQ(std::string(IO_GetKeyboardString()), "");

    txl::Global(g_keyboard_key) = 65;
    EXPECT_EQ(IO_GetCurrentKey(), 65);
    txl::Global(g_keyboard_key) = 300;
    EXPECT_EQ(IO_GetCurrentKey(), 65) << "keys of 256 and above keep the old key";
    txl::Global(g_mouse_button) = 2;
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    txl::Global(g_mouse_button) = 6;
    EXPECT_EQ(IO_GetMouseButton(0), 2) << "buttons 1 to 5 only";
}

TEST_F(BuiltinVariablesTest, MouseThroughTheViewsAndWorkingDirectory) {
    StartGame();
    Input_MouseMove(100, 50);
    IO_StartFrame();
    CInstance* self = Fresh();
    // Views off: the client area stretched over the room.
    EXPECT_EQ(Num(ReadBuiltin(self, v_mouse_x)),
              100 * CurrentRoom->m_width / g_pSharedRunnerBlock->clientWidth);
    CurrentRoom->m_enableViews = true;
    RoomView& v = CurrentRoom->m_views[0];
    v.visible = true;
    v.xport = 20;
    v.wport = 640;
    // The view's camera shows 320 room pixels from x 1000 across the port's 640.
    CameraViewRecord record{1000, 0, 320, 240, 32, 32, -1, -1, -1};
    v.cameraID = g_CameraManager.CreateFromRoomView(record)->GetId();
    ViewPorts_RecordRoomViews(); // as the frame draw records the visible views
    EXPECT_EQ(Num(ReadBuiltin(self, v_mouse_x)), 1040);
    self->m_Instflags |= INSTFLAG_SCREEN_UI_LAYER;
    EXPECT_EQ(Num(ReadBuiltin(self, v_mouse_x)), 100) << "screen-space UI layers: the window point, unmapped";

    // The first data file path settles it; later ones leave it.
    Variable_BuiltIn_ForgetWorkingDirectory();
    Console().clear();
    Variable_BuiltIn_SetWorkingDirectory("/games/skarrow/data.win");
    Variable_BuiltIn_SetWorkingDirectory("/elsewhere/data.win");
    EXPECT_EQ(std::string(txl::Global(g_working_directory).Get().Text()), "/games/skarrow/");
    const std::string hashes(73, '#');
    EXPECT_THAT(Console(),
                ::testing::HasSubstr(hashes + "\n####!!!!$$$$$$ pwd - /games/skarrow/\n" + hashes + "\n"));
    Variable_BuiltIn_ForgetWorkingDirectory();
    Console().clear();
    Variable_BuiltIn_SetWorkingDirectory("data.win");
    EXPECT_EQ(std::string(txl::Global(g_working_directory).Get().Text()), "");
    EXPECT_THAT(Console(), ::testing::Not(::testing::HasSubstr("pwd")));
}

} // namespace
