// The layer built-ins through the built-in table: making layers (ids, names, kinds, places),
// lookups, depth and visibility with their instances, offsets, speeds, scripts and shader, the
// target room, the forced drawing depth, and every count and not-found text.
#include <gmock/gmock.h>

#include "layer_builtin_fixture.h"
#include "runtime/collector.h"
#include "world/layers/layer_draw_depth.h"
#include "world/layers/layer_script_instance.h"

namespace {

using ::testing::ElementsAre;
using txl::Value;

TEST_F(LayerBuiltinTest, LayerCreateNumbersAfterTheLargestIdNamesUnnamedLayersAndTakesUIKindsFromNames) {
    Layer_SetRoomMaxLayerId(24);
    Layer_TakeLayerId(); // the last run-time id is 25
    Layer_SetRoomMaxLayerId(30);
    Outcome made = Call("layer_create", {100});
    EXPECT_TRUE(IsRef(made.result, REFTYPE_LAYER, 31));
    EXPECT_STREQ(Layer_FindLayerById(room_, 31)->name, "_layer_1f");

    struct Case {
        const char* name;
        int32_t kind;
    };
    // The kind test is case-sensitive, unlike the lookups by name.
    const Case cases[] = {{"my_gui_layer", LAYER_KIND_UI},
                          {"a_gui_gui_layer_b", LAYER_KIND_SCREEN_UI},
                          {"GUI_LAYER", LAYER_KIND_ROOM},
                          {"plain", LAYER_KIND_ROOM}};
    for (const Case& c : cases) {
        const int32_t id = RValue_RefIndex(Call("layer_create", {100, c.name}).result);
        const RoomLayer* layer = Layer_FindLayerById(room_, id);
        ASSERT_NE(layer, nullptr) << c.name;
        EXPECT_EQ(layer->kind, c.kind) << c.name;
        EXPECT_STREQ(layer->name, c.name);
        EXPECT_EQ(Call("layer_get_type", {c.name}).result.Real(), c.kind) << c.name;
    }
    // The UI-named layers keep the place a room layer of depth 100 takes: after the earlier ones.
    EXPECT_THAT(LayerIds(room_), ElementsAre(31, 32, 33, 34, 35));
    EXPECT_EQ(Call("layer_create", {}).error, "layer_create() - must have at least 1 argument");
    EXPECT_EQ(Call("layer_create", {1, "x", 3}).error, "") << "a third argument is ignored";
}

TEST_F(LayerBuiltinTest, LayerCreateWithoutARoomNumbersALayerThatGoesBackToItsPool) {
    Layer_InitPools();
    CurrentRoom = nullptr;
    const int32_t free = LayerPool::FreeCount();
    Outcome made = Call("layer_create", {5});
    CurrentRoom = room_;
    EXPECT_TRUE(IsRef(made.result, REFTYPE_LAYER, 1));
    EXPECT_EQ(LayerPool::FreeCount(), free) << "the record went back";
    EXPECT_TRUE(IsRef(Call("layer_create", {5}).result, REFTYPE_LAYER, 2)) << "its id stays taken";
}

TEST_F(LayerBuiltinTest, LookupsByNameIgnoreCaseAndSkipAutomaticLayers) {
    RoomLayer* ground = Layer_CreateLayer(room_, 10, "Ground", LAYER_KIND_ROOM);
    RoomLayer* sky = Layer_CreateLayer(room_, 10, "Sky", LAYER_KIND_ROOM);
    Layer_CreateAutomaticLayer(room_, 20);

    EXPECT_TRUE(IsRef(Call("layer_get_id", {"gROUND"}).result, REFTYPE_LAYER, ground->id));
    Outcome unknown = Call("layer_get_id", {"nothing"});
    EXPECT_TRUE(IsRef(unknown.result, REFTYPE_LAYER, -1));
    EXPECT_EQ(unknown.output, "") << "no warning for an unknown name";

    std::vector<Value> at10 = Items(Call("layer_get_id_at_depth", {10}).result);
    ASSERT_EQ(at10.size(), 2u);
    EXPECT_TRUE(IsRef(at10[0], REFTYPE_LAYER, ground->id));
    EXPECT_TRUE(IsRef(at10[1], REFTYPE_LAYER, sky->id));
    for (int32_t depth : {20, 99}) {
        std::vector<Value> none = Items(Call("layer_get_id_at_depth", {depth}).result);
        ASSERT_EQ(none.size(), 1u) << depth;
        EXPECT_TRUE(IsRef(none[0], REFTYPE_LAYER, -1)) << "only an automatic layer, or none, at " << depth;
    }

    std::vector<Value> all = Items(Call("layer_get_all").result);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(IsRef(all[1], REFTYPE_LAYER, sky->id));
    EXPECT_EQ(Call("layer_get_name", {LayerRef(sky)}).result.Text(), std::string("Sky"));
    EXPECT_EQ(Call("layer_exists", {"SKY"}).result.Real(), 1);
    EXPECT_EQ(Call("layer_exists", {""}).result.Real(), 0) << "an empty name names nothing";

    Layer_DestroyLayer(room_, ground->id);
    Layer_DestroyLayer(room_, sky->id);
    Outcome only = Call("layer_get_all");
    ASSERT_EQ(only.result.kind, static_cast<uint32_t>(VALUE_ARRAY));
    EXPECT_EQ(only.result.pArray->length, 0) << "a room of automatic layers lists none";
}

TEST_F(LayerBuiltinTest, WithoutAnyRoomTheLookupsGiveTheirDefaultsQuietly) {
    CurrentRoom = nullptr;
    EXPECT_TRUE(IsRef(Call("layer_get_id", {}).result, REFTYPE_LAYER, -1)) << "no count error without a room";
    EXPECT_EQ(Call("layer_get_all").result.Real(), -1);
    Outcome name = Call("layer_get_name", {3});
    EXPECT_EQ(name.result.Real(), -1);
    EXPECT_EQ(name.output, "");
    EXPECT_EQ(Call("layer_depth", {3, 4}).output, "");
    std::vector<Value> none = Items(Call("layer_get_id_at_depth", {0}).result);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(IsRef(none[0], REFTYPE_LAYER, -1));
    EXPECT_TRUE(Call("layer_destroy", {3}).Printed("layer_destroy() - layer not found in current room\n"));
    CurrentRoom = room_;
}

TEST_F(LayerBuiltinTest, LayerDepthMovesTheLayerAndQueuesItsInstancesOnce) {
    RoomLayer* a = Layer_CreateLayer(room_, 10, "a", LAYER_KIND_ROOM);
    RoomLayer* b = Layer_CreateLayer(room_, 20, "b", LAYER_KIND_ROOM);
    CInstance* one = Spawn(10);
    CInstance* two = Spawn(10);
    room_->RemoveInstanceFromLayer(one);
    room_->RemoveInstanceFromLayer(two);
    Layer_AddInstance(room_, a, one, 0);
    Layer_AddInstance(room_, a, two, 0);
    Runner_ClearLayerMoves();

    Call("layer_depth", {"a", 10});
    EXPECT_FALSE(Runner_IsLayerMove(one)) << "the present depth changes nothing";
    Call("layer_depth", {"a", 30});
    EXPECT_THAT(LayerIds(room_), ElementsAre(b->id, a->id));
    EXPECT_EQ(one->i_depth, 30.0f);
    EXPECT_EQ(two->i_depth, 30.0f);
    Call("layer_depth", {"a", 40});
    std::vector<CInstance*> moves;
    Runner_TakeLayerMoves(moves);
    EXPECT_THAT(moves, ElementsAre(two, one)) << "each instance queued once, in element order";
    Runner_ApplyDeferredChanges();
    EXPECT_EQ(one->m_layerId, a->id) << "the instances stay on their layer";

    RoomLayer* ui = Layer_CreateLayer(room_, 5, "ui", LAYER_KIND_UI);
    EXPECT_EQ(Call("layer_depth", {"ui", 7}).error, "Can't set depth on a UI layer");
    EXPECT_EQ(ui->depth, 5);
}

TEST_F(LayerBuiltinTest, VisibilityOfAUILayerActivatesItsInstancesAtOnceARoomLayerOnlyItsSwitch) {
    RoomLayer* ui = Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_UI);
    RoomLayer* plain = Layer_CreateLayer(room_, 0, "plain", LAYER_KIND_ROOM);
    CInstance* on = Spawn(0);
    CInstance* off = Spawn(0);
    room_->RemoveInstanceFromLayer(on);
    room_->RemoveInstanceFromLayer(off);
    Layer_AddInstance(room_, ui, on, 0);
    Layer_AddInstance(room_, plain, off, 0);

