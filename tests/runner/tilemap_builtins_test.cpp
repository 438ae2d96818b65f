// The tilemap built-ins through the built-in table: the tile data word, cells by coordinates and
// by position with the masks and index checks, sizes, the element built-ins, the collision mask,
// and the texts of missing maps, cells and tilesets.
#include <gmock/gmock.h>

#include "gfx/sprite.h"
#include "layer_builtin_fixture.h"
#include "world/layers/tilemap.h"

namespace {

using txl::Value;

constexpr int64_t kMirror = 0x10000000, kFlip = 0x20000000, kRotate = 0x40000000;

class TilemapBuiltinTest : public LayerBuiltinTest {
protected:
    void SetUp() override {
        LayerBuiltinTest::SetUp();
        layer_ = Layer_CreateLayer(room_, 0, "Ground", LAYER_KIND_ROOM);
    }
    void TearDown() override {
        g_TileGlobalMask = 0x7FFFFFFF;
        Sprite_FreeAll();
        LayerBuiltinTest::TearDown();
    }
    // A tilemap on "Ground" -> its element id.
    int32_t Map(int32_t tileset, int32_t width, int32_t height, float x = 0, float y = 0) {
        Outcome made = Call("layer_tilemap_create", {"Ground", x, y, tileset, width, height});
        EXPECT_EQ(made.error, "");
        return RValue_RefIndex(made.result);
    }
    TilemapElement* Element(int32_t id) {
        return LayerElement_As<TilemapElement>(Layer_FindElement(room_, id));
    }

    RoomLayer* layer_ = nullptr;
};

TEST_F(TilemapBuiltinTest, WordBuiltinsKeepTheFlagsAndGiveSignedWords) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        double result;
    };
    const int64_t flags = kMirror | kFlip | kRotate;
    const Case cases[] = {
        {"tile_set_index", {flags | 5, 3}, static_cast<double>(flags | 3)},
        {"tile_set_index", {0, 0x80000}, 0x80000}, // the index is not masked
        {"tile_set_mirror", {5, 0.5}, 5},          // the switch must exceed 0.5
        {"tile_set_mirror", {5, 0.6}, static_cast<double>(kMirror | 5)},
        {"tile_set_flip", {kFlip | 5, 0}, 5},
        {"tile_set_rotate", {5, 1}, static_cast<double>(kRotate | 5)},
        {"tile_set_empty", {2147483649.0}, -2147483648.0}, // 0x80000001 read as a signed word
        {"tile_get_empty", {flags}, 1},
        {"tile_get_empty", {flags | 1}, 0},
        {"tile_get_index", {kMirror | 0x7FFFF}, 0x7FFFF},
        {"tile_get_mirror", {kMirror}, 1},
        {"tile_get_flip", {kMirror}, 0},
        {"tile_get_rotate", {kRotate | kFlip}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.args).result.Real(), c.result) << c.name;
}

