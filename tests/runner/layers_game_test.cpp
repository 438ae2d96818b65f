// Layers in a running game: a written data file with a background, instances, assets and tiles
// layer runs frames in-process; the running room keeps its definition's layers and element ids,
// depth changes made during a step move instances between stages, a persistent room keeps its
// elements, and instance elements of dead instances go at room start.
#include <gmock/gmock.h>

#include <algorithm>

#include "game_fixture.h"
#include "runner/room_change.h"
#include "world/deferred_changes.h"
#include "world/event/event.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_removal.h"
#include "world/layers/layers.h"

namespace {

using datafile::kEventStep;
using datafile::kLayerAssets;
using datafile::kLayerBackground;
using datafile::kLayerInstances;
using datafile::kLayerTiles;

constexpr uint32_t W = 0x0000000A, A = 0x1000000B, B = 0x0000000C;

TXL_VAR(depth);
TXL_GLOBAL(dived);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Step: depth = 150, once.
TXL_EVENT(diver, Step_0) {
    TXL_ENTER_EVENT(diver, Step_0);
    if (!txl::Global(g_dived).Get().Truthy()) {
        txl::Global(g_dived) = 1;
        c.Self(v_depth) = 150;
    }
}

// End Step: the layer the instance is on, as "<depth> automatic|named".
TXL_EVENT(diver, EndStep) {
    TXL_ENTER_EVENT(diver, EndStep);
    const auto* instance = static_cast<CInstance*>(c.self);
    const RoomLayer* layer = Layer_FindLayerById(CurrentRoom, instance->m_layerId);
    Log().push_back(layer ? std::to_string(layer->depth) + (layer->automatic ? " automatic" : " named")
                          : "none");
}

// Destroy: logged; then the layer "Doomed" is destroyed again and its sprite marked for removal.
TXL_EVENT(wrecker, Destroy_0) {
    TXL_ENTER_EVENT(wrecker, Destroy_0);
    Log().push_back("Destroy " + std::to_string(static_cast<CInstance*>(c.self)->id));
    if (RoomLayer* layer = Layer_FindLayerByName(CurrentRoom, "Doomed")) {
        Layer_DestroyLayer(CurrentRoom, layer->id);
        for (LayerElement* e = layer->first; e; e = e->next) {
            if (e->type == LAYER_ELEMENT_SPRITE) Layer_MarkForRemoval(CurrentRoom, e);
        }
    }
}

#define LAYERS_TEST_FUNCTIONS(X)                                                                             \
    X(txl_Object_diver_Step_0)                                                                               \
    X(txl_Object_diver_EndStep)                                                                              \
    X(txl_Object_wrecker_Destroy_0)

const CompiledFunctionEntry kRows[] = {LAYERS_TEST_FUNCTIONS(TXL_ROW)};

class LayersGameTest : public GameTest {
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
    void BeforeGameStart() override { txl::Global(g_dived) = 0; }

    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        datafile::ObjectDef& diver = w.AddObject("obj_diver");
        diver.On(kEventStep, STEP_NORMAL, "txl_Object_diver_Step_0");
        diver.On(kEventStep, STEP_END, "txl_Object_diver_EndStep");
        w.AddObject("obj_wrecker").On(datafile::kEventDestroy, 0, "txl_Object_wrecker_Destroy_0");
        datafile::RoomDef& r = w.AddRoom("rm_main");
        r.persistent = true;
        r.Layer("Back", kLayerBackground, 1000).background.colour = 0x80FFFFFF;
        r.Layer("Inst", kLayerInstances, 100).instances = {123456}; // no such instance
        r.Instance(10, 10, "obj_diver").layer = "Inst";
        datafile::RoomLayerDef& assets = r.Layer("Assets", kLayerAssets, 50);
        assets.assets.sprites.resize(2);
        datafile::RoomLayerDef& tiles = r.Layer("Tiles", kLayerTiles, 200);
        tiles.tiles.tileset = 0;
        tiles.tiles.width = 2;
        tiles.tiles.height = 3;
        tiles.tiles.cells = {W, W, W, W, A, B};
        w.AddRoom("rm_other");
        return w;
    }