    Call("layer_set_visible", {"ui", true});
    EXPECT_EQ(Runner_PendingInstanceCount(), 0) << "the present value does nothing";
    Call("layer_set_visible", {"ui", false});
    EXPECT_FALSE(ui->visible);
    EXPECT_TRUE(on->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_TRUE(Runner_IsPendingInstance(on));
    EXPECT_EQ(Call("layer_get_visible", {"ui"}).result.Real(), 0);
    Call("layer_set_visible", {"ui", true});
    EXPECT_FALSE(on->m_Instflags & INSTFLAG_DEACTIVATED);

    Call("layer_set_visible", {LayerRef(plain), false});
    EXPECT_FALSE(plain->visible);
    EXPECT_FALSE(off->m_Instflags & INSTFLAG_DEACTIVATED) << "a room layer's elements are not touched";
}

TEST_F(LayerBuiltinTest, OffsetsSpeedsShaderAndScriptsRoundTripUILayersWithoutAnObjectUseTheirOwn) {
    Layer_CreateLayer(room_, 0, "room", LAYER_KIND_ROOM);
    Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_SCREEN_UI);
    for (const char* layer : {"room", "ui"}) {
        Call("layer_x", {layer, 12.5});
        Call("layer_y", {layer, -3});
        Call("layer_hspeed", {layer, 2});
        Call("layer_vspeed", {layer, 0.25});
        EXPECT_EQ(Call("layer_get_x", {layer}).result.Real(), 12.5) << layer;
        EXPECT_EQ(Call("layer_get_y", {layer}).result.Real(), -3) << layer;
        EXPECT_EQ(Call("layer_get_hspeed", {layer}).result.Real(), 2) << layer;
        EXPECT_EQ(Call("layer_get_vspeed", {layer}).result.Real(), 0.25) << layer;
    }
    EXPECT_EQ(Call("layer_get_x", {"missing"}).result.Real(), 0);

