// Layers from room data, the running room's copies and their run-time parts, coded tile cells,
// damaged layer lists, saved layers and the UI layers held across room changes.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "io/buffer.h"
#include "layer_fixture.h"
#include "motion/particle_tables.h"
#include "room_fixture.h"
#include "world/deferred_changes.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/tilemap.h"

using roomtest::Log;
using roomtest::NewGame;
using roomtest::RoomFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using datafile::kLayerAssets;
using datafile::kLayerBackground;
using datafile::kLayerEffect;
using datafile::kLayerInstances;
using datafile::kLayerTiles;

constexpr uint32_t W = 0x10000005, A = 0x20000011, B = 0x00000022;

class LayerRoomDataTest : public RoomFixture {
protected:
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        RoomFixture::TearDown();
    }

    // One room "rm" with a layer of each kind, and an empty second room.
    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w = NewGame();
        datafile::ObjectDef& a = w.AddObject("obj_a");
        a.On(datafile::kEventDestroy, 0, "txl_Object_destroy_next");
        w.AddObject("obj_b").On(datafile::kEventDestroy, 0, "txl_Object_log");
        datafile::RoomDef& r = w.AddRoom("rm");
        datafile::RoomLayerDef& back = r.Layer("Back", kLayerBackground, 1000);
        back.id = 7;
        back.background.sprite = 3;
        back.background.htiled = true;
        back.background.colour = 0x80123456;
        back.background.imageIndex = 2;
        datafile::RoomLayerDef& inst = r.Layer("Inst", kLayerInstances, 100);
        inst.id = 3;
        inst.instances = {100099}; // names no instance
        r.Instance(0, 0, "obj_a").layer = "Inst";
        r.Instance(0, 0, "obj_b").layer = "Inst";
        datafile::RoomLayerDef& assets = r.Layer("Assets", kLayerAssets, 50);
        datafile::LegacyTileDef tile;
        tile.x = 4;
        tile.y = 5;
        tile.sprite = 2;
        tile.left = 1;
        tile.top = 2;
        tile.width = 16;
        tile.height = 8;
        tile.colour = 0x40FF0000;
        assets.assets.tiles = {tile};
        datafile::SpriteElementDef sprite;
        sprite.name = "spr";
        sprite.sprite = 1;
        sprite.x = -3;
        sprite.imageIndex = 2;
        sprite.colour = 0xFF00FF00;
        assets.assets.sprites = {sprite};
        datafile::SequenceElementDef sequence;
        sequence.name = "seq";
        sequence.sequence = 0;
        sequence.speedScale = 2;
        sequence.headPosition = 3;
        assets.assets.sequences = {sequence};
        datafile::ParticleSystemElementDef particles;
        particles.name = "ps";
        particles.handle = 0x800007; // a requested system id: above the slot ids
        particles.system = 0;
        assets.assets.particleSystems = {particles};
        datafile::TextElementDef text;
        text.name = "txt";
        text.text = "Hello";
        text.frameWidth = 64;
        assets.assets.texts = {text};
        datafile::RoomLayerDef& tiles = r.Layer("Tiles", kLayerTiles, 200);
        tiles.tiles.tileset = 0;
        tiles.tiles.width = 3;
        tiles.tiles.height = 2;
        tiles.tiles.cells = {W, W, W, W, A, B};
        w.AddRoom("rm_other");
        w.AddParticleSystem("psys");
        return w;
    }

    static std::vector<std::string> Names(const CRoom* room) {
        std::vector<std::string> names;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next)
            names.push_back(l->name ? l->name : "");
        return names;
    }
    static std::vector<int32_t> LayerIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) ids.push_back(l->id);
        return ids;
    }
    static std::vector<int32_t> SortedElementIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) {
            for (const LayerElement* e = l->first; e; e = e->next) ids.push_back(e->id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    template <typename T>
    static T* First(const CRoom* room, const char* layerName) {
        const RoomLayer* layer = Layer_FindLayerByName(room, layerName);
        for (LayerElement* e = layer ? layer->first : nullptr; e; e = e->next) {
            if (T* t = LayerElement_As<T>(e)) return t;
        }
        return nullptr;
    }

    static std::string& Console() {
        static std::string text;
        return text;
    }
    static void CaptureConsole() {
        Console().clear();
        Console_SetOutputHook([](const char* line) { Console() += line; });
    }
};

TEST_F(LayerRoomDataTest, ADefinitionHoldsEveryLayerOfItsData) {
    ASSERT_TRUE(Load(Game())) << DataFile_LastError();
    const CRoom* def = Room_Data(0);
    EXPECT_THAT(Names(def), ElementsAre("Assets", "Inst", "Tiles", "Back"));
    EXPECT_EQ(Layer_FindLayerByName(def, "Back")->id, 7);
    EXPECT_EQ(Layer_FindLayerByName(def, "Inst")->id, 3);
    EXPECT_EQ(Layer_RoomMaxLayerId(), 9) << "the writer numbers the unnumbered layers 8 and 9";
    RoomLayer* made = Layer_CreateLayer(nullptr, 0, nullptr, LAYER_KIND_ROOM);
    EXPECT_EQ(made->id, 10);
    Layer_DestroyRecord(made);

    const LayerBackground* b = First<LayerBackgroundElement>(def, "Back")->background;
    EXPECT_EQ(b->sprite_index, 3);
    EXPECT_TRUE(b->htiled);
    EXPECT_FALSE(b->vtiled);
    EXPECT_EQ(b->blendColour, 0x123456u);
    EXPECT_FLOAT_EQ(b->blendAlpha, 128.0f / 255.0f);
    EXPECT_EQ(b->image_index, 2.0f);
    EXPECT_EQ(b->xscale, 1.0f);
    EXPECT_STREQ(First<LayerBackgroundElement>(def, "Back")->name, "Back");

    const auto* tile = First<LayerTileElement>(def, "Assets");
    EXPECT_TRUE(tile->visible);
    EXPECT_EQ(tile->x, 4.0f);
    EXPECT_EQ(tile->xo, 1);
    EXPECT_EQ(tile->yo, 2);
    EXPECT_EQ(tile->width, 16);
    EXPECT_EQ(tile->image_blend, 0xFF0000u);
    EXPECT_FLOAT_EQ(tile->image_alpha, 64.0f / 255.0f);
    const auto* sprite = First<LayerSpriteElement>(def, "Assets");
    EXPECT_STREQ(sprite->name, "spr");
    EXPECT_EQ(sprite->x, -3.0f);
    EXPECT_EQ(sprite->headPosition, 2.0f) << "the image index is also the head position";
    EXPECT_EQ(sprite->image_blend, 0x00FF00u);
    const auto* sequence = First<LayerSequenceElement>(def, "Assets");
    EXPECT_EQ(sequence->image_speed, 2.0f);
    EXPECT_EQ(sequence->head_position, 3.0f);
    const auto* text = First<LayerTextElement>(def, "Assets");
    EXPECT_STREQ(text->text, "Hello");
    EXPECT_TRUE(IsWadPointer(text->text));
    EXPECT_EQ(text->frame_width, 64.0f);
    const auto* map = First<TilemapElement>(def, "Tiles");
    EXPECT_TRUE(IsWadPointer(map->cells)) << "still coded in the file";
    EXPECT_EQ(map->width, 3);
    for (const RoomLayer* l = def->m_layersFirst; l; l = l->next) {
        for (const LayerElement* e = l->first; e; e = e->next) EXPECT_FALSE(e->runtimeReady);
    }
    EXPECT_EQ(def->m_instanceElementMap.Count(), 3);
}

TEST_F(LayerRoomDataTest, TheRunningRoomCopiesLayersAndIdsAndStartsItsElements) {
    ASSERT_TRUE(Load(Game())) << DataFile_LastError();
    const CRoom* def = Room_Data(0);
    ASSERT_TRUE(Runner_GameStart(false));
    CRoom* room = CurrentRoom;
    EXPECT_THAT(LayerIds(room), ::testing::ElementsAreArray(LayerIds(def)));
    // Every element id but the orphan instance element, removed at room start.
    std::vector<int32_t> ids = SortedElementIds(def);
    const int32_t orphan = Layer_FindInstanceElement(def->m_instanceElementMap, 100099)->id;
    ids.erase(std::find(ids.begin(), ids.end(), orphan));
    EXPECT_EQ(SortedElementIds(room), ids);
    EXPECT_EQ(Layer_FindElement(room, orphan), nullptr);
    EXPECT_NE(Layer_FindLayerByName(room, "Inst"), nullptr) << "a layer from the data stays";
    const int32_t text = First<LayerTextElement>(def, "Assets")->id;
    EXPECT_EQ(Layer_FindElement(room, text)->type, LAYER_ELEMENT_TEXT);

    const TilemapElement* map = First<TilemapElement>(room, "Tiles");
    ASSERT_FALSE(IsWadPointer(map->cells));
    EXPECT_THAT(std::vector<uint32_t>(map->cells, map->cells + 6), ElementsAre(W, W, W, W, A, B));

    // Instances sit on the layer that lists them, at its depth.
    const RoomLayer* inst = Layer_FindLayerByName(room, "Inst");
    for (int32_t id : {100001, 100002}) {
        CInstance* i = Instance_FindById(id);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->m_layerId, inst->id);
        EXPECT_EQ(i->i_depth, 100.0f);
    }
    EXPECT_EQ(inst->elementCount, 2);

    auto* sequence = First<LayerSequenceElement>(room, "Assets");
    EXPECT_TRUE(sequence->runtimeReady);
    ASSERT_NE(SequenceManager::GetInstance(sequence->instance), nullptr);
    EXPECT_EQ(SequenceManager::GetInstance(sequence->instance)->m_headPosition, 3.0f);
    EXPECT_THAT(room->m_sequenceElements, ElementsAre(sequence->id));
    Layer_InitElementRuntime(room, sequence->layer, sequence);
    EXPECT_EQ(SequenceManager::InstanceCount(), 1) << "a started element starts once";

    const CParticleSystem* system = ParticleSystemTable::Get(0x800007);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->m_asset, 0);
    EXPECT_EQ(system->m_layerId, Layer_FindLayerByName(room, "Assets")->id);
    EXPECT_EQ(system->m_element, First<LayerParticleElement>(room, "Assets")->id);

    // Leaving the room stops the sequence; entering it again starts one again.
    Runner_RoomGoto(1);
    EXPECT_EQ(SequenceManager::InstanceCount(), 0);
    Runner_RoomGoto(0);
    EXPECT_EQ(SequenceManager::InstanceCount(), 1);
    EXPECT_EQ(g_ParticleSystemTable.byId.size(), 1u) << "a running system keeps its handle";
}

