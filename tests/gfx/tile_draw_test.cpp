// Tilesets written by the data-file writer (BGND with its texture page and TPAG entry): the loaded
// table, damaged entries, and tiles and tilemaps drawn offscreen through draw_tile and draw_tilemap,
// compared with expected images pixel by pixel.
#include <gmock/gmock.h>

#include "datafile/qiof_encoder.h"
#include "draw/draw_entries.h"
#include "draw/draw_hooks.h"
#include "draw/layer_draw.h"
#include "draw/tile_draw.h"
#include "gfx/background.h"
#include "gfx/bitmap32.h"
#include "gfx/matrix.h"
#include "gfx/matrix_set.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_pages.h"
#include "gfx/texture_value.h"
#include "gfx/tpage_entry.h"
#include "gfx_fixture.h"
#include "runner/loader_fixture.h"
#include "runner/one_script_code.h"
#include "runtime/txl/value.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layers.h"
#include "world/room.h"
#include "world/room_table.h"

using ::testing::HasSubstr;

namespace {

using namespace gfx_test;

// Pixels by letter, as the screen reads back.
uint32_t Colour(char c) {
    switch (c) {
    case 'R':
        return Rgba(255, 0, 0);
    case 'G':
        return Rgba(0, 255, 0);
    case 'B':
        return Rgba(0, 0, 255);
    case 'W':
        return Rgba(255, 255, 255);
    case 'C':
        return Rgba(0, 255, 255);
    case 'M':
        return Rgba(255, 0, 255);
    case 'Y':
        return Rgba(255, 255, 0);
    case 'O':
        return Rgba(255, 128, 0);
    case '#':
        return Rgba(128, 128, 128); // the tiles' border on the tileset image
    default:
        return 0; // '.': nothing drawn
    }
}

// The tileset image: three 2 x 2 tile images in a row, each inside a 1-pixel border (image 0 is
// never drawn); it lies at (3, 2) of a 16 x 8 texture page.
//   image 1: RG/BW   image 2: CM/YO
constexpr const char* kTileset[4] = {"############", "#..##RG##CM#", "#..##BW##YO#", "############"};
constexpr int kPageW = 16, kPageH = 8, kImageX = 3, kImageY = 2;

std::vector<uint8_t> PageImage() {
    std::vector<uint32_t> texels(kPageW * kPageH, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) texels[(kImageY + y) * kPageW + kImageX + x] = Colour(kTileset[y][x]);
    return datafile::EncodeQIOF(reinterpret_cast<const uint8_t*>(texels.data()), kPageW, kPageH);
}

// Tile 1 shows image 1 in frame 0 and image 2 in frame 1; tile 2 the other way round. With
// `trimmed`, a third tileset "ts_trimmed" shows the same image through an entry that stores only
// its inside (the outer ring of border pixels trimmed off).
datafile::DataFileWriter Game(bool trimmed = false) {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(OneScriptCode().functions, 1));
    w.AddScript("scr_a");
    w.AddTexture({0, 0, kPageW, kPageH, 0, PageImage()});
    const int32_t entry = w.AddPageEntry({kImageX, kImageY, 12, 4, 0, 0, 12, 4, 12, 4, 0});
    datafile::BackgroundDef tiles;
    tiles.name = "ts_colours";
    tiles.pageEntry = entry;
    tiles.tileWidth = tiles.tileHeight = 2;
    tiles.tileBorderX = tiles.tileBorderY = 1;
    tiles.tileColumns = 3;
    tiles.framesPerTile = 2;
    tiles.tileCount = 3;
    tiles.maskSprite = 4;
    tiles.frameLength = 250000;
    tiles.frames = {0, 0, 1, 2, 2, 1};
    w.AddBackground(tiles);
    datafile::BackgroundDef plain;
    plain.name = "bg_plain";
    plain.formatVersion = 1;
    w.AddBackground(plain);
    if (trimmed) {
        tiles.name = "ts_trimmed";
        tiles.pageEntry = w.AddPageEntry({kImageX + 1, kImageY + 1, 10, 2, 1, 1, 10, 2, 12, 4, 0});
        w.AddBackground(tiles);
    }
    return w;
}

class TileDrawTest : public GfxTest {
protected:
    void SetUp() override {
        ResetLoaderState();
        Runner_SetCompiledCode(&OneScriptCode());
        Draw_RegisterHooks();
    }
    void TearDown() override {
        Background_Clear();
        CurrentRoom = nullptr;
        Room_FreeAll();
        DrawSetColour(0xFFFFFF);
        ResetLoaderState();
        GfxTest::TearDown();
    }