    EXPECT_TRUE(IsRef(Call("layer_get_shader", {"room"}).result, REFTYPE_SHADER, -1));
    Call("layer_shader", {"room", 4});
    EXPECT_TRUE(IsRef(Call("layer_get_shader", {"room"}).result, REFTYPE_SHADER, 4));

    EXPECT_EQ(Call("layer_get_script_begin", {"room"}).result.Real(), -1)
        << "a new layer holds the number -1";
    EXPECT_TRUE(IsRef(Call("layer_get_script_end", {"missing"}).result, REFTYPE_SCRIPT, -1));
    EXPECT_EQ(Layer_ScriptInstance(), nullptr);
    Call("layer_script_begin", {"room", Ref(REFTYPE_SCRIPT, 2)});
    EXPECT_TRUE(IsRef(Call("layer_get_script_begin", {"room"}).result, REFTYPE_SCRIPT, 2));
    EXPECT_NE(Layer_ScriptInstance(), nullptr) << "made for the first script";
    EXPECT_EQ(Call("layer_script_end", {"room", "text"}).error,
              "layer_script_end :: invalid script reference");
    // The hidden instance goes now, not in a later test's collection.
    Layer_DropScriptInstance();
    if (GC_IsEnabled()) GC_FullCollect();
}

TEST_F(LayerBuiltinTest, TheTargetRoomTakesChangesIntoAStoredRoomAndKeepsItsValue) {
    const int32_t other = Room_Add();
    Call("layer_set_target_room", {other});
    EXPECT_EQ(Call("layer_get_target_room").result.Real(), other);
    const int32_t id = RValue_RefIndex(Call("layer_create", {7, "stored"}).result);
    EXPECT_NE(Layer_FindLayerById(Room_Data(other), id), nullptr) << "into the definition";
    EXPECT_EQ(Layer_FindLayerById(room_, id), nullptr) << "the current room is unchanged";
    Call("layer_set_target_room");
    EXPECT_EQ(Layer_TargetRoom, other) << "no argument changes nothing";
    Call("layer_reset_target_room");
    EXPECT_EQ(Call("layer_get_target_room").result.Real(), -1);
}

TEST_F(LayerBuiltinTest, TheForcedDepthIsClampedAndReported) {
    Call("layer_force_draw_depth", {true, 20000});
    EXPECT_EQ(g_LayerForcedDepth, 16000.0f);
    EXPECT_EQ(Call("layer_get_forced_depth").result.Real(), 16000);
    EXPECT_EQ(Call("layer_is_draw_depth_forced").result.Real(), 1);
    Call("layer_force_draw_depth", {false, -20000});
    EXPECT_EQ(Call("layer_get_forced_depth").result.Real(), -16000);
    EXPECT_EQ(Call("layer_is_draw_depth_forced").result.Real(), 0);
    g_LayerForcedDepth = 0;
}

