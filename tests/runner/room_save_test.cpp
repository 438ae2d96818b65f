// Rooms in saved games: the view, layer and element records byte by byte, the round trip of two
// persistent rooms with every saved element kind and 100 instances, and damaged room entries,
// which fail the load and leave the running game as it was.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "io/buffer.h"
#include "io/buffer_io.h"
#include "io/buffer_table.h"
#include "io/global_save.h"
#include "runner/save/game_load.h"
#include "runner/save/game_save.h"
#include "runtime/script_exception.h"
#include "runtime/script_ref.h"
#include "runtime/txl/txl.h"
#include "world/layers/layer_ids.h"
#include "world/layers/layer_pools.h"
#include "world/layers/layer_records.h"
#include "world/layers/layer_room_data.h"
#include "world/layers/layers.h"

namespace {

using ::testing::HasSubstr;

TXL_VAR(hp);
TXL_VAR(label);

TXL_EVENT(obj_unit, Create_0) {
    TXL_ENTER_EVENT(obj_unit, Create_0);
    c.Self(v_hp) = 1;
    c.Self(v_label) = "unit";
}
const CompiledFunctionEntry kRows[] = {TXL_ROW(txl_Object_obj_unit_Create_0)};

RValue& MethodBody(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    return result;
}

template <typename T>
std::vector<T*> Elements(const RoomLayer* layer) {
    std::vector<T*> out;
    for (LayerElement* e = layer->first; e; e = e->next)
        if (e->type == T::kType) out.push_back(static_cast<T*>(e));
    return out;
}

int32_t ReadS32(const IBuffer& b, size_t at) {
    int32_t v;
    memcpy(&v, b.data + at, 4);
    return v;
}
uint32_t ReadU32(const IBuffer& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data + at, 4);
    return v;
}
float ReadF32(const IBuffer& b, size_t at) {
    float v;
    memcpy(&v, b.data + at, 4);
    return v;
}

class RoomSaveTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
    }
    void TearDown() override {
        Buffer_FreeAll();
        while (Game_RunPendingLoad()) {
        }
        GameTest::TearDown();
    }

    // rm_a and rm_b, both persistent. rm_a: a background layer (depth 1000), a 4 x 3 tile layer
    // (500), an asset layer of two sprites and two tiles (200), and an instance layer (0) with 60
    // units; one view. rm_b: a background layer and an instance layer with 40 units.
    void StartGame() {
        datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
        w.AddObject("obj_unit").On(datafile::kEventCreate, 0, "txl_Object_obj_unit_Create_0");
        datafile::RoomDef& a = w.AddRoom("rm_a");
        a.caption = "Room A";
        a.persistent = true;
        a.enableViews = true;
        datafile::RoomViewDef& view = a.views.emplace_back();
        view.visible = true;
        view.xview = 16;
        view.wview = 320;
        view.hview = 240;
        datafile::RoomLayerDef& back = a.Layer("Back", datafile::kLayerBackground, 1000);
        back.background.sprite = 3;
        back.background.htiled = true;
        back.background.colour = 0x80336699;
        back.background.imageSpeed = 0.5f;
        datafile::RoomLayerDef& tiles = a.Layer("Tiles", datafile::kLayerTiles, 500);
        tiles.tiles.tileset = 2;
        tiles.tiles.width = 4;
        tiles.tiles.height = 3;
        for (uint32_t c = 0; c < 12; ++c) tiles.tiles.cells.push_back(c * 7 + 1);
        datafile::RoomLayerDef& assets = a.Layer("Assets", datafile::kLayerAssets, 200);
        assets.xoffset = 3;
        assets.hspeed = 0.25f;
        for (int i = 0; i < 2; ++i) {
            datafile::SpriteElementDef& s = assets.assets.sprites.emplace_back();
            s.name = "sprite" + std::to_string(i);
            s.sprite = 5 + i;
            s.x = 10 * i;
            s.y = 20;
            s.xscale = 2;
            s.angle = 45;
            s.colour = 0xC0FF8040;
            datafile::LegacyTileDef& t = assets.assets.tiles.emplace_back();
            t.x = 32 * i;
            t.y = 64;
            t.sprite = 7;
            t.left = 16;
            t.top = 8;
            t.width = t.height = 16;
            t.colour = 0xFF00FF00;
        }
        a.Layer("Units", datafile::kLayerInstances, 0);
        for (int i = 0; i < 60; ++i) a.Instance(i * 8, i, "obj_unit").layer = "Units";
        datafile::RoomDef& b = w.AddRoom("rm_b");
        b.caption = "Room B";
        b.persistent = true;
        b.Layer("Sky", datafile::kLayerBackground, 900).background.sprite = 4;
        b.Layer("Units", datafile::kLayerInstances, 10);
        for (int i = 0; i < 40; ++i) b.Instance(i, i * 4, "obj_unit").layer = "Units";
        Start(w);
        Frames(1);
    }

    // Gives every unit of the current room its own values and deactivates every sixth.
    static void Vary(int base) {
        std::vector<CInstance*> units;
        for (CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) units.push_back(i);
        for (size_t n = 0; n < units.size(); ++n) {
            txl::VarRef(units[n], v_hp) = base + static_cast<double>(n);
            txl::VarRef(units[n], v_label) = ("unit " + std::to_string(base + n)).c_str();
            if (n % 6 == 5) units[n]->Deactivate();
        }
        Runner_ApplyDeferredChanges();
    }

    void Goto(int32_t room) {
        g_RoomChangeCode = room;
        Frames(1);
        ASSERT_EQ(g_CurrentRoom, room);
    }

    static std::string Variables(CInstance* instance) {
        const txl::Value label = txl::VarRef(instance, v_label).Get();
        return std::to_string(txl::VarRef(instance, v_hp).Get().Real()) + " " + RValue_GetCString(&label);
    }

    // Everything a saved room keeps, as text (element and instance-element ids left out); with
    // withInstanceElements, the instance elements of each layer as instance ids.
    static std::string Describe(const CRoom* room, bool withInstanceElements) {
        std::ostringstream out;
        out << "caption " << (room->m_pCaption ? room->m_pCaption : "(none)") << " size " << room->m_width
            << "x" << room->m_height << " speed " << room->m_speed << " persistent " << room->m_persistent
            << " views " << room->m_enableViews << "\n";
        for (const RoomView& v : room->m_views) {
            out << " view " << v.visible << " " << v.xview << " " << v.yview << " " << v.wview << " "
                << v.hview << " " << v.xport << " " << v.yport << " " << v.wport << " " << v.hport << " "
                << v.angle << " " << v.hborder << " " << v.vborder << " " << v.hspeed << " " << v.vspeed
                << " " << v.object << " " << v.surfaceId << " " << v.cameraID << "\n";
        }
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next) {
            out << " layer " << l->id << " " << (l->name ? l->name : "(none)") << " depth " << l->depth << " "
                << l->xoffset << " " << l->yoffset << " " << l->hspeed << " " << l->vspeed << " visible "
                << l->visible << " auto " << l->automatic << " scripts " << RValue_ToReal(&l->beginScript)
                << " " << RValue_ToReal(&l->endScript) << " shader " << l->shaderID << "\n";
            for (const auto* e : Elements<LayerBackgroundElement>(l)) {
                const LayerBackground& b = *e->background;
                out << "  background " << b.visible << b.foreground << " " << b.sprite_index << " "
                    << b.htiled << b.vtiled << " " << b.xscale << " " << b.yscale << " " << b.stretch << " "
                    << b.blendColour << " " << b.blendAlpha << " " << b.image_index << " " << b.image_speed
                    << " " << b.speed_type << "\n";
            }
            for (const auto* e : Elements<TilemapElement>(l)) {
                out << "  tilemap " << e->tileset_index << " " << (e->name ? e->name : "(none)") << " "
                    << e->x << " " << e->y << " " << e->width << "x" << e->height << " " << e->animationFrame
                    << " cells";
                for (int32_t c = 0; c < e->width * e->height; ++c) out << " " << e->cells[c];
                out << " mask " << e->data_mask << "\n";
            }
            for (const auto* e : Elements<LayerSpriteElement>(l)) {
                out << "  sprite " << e->sprite_index << " frame " << e->image_index << " " << e->image_speed
                    << " " << e->speed_type << " " << e->image_xscale << " " << e->image_yscale << " "
                    << e->image_angle << " " << e->image_blend << " " << e->image_alpha << " " << e->x << " "
                    << e->y << "\n";
            }
            for (const auto* e : Elements<LayerTileElement>(l)) {
                out << "  tile " << e->visible << " " << e->sprite_index << " " << e->x << " " << e->y << " "
                    << e->width << "x" << e->height << " " << e->image_xscale << " " << e->image_yscale << " "
                    << e->image_angle << " " << e->image_blend << " " << e->image_alpha << " " << e->xo << " "
                    << e->yo << "\n";
            }
            if (withInstanceElements) {
                // As a set: the order of instance elements follows their placing.
                std::vector<int32_t> ids;
                for (const auto* e : Elements<LayerInstanceElement>(l)) ids.push_back(e->inst_id);
                std::sort(ids.begin(), ids.end());
                out << "  instances";
                for (int32_t id : ids) out << " " << id;
                out << "\n";
            }
        }
        for (const RoomInstanceList* list : {&room->m_active, &room->m_deactivated}) {
            out << (list == &room->m_active ? " active " : " deactivated ") << list->count << "\n";
            for (CInstance* i = list->first; i; i = i->m_pNext) {
                // Not the marks of lists and trees, nor an out-of-date box (recomputed before use).
                out << "  " << i->id << " at " << i->i_x << "," << i->i_y << " flags "
                    << (i->m_Instflags & ~(INSTFLAG_MEMBERSHIP | INSTFLAG_BBOX_DIRTY)) << " layer "
                    << i->m_layerId << " " << Variables(i) << "\n";
            }
        }
        return out.str();
    }
    static std::string DescribeRooms() {
        std::string text;
        for (int32_t i = 0; i < Room_RunningSlotCount(); ++i) {
            const CRoom* room = Room_RunningRoom(i);
            text += "slot " + std::to_string(i) + "\n";
            if (room) text += Describe(room, room == CurrentRoom);
        }
        return text;
    }
    static std::vector<int32_t> AllElementIds(const CRoom* room) {
        std::vector<int32_t> ids;
        for (const RoomLayer* l = room->m_layersFirst; l; l = l->next)
            for (const LayerElement* e = l->first; e; e = e->next) ids.push_back(e->id);
        return ids;
    }

    static std::vector<uint8_t> SavedBytes() {
        Buffer_Standard buffer(1024, BUFFER_GROW, 1);
        EXPECT_TRUE(GameSave_Write(&buffer));
        return std::vector<uint8_t>(buffer.data, buffer.data + buffer.usedSize);
    }
    static bool Load(const std::vector<uint8_t>& bytes) {
        const int32_t index = BufferManager_CreateBuffer(static_cast<int32_t>(bytes.size()), BUFFER_FIXED, 1);
        if (!bytes.empty()) memcpy(GetIBuffer(index)->data, bytes.data(), bytes.size());
        EXPECT_TRUE(GameLoad_FromBuffer(index));
        const bool ok = Game_RunPendingLoad();
        FreeBuffer(index);
        return ok;
    }
};

