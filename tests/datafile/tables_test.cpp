// OPTN, SCPT, GLOB, TXEN, TMLN and OBJT, read back byte by byte.
#include <unistd.h>

#include <cstdlib>

#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"

using namespace datafile;

namespace {

const CompiledNames kRows = {
    "txl_GlobalScript_init",            // 0
    "txl_Script_scr_one",               // 1
    "txl_Script_scr_two",               // 2
    "txl_Object_obj_a_Create_0",        // 3
    "txl_Object_obj_a_Collision_obj_b", // 4
    "txl_Object_obj_b_Step_2",          // 5
    "txl_Timeline_tl_0",                // 6
    "txl_Timeline_tl_5",                // 7
    "txl_Script_scr_end",               // 8
};

// An action list: a count, the offset of the first action record, whose code index is at 32.
int32_t ActionCode(const FileView& f, uint32_t list) {
    EXPECT_EQ(f.U32(list), 1u);
    return f.I32(f.U32(list + 4) + 32);
}

TEST(DataFileTables, OptionsChunk) {
    DataFileWriter w;
    w.Options().flags = 0x1F0000210ull;
    w.Options().windowColour = 0x00112233;
    w.Options().constants = {{"@@SleepMargin", "3"}, {"@@DrawColour", "0xFF0000"}};
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo o = f.Chunk("OPTN");
    EXPECT_LT(f.I32(o.data), 0) << "the marker";
    EXPECT_EQ(f.U32(o.data + 4), 2u);
    EXPECT_EQ(f.U64(o.data + 8), 0x1F0000210ull);
    EXPECT_EQ(f.U32(o.data + 20), 0x00112233u);
    EXPECT_EQ(f.U32(o.data + 60), 2u);
    EXPECT_EQ(f.TextAt(o.data + 64), "@@SleepMargin");
    EXPECT_EQ(f.TextAt(o.data + 68), "3");
    EXPECT_EQ(f.TextAt(o.data + 72), "@@DrawColour");
    EXPECT_EQ(f.TextAt(o.data + 76), "0xFF0000");
    EXPECT_EQ(o.size, 80u);
}

TEST(DataFileTables, ScriptsNameTheirCompiledRows) {
    DataFileWriter w;
    w.SetCompiledFunctions(kRows);
    w.AddScript("scr_two");
    w.AddScriptGap();
    w.AddScript("scr_one");
    w.AddScript("scr_alias", "txl_Script_scr_one"); // a script bound to another row by name
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo s = f.Chunk("SCPT");
    ASSERT_EQ(f.U32(s.data), 4u);
    EXPECT_EQ(f.U32(s.data + 8), 0u) << "the gap";
    struct Expect {
        uint32_t slot;
        const char* name;
        int32_t code;
    };
    for (Expect e : {Expect{0, "txl_Script_scr_two", 2}, Expect{2, "txl_Script_scr_one", 1},
                     Expect{3, "txl_Script_scr_alias", 1}}) {
        uint32_t record = f.U32(s.data + 4 + 4 * e.slot);
        EXPECT_EQ(f.TextAt(record), e.name);
        EXPECT_EQ(f.I32(record + 4), e.code) << e.name;
    }
}

TEST(DataFileTables, GlobalInitialisationAndGameEndLists) {
    DataFileWriter w;
    w.SetCompiledFunctions(kRows);
    w.AddGlobalInit("txl_GlobalScript_init");
    w.AddGlobalInit(2);
    w.AddGameEnd("txl_Script_scr_end");
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo glob = f.Chunk("GLOB");
    EXPECT_EQ(glob.size, 12u);
    EXPECT_EQ(f.U32(glob.data), 2u);
    EXPECT_EQ(f.I32(glob.data + 4), 0);
    EXPECT_EQ(f.I32(glob.data + 8), 2);
    ChunkInfo txen = f.Chunk("TXEN");
    EXPECT_EQ(f.U32(txen.data), 1u);
    EXPECT_EQ(f.I32(txen.data + 4), 8);
}

TEST(DataFileTables, TimelinesCarryMomentsWithActionLists) {
    DataFileWriter w;
    w.SetCompiledFunctions(kRows);
    w.AddTimelineGap();
    w.AddTimeline("tl").Moment(0, "txl_Timeline_tl_0").Moment(5, "txl_Timeline_tl_5").Moment(9, -1);
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo t = f.Chunk("TMLN");
    ASSERT_EQ(f.U32(t.data), 2u);
    EXPECT_EQ(f.U32(t.data + 4), 0u);
    uint32_t entry = f.U32(t.data + 8);
    EXPECT_EQ(f.TextAt(entry), "tl");
    ASSERT_EQ(f.U32(entry + 4), 3u);
    const int32_t times[] = {0, 5, 9}, codes[] = {6, 7, -1};
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(f.I32(entry + 8 + 8 * k), times[k]);
        EXPECT_EQ(ActionCode(f, f.U32(entry + 12 + 8 * k)), codes[k]);
    }
}

