// Room layers and their elements: ids, the layer and element orders, lookups, pools, grids, the
// values a layer holds for the collector, the target room and the registration of the built-ins.
#include <gmock/gmock.h>

#include <cstring>

#include "layer_fixture.h"
#include "runtime/collector.h"
#include "runtime/error_report.h"
#include "runtime/functions/function_registry.h"
#include "runtime/object_base.h"
#include "runtime/ref_type.h"
#include "runtime/script_ref.h"
#include "world/layers/layer_builtins.h"
#include "world/layers/layer_gc_proxy.h"
#include "world/layers/layer_script_instance.h"
#include "world/layers/tilemap.h"
#include "world/object_type.h"

using ::testing::ElementsAre;

namespace {

TEST_F(LayerTest, RunTimeLayerIdsFollowTheLargestKnownIdAndAreNeverReused) {
    RoomLayer* first = Layer_CreateLayer(room_, 0, "a", LAYER_KIND_ROOM);
    EXPECT_EQ(first->id, 1) << "no room data layers: the first run-time layer is 1";
    Layer_DestroyLayer(room_, first->id);
    EXPECT_EQ(Layer_CreateLayer(room_, 0, "b", LAYER_KIND_ROOM)->id, 2) << "a freed id is not reused";
    // Room data raised the largest id to 7 (ids 7 and 3): the next is 8, then 9.
    Layer_RaiseRoomMaxLayerId(7);
    Layer_RaiseRoomMaxLayerId(3);
    EXPECT_EQ(Layer_CreateAutomaticLayer(room_, 5)->id, 8);
    EXPECT_EQ(Layer_CreateLayer(nullptr, 5, nullptr, LAYER_KIND_ROOM)->id, 9);
    Layer_DestroyRecord(Layer_CreateLayer(nullptr, 0, nullptr, LAYER_KIND_ROOM)); // id 10, never in a room
    EXPECT_EQ(Layer_LastLayerId(), 10);
}

TEST_F(LayerTest, UILayersLeadByDepthThenRoomLayersByDepthNewcomersAfterEqualDepths) {
    struct Make {
        int32_t depth;
        int32_t kind;
    };
    // Ids follow the making order: 1 .. 7.
    const Make made[] = {{100, LAYER_KIND_ROOM},  {-50, LAYER_KIND_ROOM}, {1000, LAYER_KIND_UI},
                         {100, LAYER_KIND_ROOM},  {-500, LAYER_KIND_UI},  {1000, LAYER_KIND_SCREEN_UI},
                         {-9999, LAYER_KIND_ROOM}};
    for (const Make& m : made) Layer_CreateLayer(room_, m.depth, nullptr, m.kind);
    EXPECT_THAT(LayerIds(room_), ElementsAre(5, 3, 6, 7, 2, 1, 4));
    EXPECT_EQ(room_->m_layerCount, 7);
    for (int32_t id = 1; id <= 7; ++id) EXPECT_EQ(Layer_FindLayerById(room_, id)->id, id);
}

TEST_F(LayerTest, RoomLayerElementsKeepActiveInstancesFirstAndNewerElementsEarlier) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    CInstance* i1 = Spawn(50);
    CInstance* i2 = Spawn(50);
    room_->RemoveInstanceFromLayer(i1);
    room_->RemoveInstanceFromLayer(i2);
    Layer_AddInstance(room_, layer, i1, 0);
    Layer_AddInstance(room_, layer, i2, 0);
    auto* s = Add<LayerSpriteElement>(layer);
    auto* t = Add<LayerTileElement>(layer);
    const int32_t e1 = Layer_FindInstanceElement(room_->m_instanceElementMap, i1->id)->id;
    const int32_t e2 = Layer_FindInstanceElement(room_->m_instanceElementMap, i2->id)->id;
    EXPECT_THAT(ElementIds(layer), ElementsAre(e2, e1, t->id, s->id));
    CInstance* i3 = Spawn(50);
    room_->RemoveInstanceFromLayer(i3);
    Layer_AddInstance(room_, layer, i3, 0);
    EXPECT_EQ(layer->first->id, Layer_FindInstanceElement(room_->m_instanceElementMap, i3->id)->id);
    EXPECT_EQ(layer->elementCount, 5);
    EXPECT_EQ(i3->m_layerId, layer->id);
    EXPECT_EQ(i3->i_depth, 0.0f) << "an instance takes its layer's depth";
}