    bool Load(bool trimmed = false) { return LoadFile(folder.Write("data.win", Game(trimmed).Build())); }

    static txl::Value Call(const char* name, std::vector<txl::Value> args) {
        const BuiltinFunctionRecord* record = Function_Record(Function_Find(name));
        RValue result;
        RValue_InitUndefined(&result);
        if (record) {
            CurrentBuiltinScope scope(record);
            record->function(result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        }
        return txl::Value::Adopt(result);
    }

    // The screen's pixels from (x, y) as rows of letters.
    std::vector<std::string> Letters(int x, int y, int width, int height) {
        const std::vector<uint32_t> screen = ReadScreen();
        std::vector<std::string> rows;
        for (int row = 0; row < height; ++row) {
            std::string line;
            for (int column = 0; column < width; ++column) {
                const uint32_t texel = At(screen, x + column, y + row);
                char letter = '?';
                for (char c : std::string("RGBWCMYO#.")) {
                    if (Colour(c) == texel) letter = c;
                }
                line += letter;
            }
            rows.push_back(line);
        }
        return rows;
    }

    TempFolder folder;
};

TEST_F(TileDrawTest, TheWrittenTilesetLoadsWithItsTileFieldsAndEntry) {
    ASSERT_TRUE(Load()) << DataFile_LastError();
    ASSERT_EQ(Background_Count(), 2);
    const CBackground* t = Background_Get(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 12);
    EXPECT_EQ(t->height, 4);
    ASSERT_NE(t->entry, nullptr);
    EXPECT_EQ(t->entry->sourceX, kImageX);
    EXPECT_EQ(t->entry->page, g_DataFile.textureIds[0]);
    EXPECT_EQ(t->tileWidth, 2);
    EXPECT_EQ(t->tileBorderY, 1);
    EXPECT_EQ(t->tileColumns, 3);
    EXPECT_EQ(t->tileCount, 3);
    EXPECT_EQ(t->maskSprite, 4);
    EXPECT_EQ(t->frameTime, 250000);
    EXPECT_THAT(t->frames, ::testing::ElementsAre(0u, 0u, 1u, 2u, 2u, 1u));
    // Format version 1: no tile information.
    const CBackground* plain = Background_Get(1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->tileCount, 0);
    EXPECT_EQ(plain->maskSprite, -1);
    EXPECT_EQ(plain->entry, nullptr);
    EXPECT_STREQ(Background_GetName(1), "bg_plain");
    EXPECT_STREQ(Background_GetName(2), "<undefined>");
    EXPECT_EQ(Background_FindByName("ts_colours"), 0);
    EXPECT_EQ(Background_FindByName("TS_COLOURS"), -1);
}

TEST_F(TileDrawTest, RunTimeBackgroundsReplaceDeleteAndRestoreTheDataFilesOwn) {
    StartDisplay("null");
    if (IsSkipped()) return;
    ASSERT_TRUE(Load()) << DataFile_LastError();
    ASSERT_EQ(Background_GetOriginalCount(), 2);
    const CBackground* fromFile = Background_Get(0);

    // A texture group's tileset in place of the data file's: its own page and entry from a bitmap.
    CBackground* made = Background_Replace(0, "ts_made");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, fromFile);
    EXPECT_EQ(Background_FindByName("ts_colours"), -1);
    EXPECT_EQ(Background_FindByName("ts_made"), 0);
    made->bitmap = std::make_unique<CBitmap32>(6, 3, 0x0000FF);
    const int32_t extra = Background_Add("ts_extra");
    Background_Get(extra)->bitmap = std::make_unique<CBitmap32>(2, 2, 0x00FF00);
    Tileset_InitTextures();
    ASSERT_GE(made->texturePage, 0);
    ASSERT_NE(made->entry, nullptr);
    EXPECT_TRUE(made->ownsEntry);
    EXPECT_EQ(made->entry->page, made->texturePage);
    EXPECT_EQ(made->entry->boundingWidth, 6);
    EXPECT_EQ(made->entry->sourceHeight, 3);
    EXPECT_EQ(made->GetWidth(), 6);
    EXPECT_EQ(made->GetTexture(), reinterpret_cast<intptr_t>(made->entry));
    EXPECT_TRUE(TPageEntry_IsKnown(made->entry)) << "its entry is a texture value scripts may pass";
    const int32_t madePage = made->texturePage;
    const TPageEntry* madeEntry = made->entry;
    // Data-file backgrounds keep the file's entry and get no page.
    EXPECT_EQ(Background_Get(1)->texturePage, -1);
    EXPECT_FALSE(Background_Get(1)->ownsEntry);