TEST_F(LayerBuiltinTest, MissingLayersAreSilentWarnedOrGiveTheirDefault) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        double result; // the number the built-in leaves
        const char* warning;
    };
    const Case cases[] = {
        {"layer_destroy", {"none"}, -1, "layer_destroy() - layer not found in current room\n"},
        {"layer_exists", {"none"}, 0, nullptr},
        {"layer_get_name", {"none"}, -1, "layer_get_name() - can't find specified layer\n"},
        {"layer_get_type", {"none"}, -1, nullptr},
        {"layer_get_type", {}, -1, nullptr},
        {"layer_depth", {"none", 3}, -1, "layer_depth() - can't find specified layer\n"},
        {"layer_get_depth", {"none"}, -1, "layer_get_depth() - layer not found in current room\n"},
        {"layer_x", {"none", 3}, -1, nullptr},
        {"layer_get_vspeed", {"none"}, 0, nullptr},
        {"layer_set_visible",
         {"none", 1},
         -1,
         "layer_set_visible() - could not find specified layer in current room\n"},
        {"layer_get_visible",
         {"none"},
         0,
         "layer_get_visible() - could not find specified layer in current room\n"},
        {"layer_shader", {"none", 3}, -1, nullptr},
        {"layer_script_begin", {"none", 3}, -1, nullptr},
    };
    for (const Case& c : cases) {
        Outcome out = Call(c.name, c.args);
        EXPECT_EQ(out.error, "") << c.name;
        EXPECT_EQ(out.result.Real(), c.result) << c.name;
        if (c.warning)
            EXPECT_TRUE(out.Printed(std::string("Warning! - <unknown>(0) : ") + c.warning))
                << c.name << out.output;
        else
            EXPECT_EQ(out.output, "") << c.name;
    }
    g_WarningsAreErrors = true;
    EXPECT_EQ(Call("layer_get_depth", {"none"}).error,
              "layer_get_depth() - layer not found in current room\n")
        << "a warning is an error while warnings are errors";
    EXPECT_TRUE(Call("layer_get_flexpanel_node", {"ui"}).result.IsUndefined()) << "no UI layer objects";
}

TEST_F(LayerBuiltinTest, EveryWrongArgumentCountIsReportedWithItsOwnText) {
    struct Case {
        const char* name;
        int32_t argc;
        const char* text;
    };
    const Case cases[] = {
        {"layer_destroy", 0, "layer_destroy() - wrong number of arguments"},
        {"layer_exists", 2, "layer_exists() - wrong number of arguments"},
        {"layer_get_id", 0, "layer_get_id() - takes a single argument"},
        {"layer_get_id_at_depth", 2, "layer_get_id_at_depth() - takes a single argument"},
        {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_name", 0, "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", 1, "layer_depth() - wrong number of parameters"},
        {"layer_get_depth", 0, "layer_get_depth() - wrong number of arguments"},
        {"layer_x", 1, "layer_x() - wrong number of arguments"},
        {"layer_y", 3, "layer_y() - wrong number of arguments"},
        {"layer_get_x", 0, "layer_get_x() - wrong number of arguments"},
        {"layer_get_y", 2, "layer_get_y() - wrong number of arguments"},
        {"layer_hspeed", 1, "layer_hspeed() - wrong number of arguments"},
        {"layer_vspeed", 1, "layer_vspeed() - wrong number of arguments"},
        {"layer_get_hspeed", 0, "layer_get_hspeed() - wrong number of arguments"},
        {"layer_get_vspeed", 0, "layer_get_vspeed() - wrong number of arguments"},
        {"layer_set_visible", 1, "layer_set_visible() - wrong number of arguments"},
        {"layer_get_visible", 0, "layer_get_visible() - wrong number of arguments"},
        {"layer_shader", 1, "layer_shader() - wrong number of arguments"},
        {"layer_get_shader", 0, "layer_get_shader() - wrong number of arguments"},
        {"layer_script_begin", 1, "layer_script_begin() - wrong number of arguments"},
        {"layer_script_end", 1, "layer_script_end() - wrong number of arguments"},
        {"layer_get_script_begin", 0, "layer_get_script_begin() - wrong number of arguments"},
        {"layer_get_script_end", 0, "layer_get_script_end() - wrong number of arguments"},
        {"layer_force_draw_depth", 1, "layer_force_draw_depth() - takes two parameters"},
        {"layer_get_flexpanel_node", 0, "layer_get_flexpanel_node() - wrong number of arguments"},
    };
    Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    for (const Case& c : cases) {
        std::vector<Value> args(static_cast<size_t>(c.argc), Value("l"));
        EXPECT_EQ(Call(c.name, args).error, c.text);
    }
    // No count check at all.
    for (const char* name : {"layer_get_target_room", "layer_reset_target_room", "layer_is_draw_depth_forced",
                             "layer_get_forced_depth"})
        EXPECT_EQ(Call(name, {1, 2}).error, "") << name;
}

} // namespace