// Reads the event lists of an object record from `events` (the list count).
std::vector<std::tuple<int32_t, int32_t, int32_t>> ReadEvents(const FileView& f, uint32_t events) {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> result; // (type, number, code)
    uint32_t types = f.U32(events);
    EXPECT_EQ(types, 15u);
    for (uint32_t t = 0; t < types; ++t) {
        uint32_t list = f.U32(events + 4 + 4 * t);
        for (uint32_t k = 0; k < f.U32(list); ++k) {
            uint32_t record = f.U32(list + 4 + 4 * k);
            result.emplace_back(t, f.I32(record), ActionCode(f, record + 4));
        }
    }
    return result;
}

DataFileWriter ObjectGame(uint8_t version) {
    DataFileWriter w;
    w.Gen8().version = version;
    w.SetCompiledFunctions(kRows);
    ObjectDef& a = w.AddObject("obj_a");
    a.sprite = 4;
    a.visible = false;
    a.managed = true;
    a.solid = true;
    a.depth = -7;
    a.persistent = true;
    a.parent = "obj_b";
    a.mask = 9;
    a.physics.enabled = true;
    a.physics.sensor = true;
    a.physics.shape = 2;
    a.physics.density = 0.25f;
    a.physics.restitution = 0.5f;
    a.physics.group = -3;
    a.physics.linearDamping = 0.75f;
    a.physics.angularDamping = 1.5f;
    a.physics.friction = 0.125f;
    a.physics.awake = false;
    a.physics.kinematic = true;
    a.physics.vertices = {{1, 2}, {3, 4}, {5, 6}};
    a.On(kEventCreate, 0, "txl_Object_obj_a_Create_0")
        .OnCollision("obj_b", "txl_Object_obj_a_Collision_obj_b");
    w.AddObjectGap();
    w.AddObject("obj_b").On(kEventStep, 2, "txl_Object_obj_b_Step_2");
    return w;
}

TEST(DataFileTables, ObjectRecordWithPhysicsAndEvents) {
    std::vector<uint8_t> bytes = ObjectGame(17).Build();
    FileView f(bytes);
    ChunkInfo o = f.Chunk("OBJT");
    ASSERT_EQ(f.U32(o.data), 3u);
    EXPECT_EQ(f.U32(o.data + 8), 0u) << "the gap";
    uint32_t a = f.U32(o.data + 4);
    EXPECT_EQ(f.TextAt(a), "obj_a");
    const int32_t words[] = {4, 0, 1, 1, -7, 1, 2, 9, 1, 1, 2}; // sprite .. shape
    for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(f.I32(a + 4 + 4 * i), words[i]) << "word " << 4 + 4 * i;
    EXPECT_EQ(f.F32(a + 48), 0.25f);
    EXPECT_EQ(f.F32(a + 52), 0.5f);
    EXPECT_EQ(f.I32(a + 56), -3);
    EXPECT_EQ(f.F32(a + 60), 0.75f);
    EXPECT_EQ(f.F32(a + 64), 1.5f);
    EXPECT_EQ(f.U32(a + 68), 3u);
    EXPECT_EQ(f.F32(a + 72), 0.125f);
    EXPECT_EQ(f.U32(a + 76), 0u);
    EXPECT_EQ(f.U32(a + 80), 1u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.F32(a + 84 + 4 * i), float(i + 1));
    using E = std::tuple<int32_t, int32_t, int32_t>;
    EXPECT_EQ(ReadEvents(f, a + 108), (std::vector<E>{{0, 0, 3}, {4, 2, 4}}))
        << "collision with obj_b = index 2";

    uint32_t b = f.U32(o.data + 12);
    EXPECT_EQ(f.TextAt(b), "obj_b");
    EXPECT_EQ(f.I32(b + 28), -1) << "no parent";
    EXPECT_EQ(f.U32(b + 36), 0u) << "no physics";
    EXPECT_EQ(ReadEvents(f, b + 84), (std::vector<E>{{3, 2, 5}}));
}