TEST_F(LayerRoomDataTest, APersistentRoomKeepsItsElementsAndReattachesItsInstances) {
    datafile::DataFileWriter w = Game();
    w.Data().rooms[0]->persistent = true;
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    ASSERT_TRUE(Runner_GameStart(false));
    CRoom* room = CurrentRoom;
    const std::vector<int32_t> ids = SortedElementIds(room);
    Runner_RoomGoto(1);
    EXPECT_FALSE(Instance_FindById(100001)) << "dormant";
    Runner_RoomGoto(0);
    EXPECT_EQ(CurrentRoom, room);
    EXPECT_EQ(SortedElementIds(room), ids);
    const RoomLayer* inst = Layer_FindLayerByName(room, "Inst");
    EXPECT_EQ(inst->elementCount, 2);
    EXPECT_EQ(Instance_FindById(100001)->m_layerId, inst->id);
    EXPECT_TRUE(Instance_FindById(100001)->m_Instflags & INSTFLAG_ON_LAYER);
}

TEST_F(LayerRoomDataTest, DestroyingALayerRunsEachInstancesDestroyEventOnce) {
    ASSERT_TRUE(Load(Game())) << DataFile_LastError();
    ASSERT_TRUE(Runner_GameStart(false));
    Log().clear();
    // obj_a's Destroy destroys obj_b first.
    Layer_DestroyLayer(CurrentRoom, Layer_FindLayerByName(CurrentRoom, "Inst")->id);
    EXPECT_THAT(Log(), ElementsAre("Destroy 100002", "Destroy 100001"));
    EXPECT_EQ(Layer_FindLayerByName(CurrentRoom, "Inst"), nullptr);
    Runner_RemoveMarkedInstances();
    EXPECT_EQ(Instance_FindById(100001), nullptr);
    EXPECT_EQ(Instance_FindById(100002), nullptr);
}

