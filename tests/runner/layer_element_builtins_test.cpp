// The element built-ins through the built-in table: moving elements between layers with their
// instances' marks, element layers and types, listing elements, instances on layers in running
// and stored rooms, membership by instance and by object family, destroying and (de)activating a
// layer's instances, and the checks and depths of draw_tile and draw_tilemap.
#include <gmock/gmock.h>

#include "gfx/vertex_builder.h"
#include "layer_builtin_fixture.h"
#include "world/instance_map.h"
#include "world/layers/layer_draw_depth.h"
#include "world/object_type.h"

namespace {

using ::testing::ElementsAre;
using txl::Value;

class ElementBuiltinTest : public LayerBuiltinTest {
protected:
    void SetUp() override {
        LayerBuiltinTest::SetUp();
        Room_SetLastInstanceId(100000); // ids as a game has them
    }
    void TearDown() override {
        LayerBuiltinTest::TearDown();
        Object_FreeAll();
    }
    // An instance of the object on the layer, taken off the automatic layer it was placed on.
    CInstance* On(RoomLayer* layer, int32_t object = -1) {
        auto* instance = new CInstance(0, 0, Room_NextInstanceId(), object, false);
        instance->i_depth = -12345; // an automatic layer of its own, gone when it leaves
        room_->AddInstance(instance);
        room_->RemoveInstanceFromLayer(instance);
        Layer_AddInstance(room_, layer, instance, 0);
        return instance;
    }
    int32_t ElementOf(const CInstance* instance) const {
        return Layer_FindInstanceElement(room_->m_instanceElementMap, instance->id)->id;
    }
};

TEST_F(ElementBuiltinTest, MovingAnInstanceElementSetsItsLayerMarksAndKeepsItsDepth) {
    RoomLayer* room = Layer_CreateLayer(room_, 10, "room", LAYER_KIND_ROOM);
    RoomLayer* screen = Layer_CreateLayer(room_, 50, "screen", LAYER_KIND_SCREEN_UI);
    CInstance* instance = On(room);
    auto* sprite = Add<LayerSpriteElement>(room);
    const int32_t element = ElementOf(instance);

    Outcome same = Call("layer_element_move", {element, "room"});
    EXPECT_EQ(same.output, "");
    EXPECT_THAT(ElementIds(room), ElementsAre(element, sprite->id)) << "onto its own layer: nothing";

    Call("layer_element_move", {element, "screen"});
    EXPECT_THAT(ElementIds(screen), ElementsAre(element));
    EXPECT_EQ(room->elementCount, 1);
    EXPECT_EQ(instance->m_layerId, screen->id);
    EXPECT_EQ(instance->m_Instflags & 0x6000400u, 0x6000400u);
    EXPECT_EQ(instance->i_depth, 10.0f) << "the depth is not changed";
    EXPECT_EQ(Call("layer_get_element_layer", {element}).result.Real(), screen->id);

    // Back to the room layer: at the front while active, at the end while deactivated.
    instance->SetDeactivatedFlag(true);
    Call("layer_element_move", {element, LayerRef(room)});
    EXPECT_EQ(instance->m_Instflags & 0x6000400u, 0x400u);
    EXPECT_THAT(ElementIds(room), ElementsAre(sprite->id, element));

    Call("layer_element_move", {sprite->id, "screen"});
    EXPECT_EQ(sprite->layer, screen);
    EXPECT_EQ(Layer_FindElement(room_, sprite->id), sprite) << "still mapped";

    struct Case {
        std::vector<Value> args;
        const char* warning;
    };
    const Case cases[] = {{{999, "room"}, "layer_element_move() - can't find specified element\n"},
                          {{element, "nowhere"}, "layer_element_move() - can't find target layer\n"}};
    for (const Case& c : cases)
        EXPECT_TRUE(Call("layer_element_move", c.args).Printed(c.warning)) << c.warning;
    EXPECT_EQ(Call("layer_element_move", {1}).error, "layer_element_move() - takes two parameters");
    CurrentRoom = nullptr;
    EXPECT_TRUE(
        Call("layer_element_move", {element, "room"}).Printed("layer_element_move() - room is invalid\n"));
    CurrentRoom = room_;
}

TEST_F(ElementBuiltinTest, ElementLayersTypesAndListsIncludingPendingRemovalsAndMarkedInstances) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    CInstance* kept = On(layer);
    CInstance* dying = On(layer);
    auto* map = Add<TilemapElement>(layer);
    dying->m_Instflags |= INSTFLAG_MARKED;