TEST_F(LayerTest, UILayerElementsGoByDescendingOrderKeyNewcomersAfterEqualKeys) {
    RoomLayer* ui = Layer_CreateLayer(room_, 0, "ui", LAYER_KIND_UI);
    const int32_t k5 = Add<LayerTextElement>(ui, 5)->id;
    const int32_t k3a = Add<LayerSpriteElement>(ui, 3)->id;
    const int32_t k3b = Add<LayerSpriteElement>(ui, 3)->id;
    const int32_t new3 = Add<LayerSequenceElement>(ui, 3)->id;
    const int32_t new4 = Add<LayerTextElement>(ui, 4)->id;
    EXPECT_THAT(ElementIds(ui), ElementsAre(k5, new4, k3a, k3b, new3));
}

TEST_F(LayerTest, LookupsByNameIgnoreCaseTakeTheFirstAndSkipUnnamedLayers) {
    Layer_CreateLayer(room_, 0, nullptr, LAYER_KIND_ROOM);
    RoomLayer* near = Layer_CreateLayer(room_, 10, "Background", LAYER_KIND_ROOM);
    Layer_CreateLayer(room_, 20, "BACKGROUND", LAYER_KIND_ROOM);
    EXPECT_EQ(Layer_FindLayerByName(room_, "background"), near);
    EXPECT_EQ(Layer_FindLayerByName(room_, "backgrounds"), nullptr);
    EXPECT_EQ(Layer_FindLayerByName(room_, nullptr), nullptr);
    EXPECT_EQ(Layer_FindLayerByName(nullptr, "background"), nullptr);
    EXPECT_EQ(Layer_FindLayerAtDepth(room_, 20, false)->name, std::string("BACKGROUND"));
    EXPECT_EQ(Layer_FindLayerAtDepth(room_, 20, true), nullptr) << "automatic layers only";
    EXPECT_EQ(Layer_FindLayerAtDepth(room_, 15, false), nullptr);
}

TEST_F(LayerTest, AnElementIsFoundByIdUntilItIsRemoved) {
    RoomLayer* layer = Layer_CreateAutomaticLayer(room_, 0);
    auto* kept = Add<LayerSpriteElement>(layer);
    auto* removed = Add<LayerSpriteElement>(layer);
    RoomLayer* holder = nullptr;
    EXPECT_EQ(Layer_FindElement(room_, removed->id, &holder), removed);
    EXPECT_EQ(holder, layer);
    EXPECT_EQ(room_->m_lastElementFound, removed);
    const int32_t id = removed->id;
    Layer_RemoveElement(room_, id, true, false, true);
    EXPECT_EQ(room_->m_lastElementFound, nullptr) << "the cache forgets a removed element";
    EXPECT_EQ(Layer_FindElement(room_, id), nullptr);
    EXPECT_EQ(Layer_FindElement(room_, kept->id), kept);
    EXPECT_EQ(Layer_FindElement(room_, 12345), nullptr);
}

TEST_F(LayerTest, ElementAtDepthUsesAnAutomaticLayerOrMakesOneWhenAsked) {
    RoomLayer* plain = Layer_CreateLayer(room_, 40, "plain", LAYER_KIND_ROOM);
    EXPECT_EQ(Layer_AddElementAtDepth(room_, 40, Layer_NewSpriteElement(), false, false), 0);
    EXPECT_EQ(plain->elementCount, 1) << "without make-layer any layer of the depth takes it";
    LayerSpriteElement* lost = Layer_NewSpriteElement();
    EXPECT_EQ(Layer_AddElementAtDepth(room_, 41, lost, false, false), -1);
    ElementPool::Return(lost);
    const int32_t id = Layer_AddElementAtDepth(room_, 40, Layer_NewSpriteElement(), false, true);
    RoomLayer* layer = nullptr;
    Layer_FindElement(room_, id, &layer);
    EXPECT_TRUE(layer->automatic) << "with make-layer only an automatic layer takes it";
    EXPECT_EQ(layer->depth, 40);
}

