// The FORM container, the string table, chunk presence and the writer's build errors.
#include <set>

#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"

using namespace datafile;

namespace {

DataFileWriter SmallGame() {
    DataFileWriter w;
    w.SetCompiledFunctions({"txl_GlobalScript_init", "txl_Script_scr_a", "txl_Object_obj_a_Create_0"});
    w.Gen8().projectName = "Small";
    w.AddScript("scr_a");
    w.AddGlobalInit("txl_GlobalScript_init");
    w.AddObject("obj_a").On(kEventCreate, 0, "txl_Object_obj_a_Create_0");
    w.AddRoom("rm_a").Instance(1, 2, "obj_a");
    return w;
}

TEST(DataFileContainer, ChunksFollowEachOtherInOrderOnWordBoundaries) {
    std::vector<uint8_t> bytes = SmallGame().Build();
    FileView f(bytes);
    std::vector<std::string> tags;
    for (const ChunkInfo& c : f.Chunks()) {
        tags.push_back(c.tag);
        EXPECT_EQ(c.data % 4, 0u) << c.tag;
        EXPECT_EQ(c.size % 4, 0u) << c.tag;
        EXPECT_GT(c.size, 0u) << c.tag;
    }
    // No CODE, VARI, FUNC, TXEN or TXTR: the game has no byte code, game-end code or textures.
    EXPECT_EQ(tags,
              (std::vector<std::string>{"GEN8", "OPTN", "SCPT", "GLOB", "TMLN", "OBJT", "ROOM", "STRG"}));
    // The tag is the four letters as a little-endian word.
    EXPECT_EQ(f.U32(8), 0x384E4547u);
}

TEST(DataFileContainer, TextReferencesPointBehindTheLengthWordOfAStringTableEntry) {
    DataFileWriter w = SmallGame();
    w.AddRoom("obj_a"); // a room named like the object: one string-table entry for both
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    ChunkInfo strg = f.Chunk("STRG");
    std::set<uint32_t> textOffsets;
    uint32_t count = f.U32(strg.data);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = f.U32(strg.data + 4 + 4 * i);
        EXPECT_EQ(entry % 4, 0u);
        EXPECT_GE(entry, strg.data + 4 + 4 * count);
        EXPECT_LT(entry, strg.data + strg.size);
        textOffsets.insert(entry + 4);
    }
    std::vector<std::string> texts = f.StringTable();
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size()) << "texts repeat";

    ChunkInfo objt = f.Chunk("OBJT");
    ChunkInfo room = f.Chunk("ROOM");
    uint32_t objectName = f.U32(f.U32(objt.data + 4));
    uint32_t secondRoomName = f.U32(f.U32(room.data + 8));
    const uint32_t refs[] = {f.U32(f.Chunk("GEN8").data + 40), f.U32(f.U32(f.Chunk("SCPT").data + 4)),
                             objectName, f.U32(f.U32(room.data + 4)), secondRoomName};
    for (uint32_t ref : refs) EXPECT_TRUE(textOffsets.count(ref)) << "reference " << ref;
    EXPECT_EQ(objectName, secondRoomName);
    EXPECT_EQ(f.Text(objectName), "obj_a");
}

TEST(DataFileContainer, PinnedStringsComeFirstByIndex) {
    DataFileWriter w = SmallGame();
    EXPECT_EQ(w.StringIndex("hello"), 0);
    EXPECT_EQ(w.StringIndex("world"), 1);
    EXPECT_EQ(w.StringIndex("hello"), 0);
    std::vector<uint8_t> bytes = w.Build();
    std::vector<std::string> texts = FileView(bytes).StringTable();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "hello");
    EXPECT_EQ(texts[1], "world");
    EXPECT_EQ(bytes, w.Build()) << "a second build writes the same bytes";
}

TEST(DataFileContainer, AnEmptyGameStillHasItsTables) {
    // OBJT is written even without objects: the runner adds its internal object while loading it.
    std::vector<uint8_t> bytes = DataFileWriter().Build();
    FileView f(bytes);
    for (const char* tag : {"SCPT", "TMLN", "OBJT", "ROOM"}) {
        ChunkInfo c = f.Chunk(tag);
        EXPECT_EQ(c.size, 4u) << tag;
        EXPECT_EQ(f.U32(c.data), 0u) << tag;
    }
}

struct BuildErrorCase {
    const char* what;
    void (*setUp)(DataFileWriter&);
    const char* message;
};

const BuildErrorCase kBuildErrors[] = {
    {"unknown code name", [](DataFileWriter& w) { w.AddScript("missing"); },
     "script \"txl_Script_missing\": no code row is named \"txl_Script_missing\""},
    {"code index past the table", [](DataFileWriter& w) { w.AddGlobalInit(3); },
     "GLOB entry 0: code index 3 is past the 3 rows of the code table"},
    {"unknown object", [](DataFileWriter& w) { w.AddRoom("r").Instance(0, 0, "obj_missing"); },
     "no object is named \"obj_missing\""},
    {"unknown collision target",
     [](DataFileWriter& w) { w.AddObject("o").OnCollision("obj_missing", "txl_Script_scr_a"); },
     "no object is named \"obj_missing\""},
    {"object name as a non-collision number",
     [](DataFileWriter& w) {
         w.AddObject("o").events.push_back({kEventStep, Ref("o"), Ref()});
     },
     "only collision events take an object name"},
    {"repeated instance id",
     [](DataFileWriter& w) {
         RoomDef& r = w.AddRoom("r");
         r.Instance(0, 0, -1).id = 100005;
         r.Instance(0, 0, -1).id = 100005;
     },
     "instance id 100005 repeats"},
    {"instance id below 100000", [](DataFileWriter& w) { w.AddRoom("r").Instance(0, 0, -1).id = 99999; },
     "instance id 99999 is below 100000"},
    {"missing instance layer", [](DataFileWriter& w) { w.AddRoom("r").Instance(0, 0, -1).layer = "Nowhere"; },
     "no instance layer is named \"Nowhere\""},
    {"nine views", [](DataFileWriter& w) { w.AddRoom("r").views.resize(9); }, "more than 8 views"},
    {"tile cells not matching the size",
     [](DataFileWriter& w) {
         RoomLayerDef& l = w.AddRoom("r").Layer("t", kLayerTiles, 0);
         l.tiles.width = 2;
         l.tiles.height = 2;
         l.tiles.cells = {1, 2, 3};
     },
     "3 tile cells for 2 x 2"},
    {"repeated row name", [](DataFileWriter& w) { w.AddCode("txl_Script_scr_a"); },
     "code rows 1 and 3 share the name \"txl_Script_scr_a\""},
    {"variable used outside byte code",
     [](DataFileWriter& w) {
         w.AddVariable("v").uses.push_back({"txl_Script_scr_a", 0});
     },
     "the row has no byte code"},
};

TEST(DataFileContainer, GamesThatDoNotResolveFailToBuildWithTheReason) {
    for (const BuildErrorCase& c : kBuildErrors) {
        DataFileWriter w;
        w.SetCompiledFunctions({"txl_GlobalScript_init", "txl_Script_scr_a", "txl_Object_o_Create_0"});
        c.setUp(w);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(w.TryBuild(bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

} // namespace