    std::vector<Value> ids = Items(Call("layer_get_all_elements", {"l"}).result);
    ASSERT_EQ(ids.size(), 2u) << "the marked instance's element is left out";
    EXPECT_EQ(ids[0].Real(), ElementOf(kept));
    EXPECT_EQ(ids[1].Real(), map->id);

    EXPECT_EQ(Call("layer_get_element_type", {map->id}).result.Real(), LAYER_ELEMENT_TILEMAP);
    Layer_MarkForRemoval(room_, map);
    EXPECT_EQ(Call("layer_get_element_type", {map->id}).result.Real(), 0x10005)
        << "the mark is part of the word";
    EXPECT_TRUE(Call("layer_get_element_type", {4242})
                    .Printed("layer_get_element_type() - can't find specified element\n"));
    EXPECT_TRUE(Call("layer_get_element_layer", {4242})
                    .Printed("layer_get_element_layer() - can't find specified element\n"));
    EXPECT_TRUE(Call("layer_get_all_elements", {"x"})
                    .Printed("layer_get_all_elements() - can't find specified layer\n"));
    EXPECT_EQ(Call("layer_get_element_type", {}).error,
              "layer_get_element_type() - takes a single parameter");
    EXPECT_EQ(Call("layer_get_element_layer", {}).error,
              "layer_get_element_layer() - takes a single parameter");
    EXPECT_EQ(Call("layer_get_all_elements", {}).error, "layer_get_all_elements() - takes one argument");
    EXPECT_TRUE(
        IsRef(Call("layer_instance_get_instance", {ElementOf(kept)}).result, REFTYPE_INSTANCE, kept->id));
    EXPECT_TRUE(IsRef(Call("layer_instance_get_instance", {map->id}).result, REFTYPE_INSTANCE, -4));
    Layer_ClearPendingRemovals();

    CurrentRoom = nullptr;
    EXPECT_TRUE(Call("layer_get_element_type", {1}).Printed("layer_get_element_type() - room is invalid\n"));
    EXPECT_TRUE(
        Call("layer_get_element_layer", {1}).Printed("layer_get_element_layer() - room is invalid\n"));
    Outcome noRoom = Call("layer_get_all_elements", {"l"});
    EXPECT_EQ(noRoom.result.Real(), -1);
    EXPECT_EQ(noRoom.output, "");
    CurrentRoom = room_;
}

TEST_F(ElementBuiltinTest, AddingAnInstanceInTheCurrentRoomMovesItAndGivesItTheLayersDepth) {
    RoomLayer* from = Layer_CreateAutomaticLayer(room_, 5);
    RoomLayer* to = Layer_CreateLayer(room_, 70, "to", LAYER_KIND_ROOM);
    CInstance* instance = On(from);
    Outcome added = Call("layer_add_instance", {"to", instance->id});
    EXPECT_EQ(added.error, "");
    EXPECT_EQ(added.output, "");
    EXPECT_EQ(instance->m_layerId, to->id);
    EXPECT_EQ(instance->i_depth, 70.0f);
    EXPECT_EQ(Layer_FindLayerById(room_, from->id), nullptr) << "the emptied automatic layer went";
    EXPECT_EQ(Call("layer_add_instance", {"to", 123456}).error,
              "layer_add_instance() - could not find specified instance");
    EXPECT_EQ(Call("layer_add_instance", {"nope", instance->id}).error,
              "layer_add_instance() - could not find specified layer in current room");
}