TEST_F(LayerTest, PoolsRefillByDoublingAndGiveBackFreshRecords) {
    Layer_InitPools();
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_SPRITE), 64);
    std::vector<LayerSpriteElement*> taken;
    for (int i = 0; i < 65; ++i) taken.push_back(ElementPool::Take<LayerSpriteElement>());
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_SPRITE), 127) << "64 first, then 128 more";
    LayerSpriteElement* e = taken.back();
    e->image_alpha = 0.5f;
    e->id = 99;
    e->clipRect = new float[4]{1, 2, 3, 4};
    for (LayerSpriteElement* t : taken) ElementPool::Return(t);
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_SPRITE), 192);
    LayerSpriteElement* again = ElementPool::Take<LayerSpriteElement>();
    EXPECT_EQ(again, e) << "the last returned comes back first";
    EXPECT_EQ(again->type, LAYER_ELEMENT_SPRITE);
    EXPECT_EQ(again->id, -1);
    EXPECT_EQ(again->image_alpha, 1.0f);
    EXPECT_EQ(again->image_blend, 0xFFFFFFFFu);
    EXPECT_EQ(again->clipRect, nullptr);
    ElementPool::Return(again);
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_TILE), 1024);
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_INSTANCE), 256);
    EXPECT_EQ(LayerPool::FreeCount(), 32);
}

TEST_F(LayerTest, ResizingAGridKeepsTheOverlapAndMakesSizesAtLeastOne) {
    TilemapElement map;
    map.width = 3;
    map.height = 2;
    map.cells = new uint32_t[6]{1, 2, 3, 4, 5, 6};
    map.Resize(0, 5);
    ASSERT_EQ(map.width, 1);
    ASSERT_EQ(map.height, 5);
    EXPECT_THAT(std::vector<uint32_t>(map.cells, map.cells + 5), ElementsAre(1, 4, 0, 0, 0));
    uint32_t* same = map.cells;
    map.Resize(1, 5);
    EXPECT_EQ(map.cells, same) << "an unchanged size changes nothing";
    map.Resize(2, 1);
    EXPECT_THAT(std::vector<uint32_t>(map.cells, map.cells + 2), ElementsAre(1, 0));
    delete[] map.cells;
}

// A method stored as a layer's script lives through collections while only the layer holds it.
RValue& MethodBody(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}

TEST_F(LayerTest, AMethodHeldAsABeginScriptSurvivesFullCollections) {
    GC_SetEnabled(true);
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "scripted", LAYER_KIND_ROOM);
    CWeakRef* probe;
    {
        RValue method;
        RValue_InitUndefined(&method);
        Method_Create(&method, MethodBody, nullptr);
        probe = WeakRef_Create(method.pObj);
        GlobalObjectContainer_Add(probe);
        layer->SetBeginScript(&method);
        RValue_Release(&method);
    }
    ASSERT_NE(layer->proxy, nullptr);
    EXPECT_EQ(layer->proxy->m_objectKind, OBJECT_KIND_CONTAINER);
    EXPECT_TRUE(GlobalObjectContainer()->Contains(layer->proxy));
    EXPECT_TRUE(layer->HasBeginScript());
    EXPECT_FALSE(layer->HasEndScript()) << "the number -1 is no script";
    GC_FullCollect();
    GC_FullCollect();
    EXPECT_NE(probe->m_target, nullptr);

    Layer_DestroyLayer(room_, layer->id);
    GC_FullCollect();
    GC_FullCollect();
    EXPECT_EQ(probe->m_target, nullptr) << "once the layer is gone the method goes too";
    GlobalObjectContainer_Remove(probe);
}