    // Deleting the group gives index 0 its data-file tileset back and deletes the added one.
    int32_t groupId = -1;
    TextureGroup* group = TextureGroup_Alloc(&groupId);
    ASSERT_NE(group, nullptr);
    group->tilesets = {0, extra};
    ASSERT_TRUE(TextureGroup_Delete(groupId));
    EXPECT_EQ(Background_Get(0), fromFile);
    EXPECT_STREQ(Background_GetName(0), "ts_colours");
    EXPECT_EQ(TexturePage_Find(madePage), nullptr) << "the replaced tileset's page went with it";
    EXPECT_FALSE(TPageEntry_IsKnown(madeEntry));
    EXPECT_FALSE(Background_Exists(extra));
    EXPECT_STREQ(Background_GetName(extra), "<undefined>");

    // A deleted data-file background can be restored; indices past the data file's cannot.
    EXPECT_TRUE(Background_Delete(1));
    EXPECT_FALSE(Background_Delete(1));
    std::vector<int32_t> ids;
    Background_CollectIds(&ids);
    EXPECT_EQ(ids, std::vector<int32_t>{0});
    Background_Restore(1);
    Background_Restore(extra);
    EXPECT_STREQ(Background_GetName(1), "bg_plain");
    EXPECT_FALSE(Background_Exists(extra));
    EXPECT_EQ(Background_FindByName("bg_plain"), 1);
}