    static std::vector<int32_t> LayerIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> ElementIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) {
            for (const LayerElement* e = l->first; e; e = e->next) ids.push_back(e->id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(LayersGameTest, ARunningRoomKeepsItsLayersAndMovesInstancesBetweenStages) {
    Start(Game());
    const CRoom* def = Room_Data(0);
    CRoom* room = CurrentRoom;
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(LayerIds(room), LayerIds(def));
    std::vector<int32_t> ids = ElementIds(def);
    const int32_t orphan = Layer_FindInstanceElement(def->m_instanceElementMap, 123456)->id;
    ids.erase(std::find(ids.begin(), ids.end(), orphan));
    EXPECT_EQ(ElementIds(room), ids) << "the dead instance's element went at room start";

    const LayerBackgroundElement* back =
        LayerElement_As<LayerBackgroundElement>(Layer_FindLayerByName(room, "Back")->first);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->background->blendAlpha, 128.0f / 255.0f);
    const TilemapElement* map = LayerElement_As<TilemapElement>(Layer_FindLayerByName(room, "Tiles")->first);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(map->cells, map->cells + 6), (std::vector<uint32_t>{W, W, W, W, A, B}));

    CInstance* diver = Instance_FindById(100001);
    ASSERT_NE(diver, nullptr);
    EXPECT_EQ(diver->m_layerId, Layer_FindLayerByName(room, "Inst")->id);
    Frames(3);
    EXPECT_THAT(Log(), ::testing::ElementsAre("150 automatic", "150 automatic", "150 automatic"));
    EXPECT_EQ(Layer_FindLayerByName(room, "Inst")->elementCount, 0) << "a named layer stays, empty";

    // Away and back: the persistent room keeps its elements and its instance's layer.
    g_RoomChangeCode = 1;
    Frames(1);
    ASSERT_EQ(g_CurrentRoom, 1);
    g_RoomChangeCode = 0;
    Frames(1);
    ASSERT_EQ(CurrentRoom, room);
    EXPECT_EQ(ElementIds(room).size(), ids.size());
    EXPECT_EQ(Layer_FindLayerById(room, diver->m_layerId)->depth, 150);
    EXPECT_TRUE(diver->m_Instflags & INSTFLAG_ON_LAYER);
}

TEST_F(LayersGameTest, DestroyingALayerDestroysEachInstanceOnceAndTheLayerOnce) {
    datafile::DataFileWriter w = Game();
    datafile::RoomDef& r = *w.Data().rooms[0];
    r.Layer("Doomed", kLayerInstances, 300);
    r.Instance(0, 0, "obj_wrecker").layer = "Doomed";
    r.Instance(0, 0, "obj_wrecker").layer = "Doomed";
    Start(w);
    RoomLayer* doomed = Layer_FindLayerByName(CurrentRoom, "Doomed");
    ASSERT_NE(doomed, nullptr);
    const int32_t sprite = Layer_AddElement(CurrentRoom, doomed, Layer_NewSpriteElement(), false);
    const int32_t layersFree = LayerPool::FreeCount();
    Layer_DestroyLayer(CurrentRoom, doomed->id);
    // Each Destroy event destroys the layer again (already under way) and marks the sprite.
    EXPECT_THAT(Log(), ::testing::ElementsAre("Destroy 100002", "Destroy 100003"));
    EXPECT_EQ(Layer_FindLayerByName(CurrentRoom, "Doomed"), nullptr);
    EXPECT_EQ(LayerPool::FreeCount(), layersFree + 1) << "the record went back to its pool once";
    EXPECT_EQ(Layer_FindElement(CurrentRoom, sprite), nullptr);
    EXPECT_EQ(Layer_PendingRemovalCount(), 0) << "the marked sprite left the pending removals with its layer";
    Runner_RemoveMarkedInstances();
    EXPECT_EQ(Instance_FindById(100002), nullptr);
    EXPECT_EQ(Instance_FindById(100003), nullptr);
}

} // namespace