// --- records byte by byte
// -------------------------------------------------------------------------------------------------

TEST_F(RoomSaveTest, AViewIsWrittenAsSeventeenValuesWithWholeViewCoordinates) {
    RoomView view;
    view.visible = true;
    view.xview = 10.75f;
    view.yview = -3.5f;
    view.wview = 320.9f;
    view.angle = 12.5f;
    view.cameraID = 4;
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    BufferWriter w(&buffer);
    view.Serialise(w);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(buffer.usedSize, 17u * 4);
    EXPECT_EQ(ReadS32(buffer, 0), 1);
    EXPECT_EQ(ReadS32(buffer, 4), 10);
    EXPECT_EQ(ReadS32(buffer, 8), -3); // toward zero
    EXPECT_EQ(ReadS32(buffer, 12), 320);
    EXPECT_EQ(ReadF32(buffer, 36), 12.5f);
    EXPECT_EQ(ReadS32(buffer, 64), 4);

    buffer.Seek(0, 0);
    RoomView back;
    BufferReader r(&buffer);
    back.Deserialise(r);
    ASSERT_FALSE(r.failed());
    EXPECT_EQ(back.xview, 10.0f);
    EXPECT_EQ(back.yview, -3.0f);
    EXPECT_EQ(back.angle, 12.5f);
    EXPECT_EQ(back.cameraID, 4);
}