TEST(DataFileTables, ObjectPhysicsBlockByFormatVersion) {
    // Below 9 the vertices follow the vertex count; below 6 there is no physics block at all.
    struct Case {
        uint8_t version;
        uint32_t firstVertexAt; // 0: no physics block
        uint32_t eventsAt;
    } cases[] = {{9, 84, 108}, {8, 72, 96}, {6, 72, 96}, {5, 0, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version));
        std::vector<uint8_t> bytes = ObjectGame(c.version).Build();
        FileView f(bytes);
        uint32_t a = f.U32(f.Chunk("OBJT").data + 4);
        if (c.firstVertexAt) {
            EXPECT_EQ(f.U32(a + 68), 3u);
            EXPECT_EQ(f.F32(a + c.firstVertexAt), 1.0f);
        }
        EXPECT_EQ(ReadEvents(f, a + c.eventsAt).size(), 2u);
    }
}

} // namespace

namespace {

TEST(DataFileTables, TexturePagesPointAtTheirData) {
    DataFileWriter w;
    TextureDef with;
    with.flags = 1;
    with.mipLevels = 44;
    with.width = 256;
    with.height = 128;
    with.groupFile = 20;
    with.data = {0x89, 'P', 'N', 'G', 1, 2, 3};
    w.AddTexture(with);
    TextureDef without;
    without.width = 64;
    without.height = 32;
    w.AddTexture(without);
    w.AddTexture(with);
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo t = f.Chunk("TXTR");
    ASSERT_EQ(f.U32(t.data), 3u);
    uint32_t first = f.U32(t.data + 4);
    const uint32_t words[] = {1, 44, 7, 256, 128, 20};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.U32(first + 4 * i), words[i]) << "word " << 4 * i;
    uint32_t data = f.U32(first + 24);
    EXPECT_EQ(data % 4, 0u);
    for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(f.U8(data + i), with.data[i]);
    uint32_t second = f.U32(t.data + 8);
    EXPECT_EQ(second, first + 28) << "28-byte records";
    EXPECT_EQ(f.U32(second + 8), 0u);
    EXPECT_EQ(f.U32(second + 24), 0u) << "no data in the file";
    uint32_t third = f.U32(t.data + 12);
    EXPECT_NE(f.U32(third + 24), data) << "each texture its own data";
    EXPECT_EQ(f.U8(f.U32(third + 24) + 6), 3);
}

} // namespace

namespace {

TEST(DataFileTables, TextureGroupsListTheirTextsAndListsAndWriteTheirPageFiles) {
    DataFileWriter w;
    w.AddTexture({0, 0, 8, 8, 0, {}});
    w.AddTexture({0, 0, 8, 8, 3, {}});
    w.AddTextureGroup({"world", "pages", ".png", 1, {0, 1}, {7}, {}, {}, {{0, {1, 2, 3}}, {3, {4}}}});
    w.AddTextureGroup({"Default", "", "", 0, {}, {}, {2}, {5, 6}, {}});
    const std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    const ChunkInfo t = f.Chunk("TGIN");
    EXPECT_EQ(f.U32(t.data), 1u) << "version";
    ASSERT_EQ(f.U32(t.data + 4), 2u);
    const uint32_t world = f.U32(t.data + 8), plain = f.U32(t.data + 12);
    EXPECT_EQ(plain, world + 32) << "32-byte entries";
    EXPECT_EQ(f.TextAt(world), "world");
    EXPECT_EQ(f.TextAt(world + 4), "pages");
    EXPECT_EQ(f.TextAt(world + 8), ".png");
    EXPECT_EQ(f.U32(world + 12), 1u);
    const uint32_t textures = f.U32(world + 16);
    EXPECT_EQ(f.U32(textures), 2u);
    EXPECT_EQ(f.U32(textures + 8), 1u);
    EXPECT_EQ(f.U32(f.U32(world + 20) + 4), 7u);
    EXPECT_EQ(f.U32(world + 24), 0u) << "an empty list is none";
    EXPECT_EQ(f.U32(plain + 4), 0u) << "an empty directory is none";
    EXPECT_EQ(f.U32(f.U32(plain + 28) + 8), 6u);
    // The page's group file number is the TXTR record's word 20.
    EXPECT_EQ(f.U32(f.U32(f.Chunk("TXTR").data + 8) + 20), 3u);

    char pattern[] = "/tmp/skarrow_pages_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    std::string error;
    ASSERT_TRUE(w.WritePageFiles(folder, error)) << error;
    for (const char* name : {"/pages/world_0.png", "/pages/world_3.png"}) {
        const std::string path = folder + name;
        EXPECT_EQ(access(path.c_str(), R_OK), 0) << path;
        unlink(path.c_str());
    }
    rmdir((folder + "/pages").c_str());
    rmdir(folder.c_str());

    w.AddTextureGroup({"broken", "", ".png", 1, {9}, {}, {}, {}, {}});
    std::vector<uint8_t> out;
    EXPECT_FALSE(w.TryBuild(out, error));
    EXPECT_NE(error.find("texture 9 is not in TXTR"), std::string::npos) << error;
}

} // namespace