TEST_F(LayerRoomDataTest, EffectParametersFormRunsByNameAndSkipImages) {
    datafile::DataFileWriter w = Game();
    datafile::RoomLayerDef& fx = w.Data().rooms[0]->Layer("Fx", kLayerEffect, 10);
    fx.effectType = "_filter_tint";
    fx.effectEnabled = false;
    fx.effectParams = {{0, "A", "0.5"},
                       {1, "B", "#80FF0000"},
                       {1, "B", "#FF000000"},
                       {2, "C", "textures/noise.png"},
                       {2, "D", "palette"}};
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    const RoomLayer* layer = Layer_FindLayerByName(Room_Data(0), "Fx");
    EXPECT_FALSE(layer->effectEnabled);
    EXPECT_FALSE(layer->effectToBeEnabled);
    const LayerEffectInfo* info = layer->effectInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->type, "_filter_tint");
    EXPECT_FALSE(info->singleLayerOnly) << "the effect of an effect layer";
    ASSERT_EQ(info->paramCount, 3);
    EXPECT_STREQ(info->params[0].name, "A");
    EXPECT_EQ(info->params[0].kind, LAYER_EFFECT_FLOATS);
    ASSERT_EQ(info->params[0].count, 1);
    EXPECT_EQ(static_cast<float*>(info->params[0].values)[0], 0.5f);
    EXPECT_STREQ(info->params[1].name, "B");
    ASSERT_EQ(info->params[1].count, 8);
    const float* b = static_cast<float*>(info->params[1].values);
    EXPECT_THAT(std::vector<float>(b, b + 8), ElementsAre(0, 0, 1, 128.0f / 255.0f, 0, 0, 0, 1));
    EXPECT_EQ(info->params[2].kind, LAYER_EFFECT_STRINGS);
    EXPECT_STREQ(static_cast<char**>(info->params[2].values)[0], "palette");

    ASSERT_TRUE(Runner_GameStart(false));
    const RoomLayer* copy = Layer_FindLayerByName(CurrentRoom, "Fx");
    ASSERT_NE(copy->effectInfo, nullptr);
    EXPECT_NE(copy->effectInfo, info) << "a deep copy";
    EXPECT_STREQ(static_cast<char**>(copy->effectInfo->params[2].values)[0], "palette");
    EXPECT_EQ(static_cast<float*>(copy->effectInfo->params[1].values)[3], 128.0f / 255.0f);
}