TEST_F(RoomSaveTest, ALayerRecordHoldsItsGroupsWithTheTileWordsBetweenFrameAndMask) {
    StartGame();
    RoomLayer* layer = Layer_CreateLayer(CurrentRoom, 50, "M", LAYER_KIND_ROOM);
    RValue method;
    RValue_InitUndefined(&method);
    Method_Create(&method, MethodBody, nullptr);
    layer->SetBeginScript(&method);
    RValue_Release(&method);
    RValue number;
    RValue_InitReal(&number, 6);
    layer->SetEndScript(&number);
    auto* map = ElementPool::Take<TilemapElement>();
    map->tileset_index = 9;
    map->width = 4;
    map->height = 3;
    map->animationFrame = 2;
    map->cells = new uint32_t[12];
    for (uint32_t c = 0; c < 12; ++c) map->cells[c] = 0x100 + c;
    map->data_mask = 0x0000FFFF;
    Layer_AddElement(CurrentRoom, layer, map, false);

    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    ASSERT_TRUE(layer->Serialise(&buffer));
    // id, "M\0", depth, 4 floats, visible, automatic, begin, end, effect, shader.
    EXPECT_EQ(ReadS32(buffer, 0), layer->id);
    EXPECT_EQ(memcmp(buffer.data + 4, "M", 2), 0);
    EXPECT_EQ(ReadS32(buffer, 6), 50);
    EXPECT_EQ(ReadS32(buffer, 34), -1) << "a method as begin script";
    EXPECT_EQ(ReadS32(buffer, 38), 6);
    EXPECT_EQ(ReadS32(buffer, 42), -1) << "no effect";
    EXPECT_EQ(ReadS32(buffer, 50), 0) << "no backgrounds";
    EXPECT_EQ(ReadS32(buffer, 54), 1) << "one tilemap";
    // tileset, a missing name (0x04 and its zero), x, y, W, H, frame, 12 words, the mask.
    size_t at = 58;
    EXPECT_EQ(ReadS32(buffer, at), 9);
    EXPECT_EQ(memcmp(buffer.data + at + 4, "\x04", 2), 0);
    at += 6 + 8;
    EXPECT_EQ(ReadS32(buffer, at), 4);
    EXPECT_EQ(ReadS32(buffer, at + 4), 3);
    EXPECT_EQ(ReadF32(buffer, at + 8), 2.0f);
    for (uint32_t c = 0; c < 12; ++c) EXPECT_EQ(ReadU32(buffer, at + 12 + 4 * c), 0x100 + c);
    EXPECT_EQ(ReadU32(buffer, at + 12 + 48), 0x0000FFFFu);
    EXPECT_EQ(ReadS32(buffer, at + 64), 0) << "no sprites";
    EXPECT_EQ(ReadS32(buffer, at + 68), 0) << "no tiles";
    EXPECT_EQ(buffer.usedSize, at + 72);

    // Read back into a room of its own: the method comes back as the number -1, the missing name
    // as none, the element with a new id.
    CRoom other;
    buffer.Seek(0, 0);
    const int32_t next = Layer_NextElementId();
    ASSERT_TRUE(Layer_ReadSaved(&other, &buffer)) << Layer_LastSavedError();
    RoomLayer* back = other.m_layersFirst;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->beginScript.kind, static_cast<uint32_t>(VALUE_REAL));
    EXPECT_EQ(back->beginScript.val, -1.0);
    EXPECT_EQ(back->endScript.val, 6.0);
    const std::vector<TilemapElement*> maps = Elements<TilemapElement>(back);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]->name, nullptr);
    EXPECT_EQ(maps[0]->cells[11], 0x10Bu);
    EXPECT_GE(maps[0]->id, next);
    EXPECT_FALSE(maps[0]->runtimeReady) << "not the current room";
}