TEST_F(ElementBuiltinTest, AddingAnInstanceInAStoredRoomRecordsItsIdOnTheLayer) {
    const int32_t index = Room_Add();
    CRoom* stored = Room_Data(index);
    RoomLayer* from = Layer_CreateAutomaticLayer(stored, 5);
    RoomLayer* to = Layer_CreateLayer(stored, 70, "to", LAYER_KIND_ROOM);
    auto* old = ElementPool::Take<LayerInstanceElement>();
    old->inst_id = 100777;
    Layer_AddElement(stored, from, old, false);
    Layer_TargetRoom = index;

    Call("layer_add_instance", {"to", 100777});
    EXPECT_EQ(Layer_FindLayerById(stored, from->id), nullptr)
        << "the old element went with its emptied layer";
    const auto* now = static_cast<const LayerInstanceElement*>(
        Layer_FindInstanceElement(stored->m_instanceElementMap, 100777));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->layer, to);
    EXPECT_EQ(now->instance, nullptr) << "a stored room holds the id alone";

    // An element whose layer does not hold it stays, with the warning; a new one is recorded anyway.
    auto* stray = ElementPool::Take<LayerInstanceElement>();
    stray->inst_id = 100888;
    stray->id = Layer_TakeElementId();
    stray->layer = to; // names a layer whose list does not hold it
    stored->m_instanceElementMap.Insert(100888, stray);
    stored->m_elementMap.Insert(stray->id, stray);
    Outcome warned = Call("layer_add_instance", {"to", 100888});
    EXPECT_TRUE(warned.Printed("Layer system integrity compromised, instance 100888 not on layer " +
                               std::to_string(to->id) + "\n"))
        << warned.output;
    EXPECT_EQ(Layer_FindElement(stored, stray->id), stray) << "the old element stays";
    EXPECT_EQ(to->elementCount, 2);
    stored->m_elementMap.Remove(stray->id);
    ElementPool::ReturnInstanceElement(stray);
    Layer_TargetRoom = -1;
}

TEST_F(ElementBuiltinTest, HasInstanceTestsOneInstanceOrAnObjectFamily) {
    // 1 <- 2: object 2 is a child of 1; 3 stands apart.
    for (int32_t index : {1, 2, 3}) Object_Insert(new CObjectType(index));
    Object_FindByIndex(2)->m_pParent = Object_FindByIndex(1);
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    RoomLayer* elsewhere = Layer_CreateLayer(room_, 1, "e", LAYER_KIND_ROOM);
    CInstance* child = On(layer, 2);
    CInstance* apart = On(elsewhere, 3);

    struct Case {
        int32_t value;
        bool expected;
    };
    const Case cases[] = {{child->id, true}, {apart->id, false}, {2, true}, {1, true}, {3, false}};
    for (const Case& c : cases) {
        Outcome out = Call("layer_has_instance", {"l", c.value});
        EXPECT_EQ(out.result.kind, static_cast<uint32_t>(VALUE_BOOL));
        EXPECT_EQ(out.result.Truthy(), c.expected) << c.value;
    }
    Outcome dead = Call("layer_has_instance", {"l", 199999});
    EXPECT_FALSE(dead.result.Truthy());
    EXPECT_TRUE(dead.Printed("layer_has_instance() - could not find specified instance\n"));
    EXPECT_TRUE(Call("layer_has_instance", {"x", 1})
                    .Printed("layer_has_instance() - could not find specified layer in current room\n"));
}

TEST_F(ElementBuiltinTest, DestroyingALayersInstancesLeavesItsOtherElementsAndTheLayer) {
    RoomLayer* layer = Layer_CreateAutomaticLayer(room_, 3);
    CInstance* a = On(layer);
    CInstance* b = On(layer);
    CInstance* asleep = On(layer);
    asleep->SetDeactivatedFlag(true);
    auto* sprite = Add<LayerSpriteElement>(layer);
    Call("layer_destroy_instances", {LayerRef(layer)});
    EXPECT_THAT(ElementIds(layer), ElementsAre(sprite->id));
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_MARKED);
    EXPECT_TRUE(b->m_Instflags & INSTFLAG_MARKED);
    EXPECT_FALSE(asleep->m_Instflags & INSTFLAG_MARKED) << "a deactivated instance loses its element only";
    EXPECT_FALSE(asleep->m_Instflags & INSTFLAG_ON_LAYER);

    Layer_RemoveElement(room_, sprite->id, false, false, true);
    Call("layer_destroy_instances", {LayerRef(layer)});
    EXPECT_EQ(Layer_FindLayerById(room_, layer->id), layer) << "an empty automatic layer stays";
    EXPECT_TRUE(Call("layer_destroy_instances", {"x"})
                    .Printed("layer_destroy_instances() - can't find specified layer\n"));
    EXPECT_EQ(Call("layer_destroy_instances", {}).error, "layer_destroy_instances() - takes one argument");
}

