// Layer built-ins in a running game: Destroy events that destroy the very layer whose instances
// layer_destroy_instances is destroying, and a stored room's tilemap edited through the target
// room before the room is entered.
#include <gmock/gmock.h>

#include "game_fixture.h"
#include "runtime/functions/function_registry.h"
#include "runtime/ref_type.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"

namespace {

using datafile::kLayerInstances;
using datafile::kLayerTiles;

TXL_FUNC(layer_destroy);

std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Destroy: logged, then the instance's layer "Doomed" is destroyed.
TXL_EVENT(wrecker, Destroy_0) {
    TXL_ENTER_EVENT(wrecker, Destroy_0);
    Log().push_back("Destroy " + std::to_string(static_cast<CInstance*>(c.self)->id));
    c.Call(f_layer_destroy, "Doomed");
}

#define LAYER_BUILTINS_GAME_FUNCTIONS(X) X(txl_Object_wrecker_Destroy_0)

const CompiledFunctionEntry kRows[] = {LAYER_BUILTINS_GAME_FUNCTIONS(TXL_ROW)};

class LayerBuiltinsGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Log().clear();
        UseRows(kRows, std::size(kRows));
    }
    void TearDown() override {
        Layer_TargetRoom = -1;
        Log().clear();
        GameTest::TearDown();
    }

    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddObject("obj_wrecker").On(datafile::kEventDestroy, 0, "txl_Object_wrecker_Destroy_0");
        datafile::RoomDef& main = w.AddRoom("rm_main");
        main.Layer("Doomed", kLayerInstances, 300);
        for (int i = 0; i < 3; ++i) main.Instance(0, 0, "obj_wrecker").layer = "Doomed";
        datafile::RoomDef& other = w.AddRoom("rm_other");
        datafile::RoomLayerDef& tiles = other.Layer("Tiles", kLayerTiles, 200);
        tiles.tiles.tileset = 0;
        tiles.tiles.width = 3;
        tiles.tiles.height = 2;
        tiles.tiles.cells = {7, 7, 7, 7, 8, 9};
        return w;
    }

    static txl::Value Call(const char* name, std::vector<txl::Value> args) {
        const BuiltinFunctionRecord* record = Function_Record(Function_Find(name));
        EXPECT_NE(record, nullptr) << name;
        RValue result;
        RValue_InitUndefined(&result);
        if (record) {
            CurrentBuiltinScope scope(record);
            record->function(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        }
        return txl::Value::Adopt(result);
    }
};

TEST_F(LayerBuiltinsGameTest, DestroyEventsThatDestroyTheLayerEndTheWalkOverItsInstances) {
    Start(Game());
    RoomLayer* doomed = Layer_FindLayerByName(CurrentRoom, "Doomed");
    ASSERT_NE(doomed, nullptr);
    ASSERT_EQ(doomed->elementCount, 3);
    const int32_t layersFree = LayerPool::FreeCount();
    const int32_t elementsFree = ElementPool::FreeCount(LAYER_ELEMENT_INSTANCE);

    Call("layer_destroy_instances", {"Doomed"});
    // The first Destroy event destroys the layer and with it the two other instances, each once.
    EXPECT_THAT(Log(), ::testing::ElementsAre("Destroy 100001", "Destroy 100002", "Destroy 100003"));
    EXPECT_EQ(Layer_FindLayerByName(CurrentRoom, "Doomed"), nullptr);
    EXPECT_EQ(LayerPool::FreeCount(), layersFree + 1) << "the layer record went back once";
    EXPECT_EQ(ElementPool::FreeCount(LAYER_ELEMENT_INSTANCE), elementsFree + 3)
        << "each element went back once";
    // The pools hand out distinct records afterwards.
    RoomLayer* a = Layer_CreateLayer(CurrentRoom, 1, "a", LAYER_KIND_ROOM);
    RoomLayer* b = Layer_CreateLayer(CurrentRoom, 2, "b", LAYER_KIND_ROOM);
    EXPECT_NE(a, b);
    Frames(1);
    EXPECT_EQ(Instance_FindById(100001), nullptr);
}

TEST_F(LayerBuiltinsGameTest, AStoredRoomsTilemapIsDecodedOnceAndItsEditsShowWhenTheRoomIsEntered) {
    Start(Game());
    const int32_t other = 1;
    Call("layer_set_target_room", {other});
    const txl::Value map = Call("layer_tilemap_get_id", {"Tiles"});
    ASSERT_EQ(RValue_RefType(map), REFTYPE_TILEMAP);
    const auto* element =
        LayerElement_As<TilemapElement>(Layer_FindElement(Room_Data(other), RValue_RefIndex(map)));
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(IsWadPointer(element->cells)) << "decoded into cells of its own";
    const uint32_t* decoded = element->cells;
    EXPECT_EQ(Call("tilemap_get", {map, 2, 1}).Real(), 9);
    EXPECT_TRUE(Call("tilemap_set", {map, 3, 0, 0}).Truthy()) << "no tileset: any word is stored";
    EXPECT_EQ(element->cells, decoded) << "decoded once";
    EXPECT_EQ(Layer_FindLayerByName(CurrentRoom, "Tiles"), nullptr) << "the current room is unchanged";
    Call("layer_reset_target_room", {});

    g_RoomChangeCode = other;
    Frames(1);
    ASSERT_EQ(g_CurrentRoom, other);
    const RoomLayer* tiles = Layer_FindLayerByName(CurrentRoom, "Tiles");
    ASSERT_NE(tiles, nullptr);
    const auto* running = LayerElement_As<TilemapElement>(tiles->first);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(running->cells, running->cells + 6),
              (std::vector<uint32_t>{3, 7, 7, 7, 8, 9}));
}

} // namespace