TEST_F(TilemapBuiltinTest, CellsAreStoredAsWrittenAndCheckedThroughTheEffectiveMask) {
    const int32_t tileset = AddTileset(6);
    const int32_t map = Map(tileset, 3, 2);
    EXPECT_EQ(Call("tilemap_get", {map, 2, 1}).result.Real(), 0);

    Outcome tooFar = Call("tilemap_set", {map, 6, 0, 0});
    EXPECT_EQ(tooFar.result.kind, static_cast<uint32_t>(VALUE_BOOL));
    EXPECT_FALSE(tooFar.result.Truthy());
    EXPECT_TRUE(tooFar.Printed("tilemap_set() - tile index outside tile set size\n"));

    // Bit 31 is cleared by the masks when the word is checked, and kept in the cell.
    Outcome high = Call("tilemap_set", {map, 2147483649.0, 1, 0});
    EXPECT_TRUE(high.result.Truthy());
    EXPECT_EQ(Call("tilemap_get", {map, 1, 0}).result.Real(), 2147483649.0);

    Call("tilemap_set_mask", {map, 0x7FFFF});
    EXPECT_EQ(Call("tilemap_get_mask", {map}).result.Real(), 0x7FFFF);
    EXPECT_TRUE(Call("tilemap_set", {map, 0x10000005, 2, 1}).result.Truthy());
    EXPECT_EQ(Call("tilemap_get", {map, 2, 1}).result.Real(), 0x10000005) << "stored unmasked";

    EXPECT_EQ(Call("tilemap_get", {map, 3, 0}).result.Real(), -1) << "a missing cell is silent";
    EXPECT_FALSE(Call("tilemap_set", {map, 1, 0, 2}).result.Truthy());

    // The global mask joins the check: with the index bits masked off every word is empty.
    Call("tilemap_set_global_mask", {0x70000000});
    EXPECT_EQ(Call("tilemap_get_global_mask").result.Real(), 0x70000000);
    EXPECT_TRUE(Call("tilemap_set", {map, 99, 0, 0}).result.Truthy());

    Call("tilemap_tileset", {map, 42});
    EXPECT_TRUE(Call("tilemap_set", {map, 123456, 0, 1}).result.Truthy()) << "no tileset: anything is stored";
    EXPECT_TRUE(IsRef(Call("tilemap_get_tileset", {map}).result, REFTYPE_TILESET, 42));

    Call("tilemap_clear", {map, 7});
    EXPECT_EQ(Call("tilemap_get", {map, 2, 1}).result.Real(), 7);
}

TEST_F(TilemapBuiltinTest, TheGlobalMaskStartsFullAndPoolsResetIt) {
    EXPECT_EQ(Call("tilemap_get_global_mask").result.Real(), 2147483647);
    Call("tilemap_set_global_mask", {5});
    Layer_InitPools();
    EXPECT_EQ(Call("tilemap_get_global_mask").result.Real(), 2147483647);
}

TEST_F(TilemapBuiltinTest, PositionsMapToCellsInTheLayersOffsetGrid) {
    const int32_t tileset = AddTileset(4); // 16 x 16 tiles
    const int32_t map = Map(tileset, 3, 2, 10, 20);
    layer_->xoffset = 5;
    Call("tilemap_set", {map, 3, 0, 1});
    Call("tilemap_set", {map, 2, 2, 1});
    // The map spans x 15 .. 63, y 20 .. 52.
    struct Case {
        double x, y;
        double value, column, row;
    };
    const Case cases[] = {
        {15, 36, 3, 0, 1},                            // the left edge reads column 0
        {62.9, 51.9, 2, 2, 1},  {63, 36, -1, -1, -1}, // left + W is outside
        {14.9, 36, -1, -1, -1}, {30, 52, -1, -1, -1}, // x inside, y outside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("tilemap_get_at_pixel", {map, c.x, c.y}).result.Real(), c.value) << c.x << "," << c.y;
        EXPECT_EQ(Call("tilemap_get_cell_x_at_pixel", {map, c.x, c.y}).result.Real(), c.column) << c.x;
        EXPECT_EQ(Call("tilemap_get_cell_y_at_pixel", {map, c.x, c.y}).result.Real(), c.row) << c.y;
    }
    EXPECT_TRUE(Call("tilemap_set_at_pixel", {map, 1, 40, 21}).result.Truthy());
    EXPECT_EQ(Call("tilemap_get", {map, 1, 0}).result.Real(), 1);
    Outcome refused = Call("tilemap_set_at_pixel", {map, 4, 40, 21});
    EXPECT_FALSE(refused.result.Truthy());
    EXPECT_TRUE(refused.Printed("tilemap_set_at_pixel() - tile index outside tile set count\n"));

    Call("tilemap_tileset", {map, 9});
    EXPECT_EQ(Call("tilemap_get_at_pixel", {map, 20, 30}).error,
              "tilemap_get_at_pixel() - could not find tileset for this map");
    EXPECT_EQ(Call("tilemap_set_at_pixel", {map, 1, 20, 30}).error,
              "tilemap_set_at_pixel() - could not find tileset for this map\n");
}

