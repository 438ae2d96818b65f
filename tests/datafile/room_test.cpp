// ROOM: the room record, its views, instances and creation order, and its layers.
#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"

using namespace datafile;

namespace {

const CompiledNames kRows = {"txl_Room_r_Create", "txl_Instance_a", "txl_Instance_a_pre"};

// Decodes coded tile cells: a header byte H; bit 7 set: one word for (H & 0x7F) + 1 cells;
// clear: (H & 0x7F) words.
std::vector<uint32_t> DecodeCells(const FileView& f, uint32_t at, size_t count) {
    std::vector<uint32_t> cells;
    while (cells.size() < count) {
        uint8_t h = f.U8(at++);
        if (h & 0x80) {
            cells.insert(cells.end(), (h & 0x7F) + 1, f.U32(at));
            at += 4;
        } else {
            if (h == 0) {
                ADD_FAILURE() << "an empty literal packet";
                break;
            }
            for (int i = 0; i < h; ++i, at += 4) cells.push_back(f.U32(at));
        }
    }
    EXPECT_EQ(cells.size(), count);
    return cells;
}

DataFileWriter RoomGame() {
    DataFileWriter w;
    w.SetCompiledFunctions(kRows);
    w.AddObject("obj_a");
    w.AddObject("obj_b");
    w.AddRoomGap();
    RoomDef& r = w.AddRoom("r");
    r.caption = "Caption";
    r.width = 1024;
    r.height = 768;
    r.speed = 50;
    r.persistent = true;
    r.enableViews = true;
    r.clearViewportBackground = false;
    r.clearDisplayBuffer = false;
    r.creationCode = "txl_Room_r_Create";
    r.physicsWorld = true;
    r.gravityX = 1.5f;
    r.gravityY = -2.0f;
    r.pixToMeters = 0.05f;
    RoomViewDef& v = r.views.emplace_back();
    v.visible = true;
    v.xview = 10;
    v.object = "obj_b";
    r.views.emplace_back();
    r.Layer("Inst", kLayerInstances, 100).instances = {100500};
    RoomInstanceDef& a = r.Instance(16, 32, "obj_a");
    a.creationCode = "txl_Instance_a";
    a.preCreationCode = "txl_Instance_a_pre";
    a.xscale = 2;
    a.yscale = 3;
    a.imageSpeed = 0.5f;
    a.imageIndex = 4;
    a.colour = 0x80FF00FF;
    a.angle = 90;
    a.layer = "Inst";
    r.Instance(48, 64, "obj_b").id = 100500;
    return w;
}

TEST(DataFileRoom, RecordFields) {
    std::vector<uint8_t> bytes = RoomGame().Build();
    FileView f(bytes);
    ChunkInfo c = f.Chunk("ROOM");
    ASSERT_EQ(f.U32(c.data), 2u);
    EXPECT_EQ(f.U32(c.data + 4), 0u) << "the gap";
    uint32_t r = f.U32(c.data + 8);
    EXPECT_EQ(f.TextAt(r), "r");
    EXPECT_EQ(f.TextAt(r + 4), "Caption");
    EXPECT_EQ(f.I32(r + 8), 1024);
    EXPECT_EQ(f.I32(r + 12), 768);
    EXPECT_EQ(f.I32(r + 16), 50);
    EXPECT_EQ(f.U32(r + 20), 1u);
    EXPECT_EQ(f.U32(r + 24), 0u);
    EXPECT_EQ(f.U32(r + 28), 0u);
    EXPECT_EQ(f.I32(r + 32), 0) << "creation code row";
    EXPECT_EQ(f.U32(r + 36), 0x00040005u) << "views on, viewport not cleared, display not cleared, level 4";
    EXPECT_EQ(f.U32(f.U32(r + 40)), 0u) << "no backgrounds";
    EXPECT_EQ(f.U32(f.U32(r + 52)), 0u) << "no tiles";
    EXPECT_EQ(f.U32(r + 60), 1u);
    for (uint32_t at = 64; at < 80; at += 4) EXPECT_EQ(f.U32(r + at), 0u);
    EXPECT_EQ(f.F32(r + 80), 1.5f);
    EXPECT_EQ(f.F32(r + 84), -2.0f);
    EXPECT_EQ(f.F32(r + 88), 0.05f);
    EXPECT_EQ(f.U32(f.U32(r + 96)), 0u) << "an empty sequence list";

    uint32_t views = f.U32(r + 44);
    ASSERT_EQ(f.U32(views), 2u);
    const int32_t first[] = {1, 10, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, 1};
    const int32_t second[] = {0, 0, 0, 640, 480, 0, 0, 640, 480, 32, 32, -1, -1, -1};
    for (uint32_t i = 0; i < 14; ++i) {
        EXPECT_EQ(f.I32(f.U32(views + 4) + 4 * i), first[i]) << "view word " << i;
        EXPECT_EQ(f.I32(f.U32(views + 8) + 4 * i), second[i]) << "view word " << i;
    }

    uint32_t instances = f.U32(r + 48);
    ASSERT_EQ(f.U32(instances), 2u);
    uint32_t a = f.U32(instances + 4);
    EXPECT_EQ(f.I32(a + 0), 16);
    EXPECT_EQ(f.I32(a + 4), 32);
    EXPECT_EQ(f.I32(a + 8), 0);
    EXPECT_EQ(f.I32(a + 12), 100001) << "the first free id";
    EXPECT_EQ(f.I32(a + 16), 1);
    EXPECT_EQ(f.F32(a + 20), 2.0f);
    EXPECT_EQ(f.F32(a + 24), 3.0f);
    EXPECT_EQ(f.F32(a + 28), 0.5f);
    EXPECT_EQ(f.I32(a + 32), 4);
    EXPECT_EQ(f.U32(a + 36), 0x80FF00FFu);
    EXPECT_EQ(f.F32(a + 40), 90.0f);
    EXPECT_EQ(f.I32(a + 44), 2);
    uint32_t b = f.U32(instances + 8);
    EXPECT_EQ(b, a + 48) << "48-byte records";
    EXPECT_EQ(f.I32(b + 8), 1);
    EXPECT_EQ(f.I32(b + 12), 100500);
    EXPECT_EQ(f.I32(b + 16), -1);
    EXPECT_EQ(f.U32(b + 36), 0xFFFFFFFFu);

    uint32_t order = f.U32(r + 56);
    ASSERT_EQ(f.U32(order), 2u);
    EXPECT_EQ(f.I32(order + 4), 100001);
    EXPECT_EQ(f.I32(order + 8), 100500);
}

TEST(DataFileRoom, ListsFollowTheLevel) {
    // Level 1: no creation order, layers or sequences; level 2: layers; 3: sequences; 4: order.
    for (int16_t level : {1, 2, 3, 4}) {
        DataFileWriter w = RoomGame();
        RoomDef& r = *w.Data().rooms[1];
        r.level = level;
        r.creationOrder = std::vector<int32_t>{100500};
        std::vector<uint8_t> bytes = w.Build();
        FileView f(bytes);
        uint32_t rec = f.U32(f.Chunk("ROOM").data + 8);
        EXPECT_EQ(f.U32(rec + 36) >> 16, uint32_t(level));
        EXPECT_EQ(f.U32(rec + 92) != 0, level >= 2) << level;
        EXPECT_EQ(f.U32(rec + 96) != 0, level >= 3) << level;
        EXPECT_EQ(f.U32(rec + 56) != 0, level >= 4) << level;
        if (level == 4) {
            uint32_t order = f.U32(rec + 56);
            EXPECT_EQ(f.U32(order), 1u);
            EXPECT_EQ(f.I32(order + 4), 100500);
        }
    }
}

TEST(DataFileRoom, InstanceAndBackgroundLayers) {
    DataFileWriter w = RoomGame();
    RoomDef& r = *w.Data().rooms[1];
    RoomLayerDef& bg = r.Layer("Back", kLayerBackground, 1000);
    bg.id = 40;
    bg.xoffset = 1.5f;
    bg.vspeed = -0.5f;
    bg.visible = false;
    bg.background = {false, true, 3, true, false, true, 0x7F010203, 2.0f, 0.25f, 1};
    bg.effectType = "_filter_tint";
    bg.effectParams = {{1, "g_TintCol", "#FF8000FF"}, {0, "g_Amount", "0.5"}};
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    uint32_t layers = f.U32(f.U32(f.Chunk("ROOM").data + 8) + 92);
    ASSERT_EQ(f.U32(layers), 2u);

    uint32_t inst = f.U32(layers + 4);
    EXPECT_EQ(f.TextAt(inst), "Inst");
    EXPECT_EQ(f.I32(inst + 4), 41) << "ids for unnumbered layers follow the highest given id";
    EXPECT_EQ(f.I32(inst + 8), 2);
    EXPECT_EQ(f.I32(inst + 12), 100);
    EXPECT_EQ(f.U32(inst + 32), 1u);
    EXPECT_EQ(f.U32(inst + 36), 1u);
    EXPECT_EQ(f.U32(inst + 40), 0u) << "no effect";
    EXPECT_EQ(f.U32(inst + 44), 0u);
    EXPECT_EQ(f.U32(inst + 48), 2u) << "its own id, then the instance naming it";
    EXPECT_EQ(f.I32(inst + 52), 100500);
    EXPECT_EQ(f.I32(inst + 56), 100001);

    uint32_t back = f.U32(layers + 8);
    EXPECT_EQ(f.TextAt(back), "Back");
    EXPECT_EQ(f.I32(back + 4), 40);
    EXPECT_EQ(f.I32(back + 8), 1);
    EXPECT_EQ(f.I32(back + 12), 1000);
    EXPECT_EQ(f.F32(back + 16), 1.5f);
    EXPECT_EQ(f.F32(back + 28), -0.5f);
    EXPECT_EQ(f.U32(back + 32), 0u);
    EXPECT_EQ(f.TextAt(back + 40), "_filter_tint");
    ASSERT_EQ(f.U32(back + 44), 2u);
    EXPECT_EQ(f.I32(back + 48), 1);
    EXPECT_EQ(f.TextAt(back + 52), "g_TintCol");
    EXPECT_EQ(f.TextAt(back + 56), "#FF8000FF");
    EXPECT_EQ(f.I32(back + 60), 0);
    EXPECT_EQ(f.TextAt(back + 68), "0.5");
    const uint32_t d = back + 48 + 12 * 2;
    const uint32_t words[] = {0, 1, 3, 1, 0, 1, 0x7F010203};
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(f.U32(d + 4 * i), words[i]) << "background word " << i;
    EXPECT_EQ(f.F32(d + 28), 2.0f);
    EXPECT_EQ(f.F32(d + 32), 0.25f);
    EXPECT_EQ(f.I32(d + 36), 1);
}

TEST(DataFileRoom, TileCellsAreCodedInPackets) {
    // Runs longer than a packet, single cells between runs and a long literal stretch.
    std::vector<uint32_t> cells(300, 7);
    for (int i = 0; i < 5; ++i) cells.push_back(0x10 + i);
    cells.insert(cells.end(), {9, 9, 0x80000001});
    for (int i = 0; i < 140; ++i) cells.push_back(i);
    DataFileWriter w;
    RoomLayerDef& l = w.AddRoom("r").Layer("Tiles", kLayerTiles, 0);
    l.tiles.tileset = 2;
    l.tiles.width = 16;
    l.tiles.height = int32_t(cells.size() / 16);
    cells.resize(16 * l.tiles.height);
    l.tiles.cells = cells;
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    uint32_t layer = f.U32(f.U32(f.U32(f.Chunk("ROOM").data + 4) + 92) + 4);
    EXPECT_EQ(f.I32(layer + 8), 4);
    EXPECT_EQ(f.I32(layer + 48), 2);
    EXPECT_EQ(f.I32(layer + 52), 16);
    EXPECT_EQ(f.I32(layer + 56), l.tiles.height);
    EXPECT_EQ(DecodeCells(f, layer + 60, cells.size()), cells);
}

TEST(DataFileRoom, AssetLayerLists) {
    DataFileWriter w;
    RoomLayerDef& l = w.AddRoom("r").Layer("Assets", kLayerAssets, 0);
    SpriteElementDef s;
    s.name = "spr";
    s.sprite = 5;
    s.x = -3;
    s.angle = 45;
    l.assets.sprites = {s, s};
    TextElementDef t;
    t.name = "txt";
    t.text = "Hello";
    t.wrap = true;
    t.origin = 4;
    l.assets.texts = {t};
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    uint32_t layer = f.U32(f.U32(f.U32(f.Chunk("ROOM").data + 4) + 92) + 4);
    const uint32_t d = layer + 48;
    EXPECT_EQ(f.U32(d), 0u) << "no legacy tiles";
    EXPECT_EQ(f.U32(d + 8), 0u) << "no sequences";
    EXPECT_EQ(f.U32(d + 12), 0u) << "no particle systems";
    uint32_t sprites = f.U32(d + 4);
    ASSERT_EQ(f.U32(sprites), 2u);
    uint32_t sp = f.U32(sprites + 4);
    EXPECT_EQ(f.U32(sprites + 8), sp + 44) << "44-byte sprite records";
    EXPECT_EQ(f.TextAt(sp), "spr");
    EXPECT_EQ(f.I32(sp + 4), 5);
    EXPECT_EQ(f.I32(sp + 8), -3);
    EXPECT_EQ(f.U32(sp + 24), 0xFFFFFFFFu);
    EXPECT_EQ(f.F32(sp + 40), 45.0f);
    uint32_t texts = f.U32(d + 16);
    ASSERT_EQ(f.U32(texts), 1u);
    uint32_t tx = f.U32(texts + 4);
    EXPECT_EQ(f.TextAt(tx), "txt");
    EXPECT_EQ(f.TextAt(tx + 40), "Hello");
    EXPECT_EQ(f.U32(tx + 68), 1u);
    EXPECT_EQ(f.I32(tx + 76), 4);
}

} // namespace