TEST_F(TileDrawTest, DamagedTilesetEntriesFailTheLoad) {
    const std::vector<uint8_t> good = Game().Build();
    uint32_t size = 0;
    const uint32_t bgnd = ChunkData(good, "BGND", &size);
    ASSERT_NE(bgnd, 0u);
    const uint32_t entry = Word(good, bgnd + 4);
    auto with = [&](uint32_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        SetWord(b, at, v);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"count past the chunk", with(bgnd, 40), "lists 40 backgrounds"},
        {"entry outside the file", with(bgnd + 4, static_cast<uint32_t>(good.size() - 8)),
         "lies outside the file"},
        {"name outside the file", with(entry, 0xFFFFFF00), "name lies outside"},
        {"page entry off its alignment", with(entry + 16, Word(good, entry + 16) + 1), "alignment"},
        {"negative tile count", with(entry + 56, 0xFFFFFFFF), "has -1 tiles"},
        {"frame table past the end", with(entry + 56, 0x40000000), "frame table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFile_ClearError();
        EXPECT_FALSE(LoadFile(folder.Write("bad.win", c.bytes)));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

TEST_F(TileDrawTest, ATilemapOfMirroredFlippedAndRotatedTilesDrawsItsExpectedImage) {
    StartDisplay("gl");
    if (IsSkipped()) return;
    ASSERT_TRUE(Load()) << DataFile_LastError();
    auto* room = new CRoom();
    Room_SetRunningRoom(Room_Add(), room);
    CurrentRoom = room;
    RoomLayer* layer = Layer_CreateLayer(room, 0, "tiles", LAYER_KIND_ROOM);
    layer->xoffset = 50; // neither the layer's offset nor the element's position moves draw_tilemap
    auto* map = ElementPool::Take<TilemapElement>();
    map->tileset_index = 0;
    map->x = 100;
    map->width = 4;
    map->height = 3;
    constexpr uint32_t M = 0x10000000, F = 0x20000000, R = 0x40000000;
    map->cells = new uint32_t[12]{1, 1 | M,     1 | F, 1 | R, //
                                  2, 1 | M | F, 0,     1 | R | M, 2 | R, 2 | F, 1 | M | F | R, 2 | M};
    Layer_AddElement(room, layer, map, false);

    Call("draw_tilemap", {map->id, 4, 5});
    EXPECT_THAT(Letters(4, 5, 8, 6), ::testing::ElementsAre("RGGRBWBR", //
                                                            "BWWBRGWG", //
                                                            "CMWB..WG", //
                                                            "YOGR..BR", //
                                                            "YCYOGWMC", //
                                                            "OMCMRBOY"));
    EXPECT_EQ(Letters(3, 4, 10, 1)[0], "..........") << "nothing above the map";
    EXPECT_EQ(Letters(3, 5, 1, 6), std::vector<std::string>(6, ".")) << "nothing left of it";

    // Frame 1 of the map shows each tile's second image; the draw colour does not tint tilemaps.
    DrawSetColour(0x0000FF);
    map->animationFrame = 1.75f;
    Call("draw_tilemap", {map->id, 4, 5});
    EXPECT_THAT(Letters(4, 5, 2, 2), ::testing::ElementsAre("CM", "YO"));
}

TEST_F(TileDrawTest, BothPathsDrawTheSameTilesAtTheLayersOffset) {
    StartDisplay("gl", 80);
    if (IsSkipped()) return;
    ASSERT_TRUE(Load(true)) << DataFile_LastError();
    auto* room = new CRoom();
    Room_SetRunningRoom(Room_Add(), room);
    CurrentRoom = room;
    RoomLayer* layer = Layer_CreateLayer(room, 0, "tiles", LAYER_KIND_ROOM);
    layer->xoffset = 64;
    auto* map = ElementPool::Take<TilemapElement>();
    map->x = 2;
    map->width = 4;
    map->height = 3;
    constexpr uint32_t M = 0x10000000, F = 0x20000000, R = 0x40000000;
    map->cells = new uint32_t[12]{1, 1 | M,     1 | F, 1 | R, //
                                  2, 1 | M | F, 0,     1 | R | M, 2 | R, 2 | F, 1 | M | F | R, 2 | M};
    Layer_AddElement(room, layer, map, false);
    const ViewCullRect saved = g_ViewCullRect;
    g_ViewCullRect = {0, 0, 80, 80};
    // The untrimmed tileset's quads go straight into the batch; the trimmed one's through its part
    // drawing, with the origin moved for mirrored, flipped and turned tiles. Rows 0 and 10.
    map->tileset_index = 0;
    Layer_DrawLayers(LAYER_KIND_ROOM);
    map->tileset_index = 2;
    map->y = 10;
    Layer_DrawLayers(LAYER_KIND_ROOM);
    // A single tile, turned and tinted, through the part drawing.
    DrawSetColour(0x00FFFF);
    Call("draw_tile", {2, 1 | 0x70000000, 0, 10, 30});
    g_ViewCullRect = saved;
    const std::vector<std::string> expected = {"RGGRBWBR", "BWWBRGWG", "CMWB..WG",
                                               "YOGR..BR", "YCYOGWMC", "OMCMRBOY"};
    EXPECT_EQ(Letters(66, 0, 8, 6), expected) << "direct";
    EXPECT_EQ(Letters(66, 10, 8, 6), expected) << "general";
    EXPECT_EQ(Letters(0, 0, 66, 16), std::vector<std::string>(16, std::string(66, '.'))) << "left of them";
    EXPECT_THAT(Letters(10, 30, 2, 2), ::testing::ElementsAre("GY", "R?")) << "blue tinted yellow is black";
}

TEST_F(TileDrawTest, ARunTimeTilesetDrawsFromItsWholePageAndThenFromItsOwnEntry) {
    StartDisplay("gl");
    if (IsSkipped()) return;
    // Single tiles take the draw colour and alpha: white and opaque, whatever an earlier test left.
    DrawSetColour(0xFFFFFF);
    DrawSetAlpha(1.0f);
    // A 4 x 2 bitmap of two 2 x 2 tile images: image 1 (the right half) is RG/BW.
    CBackground* t = Background_Get(Background_Add("ts_bitmap"));
    t->bitmap = std::make_unique<CBitmap32>(4, 2, 0);
    const char* rows[2] = {"..RG", "..BW"};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) t->bitmap->Pixels()[y * 4 + x] = Colour(rows[y][x]);
    t->width = 4, t->height = 2;
    t->tileWidth = t->tileHeight = 2;
    t->tileColumns = 2;
    t->tileCount = 2;
    t->framesPerTile = 1;
    t->frames = {0, 1};
    t->CreateTexture();
    ASSERT_EQ(t->entry, nullptr);
    Tile_Draw(t, 1, 0, 2, 3, 0);
    t->MakeEntry();
    ASSERT_NE(t->entry, nullptr);
    Tile_Draw(t, 1 | 0x10000000, 0, 6, 3, 0);
    EXPECT_THAT(Letters(2, 3, 6, 2), ::testing::ElementsAre("RG..GR", "BW..WB"));
}

TEST_F(TileDrawTest, ASingleTileTakesItsFrameModuloTheFramesPerTileAndTheDrawColour) {
    StartDisplay("gl");
    if (IsSkipped()) return;
    ASSERT_TRUE(Load()) << DataFile_LastError();
    // Tile 1 in frame 3 is frame 1: image 2, tinted yellow (red and green kept, blue dropped).
    DrawSetColour(0x00FFFF);
    Call("draw_tile", {0, 1, 3, 6, 7});
    EXPECT_THAT(Letters(6, 7, 2, 2), ::testing::ElementsAre("GR", "YO"));
    // Mirrored, flipped and rotated: a quarter turn clockwise of the picture turned half round.
    DrawSetColour(0xFFFFFF);
    Call("draw_tile", {0, 1 | 0x70000000, 0, 10, 2});
    EXPECT_THAT(Letters(10, 2, 2, 2), ::testing::ElementsAre("GW", "RB"));

    // Without frames, with a negative frame or an empty index nothing is drawn.
    Background_Get(0)->framesPerTile = 0;
    Call("draw_tile", {0, 1, 0, 0, 12});
    Background_Get(0)->framesPerTile = 2;
    Call("draw_tile", {0, 1, -1, 3, 12});
    Call("draw_tile", {0, 0, 0, 6, 12});
    EXPECT_EQ(Letters(0, 12, 8, 2), std::vector<std::string>(2, "........"));
}

TEST_F(TileDrawTest, SourceQuadsListTheTilesetPixelsTheCellsCornersShow) {
    ASSERT_TRUE(Load()) << DataFile_LastError();
    const CBackground* t = Background_Get(0);
    struct Case {
        uint32_t word;
        float source[8];
    };
    // Image 1 spans x 5..7 and y 1..3 of the tileset image.
    const Case cases[] = {
        {1, {5, 1, 7, 1, 7, 3, 5, 3}},
        {1 | 0x10000000, {7, 1, 5, 1, 5, 3, 7, 3}},
        {1 | 0x20000000, {5, 3, 7, 3, 7, 1, 5, 1}},
        {1 | 0x40000000, {5, 3, 5, 1, 7, 1, 7, 3}},
    };
    for (const Case& c : cases) {
        TileQuads q;
        ASSERT_TRUE(Tile_GetSourceQuad(t, c.word, 0, 10, 20, &q)) << c.word;
        EXPECT_THAT(q.room, ::testing::ElementsAre(10, 20, 12, 20, 12, 22, 10, 22));
        EXPECT_THAT(q.source, ::testing::ElementsAreArray(c.source)) << std::hex << c.word;
    }
    TileQuads q;
    EXPECT_FALSE(Tile_GetSourceQuad(t, 3, 0, 0, 0, &q)) << "past the tile count";
    EXPECT_FALSE(Tile_GetSourceQuad(t, 1, 2, 0, 0, &q)) << "past the frames per tile";
    EXPECT_FALSE(Tile_GetSourceQuad(Background_Get(1), 1, 0, 0, 0, &q)) << "no tile geometry";
}

TEST_F(TileDrawTest, TilemapsDrawOnlyTheRowsAndColumnsUnderTheCullingRectangle) {
    StartDisplay("gl", 40);
    if (IsSkipped()) return;
    ASSERT_TRUE(Load()) << DataFile_LastError();
    auto* room = new CRoom();
    Room_SetRunningRoom(Room_Add(), room);
    CurrentRoom = room;
    RoomLayer* layer = Layer_CreateLayer(room, 0, "tiles", LAYER_KIND_ROOM);
    auto* map = ElementPool::Take<TilemapElement>();
    map->tileset_index = 0;
    map->width = 20;
    map->height = 10;
    map->cells = new uint32_t[200];
    std::fill(map->cells, map->cells + 200, 1u);
    Layer_AddElement(room, layer, map, false);

    // 2 x 2 tiles under (10, 4, 30, 8): columns 5 to 15 and rows 2 to 4, edges included.
    // Culling on whatever an earlier case left.
    const ViewCullRect saved = g_ViewCullRect;
    const bool savedCullOff = g_SpriteCullOff;
    g_ViewCullRect = {10, 4, 30, 8};
    g_SpriteCullOff = false;
    Call("draw_tilemap", {map->id, 0, 0});
    g_ViewCullRect = saved;
    g_SpriteCullOff = savedCullOff;
    const std::vector<std::string> rows = Letters(0, 0, 40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 32 && y >= 4 && y < 10;
            EXPECT_EQ(rows[y][x] != '.', inside) << x << ", " << y;
        }
}

} // namespace