TEST_F(TilemapBuiltinTest, ResizingKeepsTheOverlapAndSizesBelowOneBecomeOne) {
    const int32_t map = Map(AddTileset(8), 3, 2);
    Call("tilemap_set", {map, 5, 1, 1});
    Call("tilemap_set", {map, 4, 0, 1});
    const uint32_t* cells = Element(map)->cells;
    Call("tilemap_set_width", {map, 3});
    EXPECT_EQ(Element(map)->cells, cells) << "the present width changes nothing";
    Call("tilemap_set_width", {map, 0});
    EXPECT_EQ(Call("tilemap_get_width", {map}).result.Real(), 1);
    Call("tilemap_set_width", {map, 4});
    Call("tilemap_set_height", {map, 5});
    EXPECT_EQ(Call("tilemap_get_height", {map}).result.Real(), 5);
    EXPECT_EQ(Call("tilemap_get", {map, 0, 1}).result.Real(), 4) << "the shared column is kept";
    EXPECT_EQ(Call("tilemap_get", {map, 1, 1}).result.Real(), 0) << "the dropped column is gone";
    EXPECT_EQ(Call("tilemap_get", {map, 3, 4}).result.Real(), 0);
}

TEST_F(TilemapBuiltinTest, EmptyNegativeAndOversizedGrids) {
    const int32_t tileset = AddTileset(4);
    const int32_t flat = Map(tileset, 0, 5);
    EXPECT_EQ(Element(flat)->cells, nullptr);
    EXPECT_EQ(Call("tilemap_get", {flat, 0, 0}).error, "tilemap_get() - tilemap element corrupted");
    EXPECT_TRUE(Call("tilemap_set", {flat, 1, 0, 0})
                    .Printed("tilemap_set() - tilemap is 0 by 0, not setting anything\n"));
    EXPECT_EQ(Call("tilemap_clear", {flat, 1}).error, "tilemap_clear() - tilemap element corrupted");
    EXPECT_EQ(Call("tilemap_get_at_pixel", {flat, 0, 0}).error,
              "tilemap_get_at_pixel() - tilemap element corrupted");

    // A negative size holds no cells.
    const int32_t negative = Map(tileset, -4, 3);
    EXPECT_EQ(Call("tilemap_get_width", {negative}).result.Real(), 0);
    EXPECT_EQ(Element(negative)->cells, nullptr);

    // Grids past 2^31 - 1 cells are refused and nothing is made or changed.
    const int32_t elements = layer_->elementCount;
    Outcome huge = Call("layer_tilemap_create", {"Ground", 0, 0, tileset, 65536, 32768});
    EXPECT_EQ(huge.error,
              "layer_tilemap_create() - a tilemap of 65536 by 32768 cells is larger than 2147483647 cells");
    EXPECT_EQ(layer_->elementCount, elements);
    const int32_t map = Map(tileset, 2, 2);
    EXPECT_EQ(Call("tilemap_set_height", {map, 2000000000}).error,
              "tilemap_set_height() - a tilemap of 2 by 2000000000 cells is larger than 2147483647 cells");
    EXPECT_EQ(Call("tilemap_get_height", {map}).result.Real(), 2);
}