TEST_F(ElementBuiltinTest, LayerActivationWalksStopAtTheFirstInstanceAlreadyInTheWantedState) {
    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    CInstance* c = On(layer);
    CInstance* b = On(layer);
    CInstance* a = On(layer); // the list: a, b, c
    b->SetDeactivatedFlag(true);
    Runner_ClearPendingInstances();
    Call("instance_deactivate_layer", {"l"});
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_FALSE(c->m_Instflags & INSTFLAG_DEACTIVATED) << "the walk stopped at b";
    EXPECT_EQ(Runner_PendingInstanceCount(), 1);

    // From the end: c is active, so nothing is activated.
    Call("instance_activate_layer", {"l"});
    EXPECT_TRUE(a->m_Instflags & INSTFLAG_DEACTIVATED);
    c->SetDeactivatedFlag(true);
    Call("instance_activate_layer", {"l"});
    for (CInstance* i : {a, b, c}) EXPECT_FALSE(i->m_Instflags & INSTFLAG_DEACTIVATED);
    EXPECT_EQ(Call("instance_activate_layer", {"none"}).result.Real(), 0);
}

struct DrawnTile {
    const CBackground* tileset;
    uint32_t word;
    int32_t frame;
    float x, y, depth;
};
std::vector<DrawnTile>& Drawn() {
    static std::vector<DrawnTile> drawn;
    return drawn;
}

TEST_F(ElementBuiltinTest, TileDrawsCheckTheIndexAndTakeTheirDepth) {
    Drawn().clear();
    g_LayerHooks.tileDraw = [](const CBackground* t, uint32_t word, int32_t frame, float x, float y,
                               float depth) {
        Drawn().push_back({t, word, frame, x, y, depth});
    };
    g_LayerHooks.tilemapDraw = [](const RoomLayer* layer, const TilemapElement*, float x, float y,
                                  float depth) {
        Drawn().push_back({nullptr, layer ? 1u : 0u, 0, x, y, depth});
    };
    const int32_t tileset = AddTileset(4);
    Outcome past = Call("draw_tile", {tileset, 0x10000004, 0, 1, 2});
    EXPECT_TRUE(past.Printed("draw_tile() - tile index outside tile set count\n"))
        << "the bits above 19 do not count";
    EXPECT_TRUE(
        Call("draw_tile", {9, 1, 0, 1, 2}).Printed("draw_tile() - couldn't find specified tilemap\n"));
    EXPECT_TRUE(Drawn().empty());

    SetCurrentDrawDepth(-30);
    Call("draw_tile", {tileset, 3, 5, 1.5, 2});
    CInstance* self = Spawn(20000);
    Call("draw_tile", {tileset, 3, 5, 1.5, 2}, self);
    g_LayerForceDrawDepth = true;
    g_LayerForcedDepth = 7;
    Call("draw_tile", {tileset, 3, 5, 1.5, 2}, self);
    ASSERT_EQ(Drawn().size(), 3u);
    EXPECT_EQ(Drawn()[0].word, 3u);
    EXPECT_EQ(Drawn()[0].frame, 5);
    EXPECT_EQ(Drawn()[0].x, 1.5f);
    EXPECT_EQ(Drawn()[0].depth, -30.0f) << "the current draw depth";
    EXPECT_EQ(Drawn()[1].depth, 16000.0f) << "self's depth, clamped";
    EXPECT_EQ(Drawn()[2].depth, 7.0f) << "the forced depth";

    RoomLayer* layer = Layer_CreateLayer(room_, 0, "l", LAYER_KIND_ROOM);
    auto* sprite = Add<LayerSpriteElement>(layer);
    auto* map = Add<TilemapElement>(layer);
    EXPECT_TRUE(Call("draw_tilemap", {sprite->id, 0, 0})
                    .Printed("draw_tilemap() - couldn't find specified tilemap\n"));
    EXPECT_EQ(Call("draw_tilemap", {map->id, 0, 0}).error, "draw_tilemap() - tilemap element corrupted");
    map->width = map->height = 1;
    map->cells = new uint32_t[1]();
    g_LayerForceDrawDepth = false;
    Call("draw_tilemap", {map->id, 4, 5});
    ASSERT_EQ(Drawn().size(), 4u);
    EXPECT_EQ(Drawn()[3].word, 0u) << "drawn without its layer";
    EXPECT_EQ(Drawn()[3].x, 4.0f);
    EXPECT_EQ(Drawn()[3].depth, -30.0f);
    EXPECT_EQ(Call("draw_tile", {1, 2, 3, 4}).error, "draw_tile() - wrong number of arguments");
    EXPECT_EQ(Call("draw_tilemap", {1, 2}).error, "draw_tilemap() - wrong number of arguments");
    g_LayerForcedDepth = 0;
    SetCurrentDrawDepth(0);
}

} // namespace