TEST_F(LayerRoomDataTest, ATilesLayerWithoutATilesetHasNoTilemap) {
    datafile::DataFileWriter w = Game();
    w.Data().rooms[0]->layers.back().tiles.tileset = -1;
    ASSERT_TRUE(Load(w)) << DataFile_LastError();
    EXPECT_EQ(Layer_FindLayerByName(Room_Data(0), "Tiles")->elementCount, 0);
}

// --- coded cells ------------------------------------------------------------------------------------------

TEST(TilemapCells, DecodingStaysInsideTheCodedBytes) {
    auto word = [](std::vector<uint8_t>& out, uint32_t w) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    std::vector<uint8_t> full = {0x83};
    word(full, W);
    full.push_back(0x02);
    word(full, A);
    word(full, B);
    struct Case {
        const char* what;
        size_t bytes; // of `full`, or of the explicit bytes below
        std::vector<uint8_t> explicitBytes;
        int32_t expected;
        std::vector<uint32_t> cells; // after decoding into zeros
        const char* message;         // "" when none
    };
    const Case cases[] = {
        {"a run and two literals", full.size(), {}, 6, {W, W, W, W, A, B}, ""},
        {"more expected than coded",
         full.size(),
         {},
         8,
         {W, W, W, W, A, B, 0, 0},
         "size mismatch got 6 expected 8 - sz=2\n"},
        {"fewer expected", full.size(), {}, 5, {W, W, W, W, A}, ""},
        {"cut inside a literal",
         full.size() - 2,
         {},
         6,
         {W, W, W, W, A, 0},
         "size mismatch got 5 expected 6 - sz=1\n"},
        {"cut inside a run's word", 3, {}, 4, {0, 0, 0, 0}, "size mismatch got 0 expected 4 - sz=4\n"},
        {"empty literal packets", 0, {0x00, 0x00, 0x00}, 1, {0}, "size mismatch got 0 expected 1 - sz=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t>& source = c.explicitBytes.empty() ? full : c.explicitBytes;
        const size_t n = c.explicitBytes.empty() ? c.bytes : c.explicitBytes.size();
        // An exact copy, so that a read past the end is caught by the sanitizer.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n]);
        memcpy(bytes.get(), source.data(), n);
        std::vector<uint32_t> cells(static_cast<size_t>(c.expected), 0);
        static std::string printed;
        printed.clear();
        Console_SetOutputHook([](const char* line) { printed += line; });
        Tilemap_DecodeRLE(bytes.get(), bytes.get() + n, cells.data(), c.expected);
        Console_SetOutputHook(nullptr);
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(printed, c.message);
    }
}

// --- damaged layer lists --------------------------------------------------------------------------------

class LayerDataDamageTest : public LayerRoomDataTest {
protected:
    // The file offset of layer record n of the first room.
    static uint32_t LayerRecord(const std::vector<uint8_t>& bytes, uint32_t n) {
        const uint32_t room = Word(bytes, ChunkData(bytes, "ROOM") + 4);
        const uint32_t list = Word(bytes, room + 92);
        return Word(bytes, list + 4 + 4 * n);
    }
    static uint32_t LayerList(const std::vector<uint8_t>& bytes) {
        return Word(bytes, Word(bytes, ChunkData(bytes, "ROOM") + 4) + 92);
    }
};

TEST_F(LayerDataDamageTest, DamagedListsFailTheLoadNamingTheRoom) {
    const std::vector<uint8_t> good = Game().Build();
    // Layers in the written order: Back, Inst, Assets, Tiles; each type's data at 48 (no effect).
    const uint32_t back = LayerRecord(good, 0), inst = LayerRecord(good, 1), assets = LayerRecord(good, 2),
                   tiles = LayerRecord(good, 3);
    const uint32_t size = static_cast<uint32_t>(good.size());
    const uint32_t sprites = Word(good, assets + 48 + 4);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
        const char* error;
    };
    const Case cases[] = {
        {"a huge layer count", LayerList(good), 0x10000000, "layer list of 268435456 layers runs past"},
        {"a layer record outside the file", LayerList(good) + 8, size + 4, "a layer record lies outside"},
        {"a huge effect parameter count", back + 44, 0x20000000, "effect parameters run past"},
        {"a layer name outside the file", inst, size + 100, "layer name at offset"},
        {"a huge instance count", inst + 48, 0x40000000, "lists 1073741824 instances past"},
        {"a huge sprite list", sprites, 0x7FFFFFFF, "sprite list of 2147483647 entries runs past"},
        {"a sprite record outside the file", sprites + 4, size - 8, "a sprite record lies outside"},
        {"a negative tile width", tiles + 52, 0xFFFFFFFF, "a tile layer of -1 x 2 cells"},
        {"a tile grid no file could hold", tiles + 52, 0x7FFFFFFF, "a tile layer of 2147483647 x 2 cells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<uint8_t> bytes = good;
        SetWord(bytes, c.at, c.value);
        EXPECT_FALSE(LoadBytes(bytes));
        EXPECT_THAT(DataFile_LastError(), HasSubstr("room \"rm\""));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
    }
}

TEST_F(LayerDataDamageTest, CellsCutShortByTheEndOfTheFileLeaveZerosAndAMessage) {
    std::vector<uint8_t> bytes = Game().Build();
    const uint32_t tiles = LayerRecord(bytes, 3);
    const uint64_t rest = bytes.size() - (tiles + 48 + 12);
    const uint32_t most = static_cast<uint32_t>((rest / 5 + 1) * 128);
    SetWord(bytes, tiles + 52, most);
    SetWord(bytes, tiles + 56, 1);
    ASSERT_TRUE(LoadBytes(bytes)) << DataFile_LastError();
    CaptureConsole();
    ASSERT_TRUE(Runner_GameStart(false));
    EXPECT_THAT(Console(), HasSubstr("size mismatch got "));
    const TilemapElement* map = First<TilemapElement>(CurrentRoom, "Tiles");
    EXPECT_EQ(map->width, static_cast<int32_t>(most));
    EXPECT_EQ(map->cells[most - 1], 0u) << "what the file could not give stays 0";
    EXPECT_EQ(map->cells[0], W);

    TearDown();
    SetUp();
    SetWord(bytes, tiles + 52, most + 1);
    EXPECT_FALSE(LoadBytes(bytes)) << "one cell more than any coding of the rest could give";
}

// --- run-time parts without a data file -----------------------------------------------------------------

TEST_F(LayerTest, RoomStartRemovesOrphanInstanceElementsAndPlacesInstancesOnNoLayer) {
    RoomLayer* automatic = Layer_CreateAutomaticLayer(room_, 30);
    auto* orphan = ElementPool::Take<LayerInstanceElement>();
    orphan->inst_id = 987654;
    Layer_AddElement(room_, automatic, orphan, false);
    CInstance* loose = Spawn(12);
    room_->RemoveInstanceFromLayer(loose);
    ASSERT_FALSE(loose->m_Instflags & INSTFLAG_ON_LAYER);
    const int32_t automaticId = automatic->id;
    Layer_InitRoomRuntime(room_);
    EXPECT_EQ(Layer_FindLayerById(room_, automaticId), nullptr) << "emptied, then destroyed";
    EXPECT_TRUE(loose->m_Instflags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(LayerOf(loose)->depth, 12);
}

// --- saved layers
// -------------------------------------------------------------------------------------------

class SavedLayerTest : public LayerTest {
protected:
    void S32(int32_t v) {
        Put(BUFFER_S32, [&](RValue* r) { RValue_InitInt32(r, v); });
    }
    void U32(uint32_t v) {
        Put(BUFFER_U32, [&](RValue* r) { RValue_InitInt32(r, static_cast<int32_t>(v)); });
    }
    void F32(float v) {
        Put(BUFFER_F32, [&](RValue* r) { RValue_InitReal(r, v); });
    }
    void Str(const char* text) { buffer_.WriteString(text); }
    template <typename F>
    void Put(int type, F init) {
        RValue r;
        init(&r);
        buffer_.Write(type, &r);
    }
    // A layer record with one background, one tilemap of w x h and one sprite, no tiles.
    void Record(int32_t w, int32_t h) {
        S32(42);
        Str("Saved");
        S32(-10);
        for (float f : {1.5f, 2.5f, 0.5f, 0.25f}) F32(f);
        S32(1);  // visible
        S32(1);  // automatic
        S32(-1); // begin script
        S32(5);  // end script
        S32(-1); // effect
        S32(3);  // shader
        S32(1);
        for (int32_t v : {1, 0, 6, 1, 0}) S32(v);
        F32(2);
        F32(3);
        S32(1);
        S32(0x00FF00);
        for (float f : {0.5f, 1.0f, 0.0f}) F32(f);
        S32(0);
        S32(1);
        S32(4); // tileset
        Str("map");
        F32(8);
        F32(16);
        S32(w);
        S32(h);
        F32(1);
        for (int64_t c = 0; c < static_cast<int64_t>(w) * h && c < 64; ++c) U32(static_cast<uint32_t>(c + 1));
        U32(0x0FFFFFFF);
        S32(1);
        S32(9);
        F32(1);
        S32(0);
        for (float f : {2.0f, 2.0f, 45.0f}) F32(f);
        S32(static_cast<int32_t>(0xFF0000FF));
        for (float f : {0.75f, 10.0f, 20.0f}) F32(f);
        S32(0);
        buffer_.Seek(0, 0);
    }
    IBuffer buffer_{256, BUFFER_GROW, 1};
};

TEST_F(SavedLayerTest, ASavedLayerComesBackWithNewElementIds) {
    Layer_TakeElementId(); // ids already in use
    Record(4, 3);
    ASSERT_TRUE(Layer_ReadSaved(room_, &buffer_));
    RoomLayer* layer = Layer_FindLayerById(room_, 42);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->name, "Saved");
    EXPECT_EQ(layer->depth, -10);
    EXPECT_EQ(layer->yoffset, 2.5f);
    EXPECT_TRUE(layer->automatic);
    EXPECT_EQ(layer->shaderID, 3);
    EXPECT_TRUE(layer->HasEndScript());
    EXPECT_FALSE(layer->HasBeginScript());
    EXPECT_EQ(layer->effect.kind, static_cast<uint32_t>(VALUE_INT32));
    EXPECT_EQ(layer->elementCount, 3);
    for (const LayerElement* e = layer->first; e; e = e->next) {
        EXPECT_GE(e->id, 1);
        EXPECT_TRUE(e->runtimeReady) << "started in the current room";
    }
    const auto* map = static_cast<const TilemapElement*>([&]() -> const LayerElement* {
        for (const LayerElement* e = layer->first; e; e = e->next)
            if (e->type == LAYER_ELEMENT_TILEMAP) return e;
        return nullptr;
    }());
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->name, "map");
    EXPECT_EQ(map->width * map->height, 12);
    EXPECT_EQ(map->cells[11], 12u);
    EXPECT_EQ(map->data_mask, 0x0FFFFFFFu);
}