TEST_F(RoomSaveTest, ARoomWithAPhysicsWorldWritesNothingOfItself) {
    StartGame();
    CRoom* room = CurrentRoom;
    room->m_pPhysicsWorld = reinterpret_cast<CPhysicsWorld*>(uintptr_t{1}); // only tested for null
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    buffer.WriteBytes("ab", 1, 2);
    std::string message;
    try {
        room->Serialise(&buffer);
    } catch (const BRTXLException& e) {
        message = e.message();
    }
    room->m_pPhysicsWorld = nullptr;
    EXPECT_THAT(message, HasSubstr("ERROR: game_save unavailable for rooms using physics"));
    EXPECT_EQ(buffer.position, 2u);
    EXPECT_EQ(buffer.usedSize, 2u);
}

// --- the round trip
// -------------------------------------------------------------------------------------------------

TEST_F(RoomSaveTest, TwoPersistentRoomsComeBackAsTheyWereSaved) {
    StartGame();
    Vary(1000);
    RValue script;
    RValue_InitReal(&script, 3);
    Layer_FindLayerByName(CurrentRoom, "Back")->SetBeginScript(&script);
    Goto(1);
    Vary(2000);
    ASSERT_EQ(CurrentRoom->m_active.count + CurrentRoom->m_deactivated.count, 40);
    ASSERT_EQ(Room_RunningRoom(0)->m_active.count + Room_RunningRoom(0)->m_deactivated.count, 60);
    ASSERT_EQ(Room_RunningRoom(0)->m_deactivated.count, 10);

    // The dormant room's sprite elements have moved on from their first frame.
    for (LayerSpriteElement* s :
         Elements<LayerSpriteElement>(Layer_FindLayerByName(Room_RunningRoom(0), "Assets")))
        s->image_index = 2.5f;
    const std::string saved = DescribeRooms();
    ASSERT_THAT(saved, HasSubstr(" frame 2.5 "));
    const std::vector<uint8_t> bytes = SavedBytes();
    const int32_t firstNewId = Layer_NextElementId();

    // Everything changes: rm_b loses units and gains one, rm_a's tiles and units change.
    CurrentRoom->m_active.first->Destroy();
    CurrentRoom->CreateInstanceAtDepth(1, 1, 10, 0);
    txl::VarRef(CurrentRoom->m_active.last, v_hp) = -1;
    txl::VarRef(CurrentRoom->m_active.last, v_label) = "new";
    Frames(1);
    Goto(0);
    Elements<TilemapElement>(Layer_FindLayerByName(CurrentRoom, "Tiles"))[0]->cells[0] = 99;
    Layer_FindLayerByName(CurrentRoom, "Assets")->yoffset = 77;
    CurrentRoom->m_active.first->SetPosition(500, 500);
    Frames(1);
    ASSERT_NE(DescribeRooms(), saved);

    Console().clear();
    ASSERT_TRUE(Load(bytes)) << Console();
    EXPECT_EQ(g_CurrentRoom, 1);
    // The documented resets: sprite elements start at frame 0.
    std::string expected = saved;
    for (size_t at = expected.find(" frame 2.5 "); at != std::string::npos; at = expected.find(" frame 2.5 "))
        expected.replace(at, 11, " frame 0 ");
    EXPECT_EQ(DescribeRooms(), expected);

    // Every element read has a new id; only the current room's units are in the id map.
    for (int32_t slot : {0, 1}) {
        for (int32_t id : AllElementIds(Room_RunningRoom(slot))) EXPECT_GE(id, firstNewId);
    }
    for (const CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext)
        EXPECT_EQ(Instance_FindById(i->id), i);
    const CRoom* dormant = Room_RunningRoom(0);
    for (const RoomInstanceList* list : {&dormant->m_active, &dormant->m_deactivated}) {
        for (const CInstance* i = list->first; i; i = i->m_pNext)
            EXPECT_EQ(Instance_FindById(i->id), nullptr);
    }
    EXPECT_EQ(Object_FindByIndex(0)->m_instances.count, CurrentRoom->m_active.count);

    // The dormant room comes alive when entered: its units on their layer, deactivated ones last.
    Goto(0);
    const std::string entered = Describe(CurrentRoom, true);
    EXPECT_THAT(entered, HasSubstr("frame 0"));
    const RoomLayer* units = Layer_FindLayerByName(CurrentRoom, "Units");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->elementCount, 60);
    for (const CInstance* i = CurrentRoom->m_active.first; i; i = i->m_pNext) {
        EXPECT_EQ(i->m_layerId, units->id);
        EXPECT_EQ(Instance_FindById(i->id), i);
    }
    const auto* last = static_cast<const LayerInstanceElement*>(units->last);
    EXPECT_TRUE(last->instance->m_Instflags & INSTFLAG_DEACTIVATED);
    // And the game goes on: a layer made now takes an id above every loaded one.
    int32_t largest = 0;
    for (const RoomLayer* l = CurrentRoom->m_layersFirst; l; l = l->next) largest = std::max(largest, l->id);
    EXPECT_GT(Layer_CreateLayer(CurrentRoom, 5, "new", LAYER_KIND_ROOM)->id, largest);
    Frames(2);
}