TEST_F(LayerTest, ScriptValuesAreCheckedAndAWrongOneKeepsTheOldScript) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    RValue script;
    RValue_InitRefValue(&script, REFTYPE_SCRIPT, 3);
    layer->SetEndScript(&script);
    EXPECT_TRUE(layer->HasEndScript());
    RValue text;
    RValue_InitUndefined(&text);
    RValue_SetString(&text, "not a script");
    try {
        layer->SetEndScript(&text);
        ADD_FAILURE() << "a text was taken as a script";
    } catch (const RuntimeErrorException& e) {
        EXPECT_NE(e.message().find("layer_script_end :: invalid script reference"), std::string::npos)
            << e.message();
    }
    RValue_Release(&text);
    EXPECT_EQ(layer->endScript.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(layer->proxy, nullptr) << "no struct was stored";
}

TEST_F(LayerTest, TheTargetRoomIsTheCurrentAPersistentRunningRoomOrADefinition) {
    const int32_t plain = Room_Add();
    const int32_t kept = Room_Add();
    Room_Data(kept)->m_persistent = true;
    auto* running = new CRoom();
    running->m_persistent = true;
    Room_SetRunningRoom(kept, running);
    auto* passing = new CRoom();
    Room_SetRunningRoom(plain, passing);
    struct Case {
        int32_t target;
        CRoom* expected;
    };
    const Case cases[] = {{-1, room_}, {kept, running}, {plain, Room_Data(plain)}, {9999, room_}};
    for (const Case& c : cases) {
        Layer_TargetRoom = c.target;
        EXPECT_EQ(Layer_GetTargetRoom(), c.expected) << "target " << c.target;
    }
    Layer_TargetRoom = -1;
}

TEST_F(LayerTest, RegistrationAddsTheTableInOrderWithTheSharedAndHandedOverFunctions) {
    Function_Free();
    BuiltinFunction texture = [](RValue&, BRObjectBase*, BRObjectBase*, int32_t, RValue*) {};
    g_LayerHooks.tilesetGetTexture = texture;
    Layer_RegisterBuiltins();
    ASSERT_EQ(Function_Count(), 253);
    const char* name = nullptr;
    BuiltinFunction function = nullptr;
    int32_t count = 0;
    Function_GetInfo(0, &name, &function, &count);
    EXPECT_STREQ(name, "layer_get_id");
    Function_GetInfo(252, &name, &function, &count);
    EXPECT_STREQ(name, "layer_text_get_wrapmode");
    EXPECT_EQ(Function_Find("tilemap_get_tile_width"), 109);
    const BuiltinFunctionRecord* sprite = Function_Record(Function_Find("layer_background_sprite"));
    const BuiltinFunctionRecord* change = Function_Record(Function_Find("layer_background_change"));
    EXPECT_EQ(change->function, sprite->function);
    EXPECT_EQ(Function_Record(Function_Find("layer_sprite_create"))->argumentCount, 4);
    EXPECT_EQ(Function_Record(Function_Find("layer_tile_create"))->argumentCount, 8);
    EXPECT_EQ(Function_Record(Function_Find("tileset_get_texture"))->function, texture);
    EXPECT_NE(Function_Record(Function_Find("tileset_get_uvs"))->function, texture);

    // A row still waiting (a tileset row whose function was not handed over) says so under its own
    // name.
    RValue result;
    RValue_InitUndefined(&result);
    try {
        CurrentBuiltinScope scope(Function_Record(Function_Find("tileset_get_name")));
        Function_Record(Function_Find("tileset_get_name"))->function(result, nullptr, nullptr, 1, nullptr);
        ADD_FAILURE() << "a waiting built-in ran";
    } catch (const RuntimeErrorException& e) {
        EXPECT_EQ(e.message(), "tileset_get_name :: not available yet");
    }
    Function_Free();
}

TEST_F(LayerTest, TheDroppedScriptInstanceHoldsNoObjectTypeForTheCollector) {
    GC_SetEnabled(true);
    Object_InitTable();
    Object_AddInternalObject(0);
    Layer_EnsureScriptInstance();
    ASSERT_NE(Layer_ScriptInstance(), nullptr);
    Layer_DropScriptInstance();
    // A new data file frees the object types before the collector sweeps the instance.
    Object_FreeAll();
    GC_FullCollect();
    GC_FullCollect();
    EXPECT_EQ(Layer_ScriptInstance(), nullptr);
}

} // namespace