TEST_F(SavedLayerTest, ADamagedSavedLayerIsRefused) {
    Record(100000, 100000);
    EXPECT_FALSE(Layer_ReadSaved(room_, &buffer_)) << "a grid larger than the buffer";
    IBuffer cut(8, BUFFER_GROW, 1);
    RValue r;
    RValue_InitInt32(&r, 1);
    cut.Write(BUFFER_S32, &r);
    cut.Seek(0, 0);
    EXPECT_FALSE(Layer_ReadSaved(room_, &cut)) << "a record that ends early";
}

// --- UI layers across room changes
// ---------------------------------------------------------------------------

TEST_F(LayerRoomDataTest, AUILayerWithItsElementsLivesOnInTheNextRoom) {
    for (bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "from a persistent room" : "from a plain room");
        TearDown();
        SetUp();
        datafile::DataFileWriter w = Game();
        w.Data().rooms[0]->persistent = persistent;
        ASSERT_TRUE(Load(w)) << DataFile_LastError();
        ASSERT_TRUE(Runner_GameStart(false));
        RoomLayer* ui = Layer_CreateLayer(CurrentRoom, 5, "hud", LAYER_KIND_UI);
        LayerTextElement* text = Layer_NewTextElement();
        const int32_t textId = Layer_AddElement(CurrentRoom, ui, text, true);
        LayerSequenceElement* sequence = Layer_NewSequenceElement();
        const int32_t sequenceId = Layer_AddElement(CurrentRoom, ui, sequence, true);
        ASSERT_TRUE(sequence->runtimeReady);
        const int32_t playing = sequence->instance;
        const int32_t uiId = ui->id;
        CRoom* first = CurrentRoom;

        Runner_RoomGoto(1);
        CRoom* next = CurrentRoom;
        EXPECT_EQ(Layer_FindLayerById(next, uiId), ui);
        EXPECT_EQ(next->m_layersFirst, ui) << "UI layers lead";
        EXPECT_EQ(Layer_FindElement(next, textId), text);
        EXPECT_EQ(Layer_FindElement(next, sequenceId), sequence);
        EXPECT_THAT(next->m_sequenceElements, ElementsAre(sequenceId));
        EXPECT_EQ(sequence->instance, playing) << "its sequence plays on";
        EXPECT_NE(SequenceManager::GetInstance(playing), nullptr);
        if (persistent) {
            EXPECT_EQ(Layer_FindLayerById(first, uiId), nullptr);
            EXPECT_EQ(Layer_FindElement(first, textId), nullptr) << "the kept room no longer maps it";
        }
        Runner_RoomGoto(0);
        EXPECT_EQ(Layer_FindElement(CurrentRoom, textId), text);
        EXPECT_EQ(Layer_PendingLayerCount(), 0);
    }
}

} // namespace