// --- damaged room entries
// -------------------------------------------------------------------------------------------------

TEST_F(RoomSaveTest, DamagedRoomEntriesFailTheLoadAndLeaveTheGameAsItWas) {
    StartGame();
    Vary(1000);
    Goto(1);
    Vary(2000);
    const std::vector<uint8_t> good = SavedBytes();
    const std::string running = DescribeRooms();

    // Where rm_a's entry starts: after the header, the globals, the cameras, the slot count, the
    // two id counters and rm_a's presence mark.
    Buffer_Standard probe(1024, BUFFER_GROW, 1);
    GameSave_WriteHeader(&probe);
    Variable_Global_Serialise(&probe);
    g_CameraManager.WriteState(&probe);
    const size_t roomA = probe.usedSize + 16;
    const CRoom* a = Room_RunningRoom(0);
    Buffer_Standard entry(1024, BUFFER_GROW, 1);
    ASSERT_TRUE(Room_RunningRoom(0)->Serialise(&entry));
    ASSERT_EQ(memcmp(good.data() + roomA, entry.data, entry.usedSize), 0);
    // caption "Room A\0", 4 values, the empty creation code text, 1 value, 8 views: the layer count.
    const size_t layerCount = roomA + 7 + 4 * 4 + 1 + 4 + 8 * 68;
    ASSERT_EQ(ReadS32(entry, layerCount - roomA), 4);
    // Each layer's record, in list order (by depth: Units, Assets, Tiles, Back); the groups of a
    // layer start after its id, name and 11 values.
    std::map<std::string, size_t> groups;
    size_t at = layerCount + 4;
    for (const RoomLayer* l = a->m_layersFirst; l; l = l->next) {
        groups[l->name] = at + 4 + strlen(l->name) + 1 + 11 * 4;
        Buffer_Standard record(64, BUFFER_GROW, 1);
        ASSERT_TRUE(l->Serialise(&record));
        at += record.usedSize;
    }
    const size_t instances = at;
    ASSERT_EQ(ReadS32(entry, instances - roomA), a->m_active.count);
    const size_t backgrounds = groups["Back"];
    ASSERT_EQ(ReadS32(entry, backgrounds - roomA), 1);
    // The tile layer's one tilemap (after the counts of backgrounds and tilemaps): tileset, name,
    // x, y, then W and H.
    const char* mapName = Elements<TilemapElement>(Layer_FindLayerByName(a, "Tiles"))[0]->name;
    ASSERT_NE(mapName, nullptr);
    const size_t tilemapWidth = groups["Tiles"] + 8 + 4 + strlen(mapName) + 1 + 8;
    ASSERT_EQ(ReadS32(entry, tilemapWidth - roomA), 4);
    ASSERT_EQ(ReadS32(entry, tilemapWidth + 4 - roomA), 3);
    const size_t sprites = groups["Assets"] + 8;
    ASSERT_EQ(ReadS32(entry, sprites - roomA), 2);
    const size_t tiles = sprites + 4 + 2 * 40;
    ASSERT_EQ(ReadS32(entry, tiles - roomA), 2);
    const size_t roomEnd = roomA + entry.usedSize;

    auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + size); };
    auto patched = [&](size_t place, int32_t value) {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[place], &value, 4);
        return bytes;
    };
    auto grid = [&](int32_t width, int32_t height) {
        std::vector<uint8_t> bytes = patched(tilemapWidth, width);
        memcpy(&bytes[tilemapWidth + 4], &height, 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut in the views", cut(layerCount - 30), "rooms: a room entry ends early"},
        {"cut in the layers", cut(groups["Units"] - 20), "its layer count 4 does not fit"},
        {"cut in the last layer's head", cut(groups["Back"] - 20),
         "a layer record is damaged: it ends early"},
        {"cut in a background", cut(backgrounds + 20), "its background count 1 does not fit"},
        {"cut in a tilemap's words", cut(tilemapWidth + 30),
         "a tilemap: its grid of 4 x 3 cells does not fit"},
        {"cut in the tiles", cut(tiles + 60), "its tile count 2 does not fit"},
        {"cut in the instances", cut(roomEnd - 100), "instance"},
        {"huge layer count", patched(layerCount, 0x7FFFFFFF), "its layer count 2147483647 does not fit"},
        {"negative layer count", patched(layerCount, -1), "its layer count -1 does not fit"},
        {"huge background count", patched(backgrounds, 0x10000000),
         "its background count 268435456 does not fit"},
        {"huge sprite count", patched(sprites, 0x7FFFFFFF), "its sprite count 2147483647 does not fit"},
        {"huge instance count", patched(instances, 0x01000000), "its instance count 16777216 does not fit"},
        // 2^30 x 4 is 0 in 32 bits.
        {"W x H wrapping in 32 bits", grid(0x40000000, 4), "its grid of 1073741824 x 4 cells does not fit"},
        {"W and H largest", grid(0x7FFFFFFF, 0x7FFFFFFF), "its grid of 2147483647 x 2147483647 cells"},
        {"negative W", grid(-4, 3), "its grid of -4 x 3 cells does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frames between the cases move the layers' background animations on.
        const std::string before = DescribeRooms();
        Console().clear();
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_THAT(Console(), HasSubstr("WARNING: Game load failed, the saved game's rooms: "));
        EXPECT_THAT(Console(), HasSubstr(c.reason));
        EXPECT_EQ(DescribeRooms(), before);
        EXPECT_EQ(g_CurrentRoom, 1);
        Frames(1);
    }
    // The good bytes still load.
    EXPECT_TRUE(Load(good));
    EXPECT_EQ(DescribeRooms(), running);
}

} // namespace