TEST_F(TilemapBuiltinTest, ElementBuiltinsFindCreateAndDestroyTilemaps) {
    const int32_t tileset = AddTileset(4);
    EXPECT_EQ(Call("layer_tilemap_get_id", {"Ground"}).result.kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_TRUE(IsRef(Call("layer_tilemap_get_id", {"Ground"}).result, REFTYPE_TILEMAP, -1));
    // A sprite element named like the layer at the front, then two tilemaps: the one nearest the back.
    const int32_t first = Map(tileset, 1, 1);
    const int32_t second = Map(tileset, 1, 1);
    auto* sprite = Add<LayerSpriteElement>(layer_);
    sprite->name = "ground";
    EXPECT_EQ(layer_->first, sprite);
    EXPECT_TRUE(IsRef(Call("layer_tilemap_get_id", {"Ground"}).result, REFTYPE_TILEMAP, first));
    Element(second)->name = "GROUND";
    Layer_UnlinkElement(Element(second));
    Layer_InsertElement(room_, layer_, Element(second), false); // now at the front
    EXPECT_TRUE(IsRef(Call("layer_tilemap_get_id", {"Ground"}).result, REFTYPE_TILEMAP, second));

    EXPECT_EQ(Call("layer_tilemap_exists", {"Ground", first}).result.Real(), 1);
    EXPECT_EQ(Call("layer_tilemap_exists", {"Ground", sprite->id}).result.Real(), 0);
    EXPECT_TRUE(Call("layer_tilemap_exists", {"None", first})
                    .Printed("layer_tilemap_exists() - specified tilemap not found\n"));

    // In the current room a destroyed tilemap waits for the end of the stage, no longer a tilemap.
    Call("layer_tilemap_destroy", {first});
    EXPECT_NE(Layer_FindElement(room_, first), nullptr);
    EXPECT_TRUE(Call("tilemap_get_frame", {first})
                    .Printed("tilemap_get_frame() - couldn't find specified tilemap\n"));
    Layer_ApplyPendingRemovals(room_);
    EXPECT_EQ(Layer_FindElement(room_, first), nullptr);

    Call("tilemap_x", {second, 4.5});
    Call("tilemap_y", {second, -2});
    EXPECT_EQ(Call("tilemap_get_x", {second}).result.Real(), 4.5);
    EXPECT_EQ(Call("tilemap_get_y", {second}).result.Real(), -2);
    EXPECT_EQ(Call("tilemap_get_tile_width", {second}).result.Real(), 16);
    Call("tilemap_tileset", {second, 77});
    EXPECT_EQ(Call("tilemap_get_tile_height", {second}).error,
              "tilemap_get_tile_height() - could not find tileset for this map");
    EXPECT_EQ(Call("layer_tilemap_create", {"None", 0, 0, 0, 1, 1}).error,
              "layer_tilemap_create() - could not find specified layer in current room\n");
}

TEST_F(TilemapBuiltinTest, TheCollisionMaskDefaultsToTheTilesetsAndMustMatchItsSize) {
    const int32_t standard = Sprite_AddNew("standard");
    Sprite_Get(standard)->width = 64;
    Sprite_Get(standard)->height = 16;
    const int32_t same = Sprite_AddNew("same");
    Sprite_Get(same)->width = 64;
    Sprite_Get(same)->height = 16;
    const int32_t other = Sprite_AddNew("other");
    const int32_t tileset = AddTileset(4);
    Background_Get(tileset)->maskSprite = standard;
    const int32_t map = Map(tileset, 2, 2);

    EXPECT_TRUE(IsRef(Call("layer_tilemap_get_colmask", {map}).result, REFTYPE_SPRITE, standard));
    Outcome mismatch = Call("layer_tilemap_set_colmask", {map, Ref(REFTYPE_SPRITE, other)});
    EXPECT_EQ(mismatch.error,
              "layer_tilemap_set_colmask size mismatch, expecting 64 by 16 and received 1 by 1\n");
    Outcome set = Call("layer_tilemap_set_colmask", {map, same});
    EXPECT_EQ(set.result.Real(), 0);
    EXPECT_TRUE(IsRef(Call("layer_tilemap_get_colmask", {map}).result, REFTYPE_SPRITE, same));
    EXPECT_EQ(Call("layer_tilemap_set_colmask", {map, 17}).error,
              "layer_tilemap_set_colmask argument 2 invalid reference to (sprite) - requested 17 max is 3");
}

TEST_F(TilemapBuiltinTest, MissingTilemapsAndWrongCountsGiveTheirTexts) {
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* warning; // null: silent
    };
    const Case missing[] = {
        {"tilemap_get", {99, 0, 0}, "tilemap_get() - couldn't find specified tilemap\n"},
        {"tilemap_set", {99, 1, 0, 0}, "tilemap_set() - couldn't find specified tilemap\n"},
        {"tilemap_get_at_pixel", {99, 0, 0}, "tilemap_get_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_set_at_pixel", {99, 1, 0, 0}, "tilemap_set_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_x_at_pixel",
         {99, 0, 0},
         "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_cell_y_at_pixel",
         {99, 0, 0},
         "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n"},
        {"tilemap_get_frame", {99}, "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"tilemap_get_mask", {99}, "tilemap_get_mask() - couldn't find specified tilemap\n"},
        {"tilemap_set_mask", {99, 1}, "tilemap_set_mask() - couldn't find specified tilemap\n"},
        {"layer_tilemap_get_id", {"None"}, "layer_tilemap_get_id() - specified tilemap not found\n"},
        {"tilemap_clear", {99, 1}, nullptr},
        {"tilemap_get_width", {99}, nullptr},
        {"tilemap_x", {99, 1}, nullptr},
        {"layer_tilemap_get_colmask", {99}, nullptr},
    };
    for (const Case& c : missing) {
        Outcome out = Call(c.name, c.args);
        EXPECT_EQ(out.error, "") << c.name;
        if (c.warning)
            EXPECT_TRUE(out.Printed(c.warning)) << c.name << ": " << out.output;
        else
            EXPECT_EQ(out.output, "") << c.name;
    }

    const std::pair<const char*, int32_t> counts[] = {
        {"tile_set_empty", 2},
        {"tile_set_index", 1},
        {"tile_set_mirror", 1},
        {"tile_set_flip", 3},
        {"tile_set_rotate", 0},
        {"layer_tilemap_create", 5},
        {"layer_tilemap_destroy", 0},
        {"layer_tilemap_exists", 1},
        {"layer_tilemap_get_id", 2},
        {"tilemap_tileset", 1},
        {"tilemap_get_tileset", 0},
        {"tilemap_x", 1},
        {"tilemap_y", 1},
        {"tilemap_get_x", 2},
        {"tilemap_get_y", 0},
        {"tilemap_get_width", 0},
        {"tilemap_get_height", 2},
        {"tilemap_set_width", 1},
        {"tilemap_set_height", 1},
        {"tilemap_get_tile_width", 0},
        {"tilemap_get_tile_height", 0},
        {"tilemap_get_frame", 0},
        {"tilemap_get_mask", 0},
        {"tilemap_set_mask", 1},
        {"tilemap_set_global_mask", 0},
        {"tilemap_get", 2},
        {"tilemap_get_at_pixel", 2},
        {"tilemap_set_at_pixel", 3},
        {"tilemap_get_cell_x_at_pixel", 2},
        {"tilemap_get_cell_y_at_pixel", 2},
        {"tilemap_clear", 1},
    };
    for (const auto& [name, argc] : counts) {
        EXPECT_EQ(Call(name, std::vector<Value>(static_cast<size_t>(argc), Value(0))).error,
                  std::string(name) + "() - wrong number of arguments");
    }
    // The getters of the word name themselves with the "tilemap_" prefix; tilemap_set's text ends the line.
    EXPECT_EQ(Call("tile_get_index", {}).error, "tilemap_tile_get_index() - wrong number of arguments");
    EXPECT_EQ(Call("tile_get_empty", {1, 2}).error, "tilemap_tile_get_empty() - wrong number of arguments");
    EXPECT_EQ(Call("tile_get_mirror", {}).error, "tilemap_tile_get_mirror() - wrong number of arguments");
    EXPECT_EQ(Call("tile_get_flip", {}).error, "tilemap_tile_get_flip() - wrong number of arguments");
    EXPECT_EQ(Call("tile_get_rotate", {}).error, "tilemap_tile_get_rotate() - wrong number of arguments");
    EXPECT_EQ(Call("tilemap_set", {}).error, "tilemap_set() - wrong number of arguments\n");
    EXPECT_EQ(Call("tilemap_get_global_mask", {1}).error, "") << "no count check";
}

} // namespace
