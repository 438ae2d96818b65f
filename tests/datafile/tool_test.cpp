// datafile_tool and the manifest: the tool writes the bytes the library writes for the same
// game, and bad manifests are refused with the line at fault.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "datafile/datafile_writer.h"
#include "datafile/file_view.h"
#include "datafile/manifest.h"

using namespace datafile;

namespace {

// tools/datafile/example.manifest, written with the library.
DataFileWriter ExampleGame() {
    DataFileWriter w;
    w.SetCompiledFunctions({"txl_GlobalScript_init", "txl_Script_scr_hello", "txl_Script_scr_add",
                            "txl_Object_obj_base_Step_0", "txl_Object_obj_player_Create_0",
                            "txl_Object_obj_player_Collision_obj_wall", "txl_Timeline_tl_intro_0",
                            "txl_Timeline_tl_intro_30", "txl_Room_rm_start_Create",
                            "txl_Instance_rm_start_player_Create", "txl_Script_scr_game_end"});
    Gen8Header& h = w.Gen8();
    h.projectName = "Example";
    h.displayName = "Example Game";
    h.windowWidth = 800;
    h.windowHeight = 600;
    h.optionFlags = 0x60;
    h.gameSpeed = 60;
    h.gameIdWords[0] = 4242;
    h.roomOrder = std::vector<int32_t>{0, 2};
    w.Options().flags = 0x20000210;
    w.Options().windowColour = 0x00302010;
    w.Options().constants = {{"@@SleepMargin", "2"}, {"@@VersionMajor", "1"}, {"note", "kept as text"}};
    w.AddScript("scr_hello");
    w.AddScript("scr_add");
    w.AddScriptGap();
    w.AddGlobalInit("txl_GlobalScript_init");
    w.AddGameEnd("txl_Script_scr_game_end");
    w.AddTimeline("tl_intro").Moment(0, "txl_Timeline_tl_intro_0").Moment(30, "txl_Timeline_tl_intro_30");

    ObjectDef& base = w.AddObject("obj_base");
    base.visible = false;
    base.On(kEventStep, 0, "txl_Object_obj_base_Step_0");
    ObjectDef& wall = w.AddObject("obj_wall");
    wall.solid = true;
    wall.depth = 10;
    wall.physics.enabled = true;
    wall.physics.shape = 1;
    wall.physics.density = 0;
    wall.physics.friction = 0.5f;
    wall.physics.vertices = {{0, 0}, {32, 0}, {32, 32}, {0, 32}};
    ObjectDef& player = w.AddObject("obj_player");
    player.sprite = 2;
    player.parent = "obj_base";
    player.depth = -10;
    player.On(kEventCreate, 0, "txl_Object_obj_player_Create_0")
        .OnCollision("obj_wall", "txl_Object_obj_player_Collision_obj_wall");

    RoomDef& start = w.AddRoom("rm_start");
    start.caption = "The start";
    start.width = 800;
    start.height = 600;
    start.speed = 60;
    start.creationCode = "txl_Room_rm_start_Create";
    RoomViewDef& view = start.views.emplace_back();
    view.visible = true;
    view.wview = 400;
    view.hview = 300;
    view.wport = 800;
    view.hport = 600;
    view.object = "obj_player";
    start.enableViews = true;
    start.Layer("Instances", kLayerInstances, 0);
    RoomLayerDef& back = start.Layer("Backdrop", kLayerBackground, 1000);
    back.background.colour = 0xFF203040;
    back.background.stretch = true;
    RoomLayerDef& ground = start.Layer("Ground", kLayerTiles, 500);
    ground.tiles = {0, 4, 2, {1, 1, 1, 2, 0, 0, 0, 0}};
    RoomInstanceDef& p = start.Instance(64, 64, "obj_player");
    p.layer = "Instances";
    p.creationCode = "txl_Instance_rm_start_player_Create";
    RoomInstanceDef& floor = start.Instance(0, 568, "obj_wall");
    floor.layer = "Instances";
    floor.xscale = 25;
    w.AddRoomGap();
    RoomDef& end = w.AddRoom("rm_end");
    end.caption = "The end";
    end.persistent = true;
    end.physicsWorld = true;
    end.gravityX = 1;
    end.gravityY = 20;
    end.pixToMeters = 0.05f;
    return w;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(DataFileTool, WritesTheLibrarysBytesForTheExampleManifest) {
    std::string out = testing::TempDir() + "datafile_tool_example.win";
    std::remove(out.c_str());
    std::string command =
        std::string(DATAFILE_TOOL) + " " + DATAFILE_EXAMPLE_DIR + "/example.manifest " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> fromTool = ReadBytes(out);
    std::vector<uint8_t> fromLibrary = ExampleGame().Build();
    EXPECT_EQ(fromTool.size(), fromLibrary.size());
    EXPECT_TRUE(fromTool == fromLibrary);
    FileView f(fromTool);
    EXPECT_EQ(f.TextAt(f.Chunk("GEN8").data + 100), "Example Game");
    std::remove(out.c_str());
}

TEST(DataFileTool, FailsWithoutWritingOnABadManifest) {
    std::string dir = testing::TempDir();
    std::string manifest = dir + "datafile_tool_bad.manifest", out = dir + "datafile_tool_bad.win";
    std::ofstream(manifest) << "compiled txl_Script_a\nscript b\n";
    std::remove(out.c_str());
    std::string command = std::string(DATAFILE_TOOL) + " " + manifest + " " + out + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadBytes(out).empty());
    std::remove(manifest.c_str());
}

struct ManifestErrorCase {
    const char* text;
    const char* error;
};

const ManifestErrorCase kManifestErrors[] = {
    {"bogus 1\n", "1: unknown keyword \"bogus\""},
    {"\nversion 300\n", "2: \"300\" is out of range"},
    {"version 0x\n", "1: \"0x\" is not a number"},
    {"object a\n  depth ten\nend\n", "2: \"ten\" is not a number"},
    {"object a\n  solid 2\nend\n", "2: \"2\" is not 0, 1, true or false"},
    {"object a\n  event Wobble 0 c\nend\n", "2: unknown event type \"Wobble\""},
    {"object a\n  depth 1\n", "2: object opened on line 1 has no \"end\""},
    {"room r\n  instance o 1\nend\n", "2: instance: missing argument 3"},
    {"room r\n  instance o 1 2 scale=3\nend\n", "2: unknown key \"scale\""},
    {"room r\n  layer L sky\nend\n", "2: unknown layer type \"sky\""},
    {"header\n  project \"Unclosed\nend\n", "2: unterminated quoted text"},
    {"header\n  room_order rm_nowhere\nend\n", "room_order: no room is named \"rm_nowhere\""},
    {"compiled_list missing.txt\n", "1: cannot read the compiled list"},
    {"script_gap extra\n", "1: script_gap takes 0 argument(s)"},
    {"shader sh_a v.glsl\n", "1: shader takes a name and the vertex and pixel files"},
    {"shader sh_a missing.vsh missing.fsh\n",
     "1: cannot read the shader source \"/nonexistent/missing.vsh\""},
};

TEST(DataFileManifest, RefusesBadLinesNamingTheLine) {
    for (const ManifestErrorCase& c : kManifestErrors) {
        DataFileWriter w;
        std::string error;
        EXPECT_FALSE(ParseManifest(c.text, "/nonexistent", w, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << "\n-> " << error;
    }
}

TEST(DataFileManifest, ShadersTakeTheirStagesFromFilesBesideTheManifest) {
    const std::string dir = testing::TempDir();
    const std::string vertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const std::string pixel = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    std::ofstream(dir + "manifest_shader.vsh") << vertex;
    std::ofstream(dir + "manifest_shader.fsh") << pixel;
    DataFileWriter w;
    std::string error;
    ASSERT_TRUE(ParseManifest("shader sh_a manifest_shader.vsh manifest_shader.fsh kind=1\nshader_gap\n", dir,
                              w, error))
        << error;
    ASSERT_EQ(w.Data().shaders.size(), 2u);
    const ShaderDef& s = *w.Data().shaders[0];
    EXPECT_EQ(s.name, "sh_a");
    EXPECT_EQ(s.kind, 1u);
    EXPECT_EQ(s.vertexSource, vertex);
    EXPECT_EQ(s.pixelSource, pixel);
    EXPECT_EQ(w.Data().shaders[1], nullptr);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(w.TryBuild(bytes, error)) << error;
    std::remove((dir + "manifest_shader.vsh").c_str());
    std::remove((dir + "manifest_shader.fsh").c_str());
}

TEST(DataFileManifest, QuotesEscapesCommentsAndWords) {
    DataFileWriter w;
    std::string error;
    const char* text = "header  # the header\n"
                       "    project \"A \\\"quoted\\\" name # not a comment\"\n"
                       "    flags 0xFFFFFFFF\n"
                       "    option_flags2 0x8000000000000004\n"
                       "end\n"
                       "object o\n"
                       "    depth -0x10\n"
                       "end\n"
                       "room r\n"
                       "    instance o -5 7 colour=-1 angle=12.5 layer=\"My layer\"\n"
                       "end\n";
    ASSERT_TRUE(ParseManifest(text, "", w, error)) << error;
    EXPECT_EQ(w.Gen8().projectName, "A \"quoted\" name # not a comment");
    EXPECT_EQ(w.Gen8().optionFlags, 0xFFFFFFFFu);
    EXPECT_EQ(w.Gen8().optionFlags2, 0x8000000000000004ull);
    EXPECT_EQ(w.Data().objects[0]->depth, -16);
    const RoomInstanceDef& i = w.Data().rooms[0]->instances[0];
    EXPECT_EQ(i.x, -5);
    EXPECT_EQ(i.colour, 0xFFFFFFFFu);
    EXPECT_EQ(i.angle, 12.5f);
    EXPECT_EQ(i.layer, "My layer");
}

TEST(DataFileCompiledList, TextFormRoundTripsAndRefusesRepeats) {
    CompiledNames names;
    std::string error;
    ASSERT_TRUE(ParseCompiledNames("# rows\ntxl_a\n\n  txl_b \r\n", names, error)) << error;
    EXPECT_EQ(names, (CompiledNames{"txl_a", "txl_b"}));
    CompiledNames again;
    ASSERT_TRUE(ParseCompiledNames(FormatCompiledNames(names), again, error));
    EXPECT_EQ(again, names);
    EXPECT_EQ(CompiledIndexOf(names, "txl_b"), 1);
    EXPECT_EQ(CompiledIndexOf(names, "txl_c"), -1);

    EXPECT_FALSE(ParseCompiledNames("txl_a\ntxl_b\ntxl_a\n", names, error));
    EXPECT_EQ(error, "line 3: \"txl_a\" repeats line 1");
    EXPECT_FALSE(ParseCompiledNames("txl a\n", names, error));
    EXPECT_EQ(error, "line 1: a compiled-function name holds blanks");
}

// The runner's table rows and an X-macro list give the writer the same code indices.
struct FakeRow {
    const char* name;
    void* entry;
    void* slot;
};
#define TEST_COMPILED_FUNCTIONS(X) X(txl_GlobalScript_init) X(txl_Script_scr_a) X(txl_Script_scr_b)

TEST(DataFileCompiledList, RowsAndTheXMacroListGiveTheSameCodeIndices) {
    static const char* const kNames[] = {TEST_COMPILED_FUNCTIONS(DATAFILE_COMPILED_NAME)};
    const FakeRow rows[] = {{"txl_GlobalScript_init", nullptr, nullptr},
                            {"txl_Script_scr_a", nullptr, nullptr},
                            {"txl_Script_scr_b", nullptr, nullptr}};
    CompiledNames fromMacro(std::begin(kNames), std::end(kNames));
    EXPECT_EQ(fromMacro, CompiledNamesOfRows(rows, 3));

    DataFileWriter w;
    w.SetCompiledFunctions(fromMacro);
    w.AddScript("scr_b");
    w.AddScript("scr_a");
    std::vector<uint8_t> bytes = w.Build();
    FileView f(bytes);
    uint32_t scpt = f.Chunk("SCPT").data;
    EXPECT_EQ(f.I32(f.U32(scpt + 4) + 4), 2);
    EXPECT_EQ(f.I32(f.U32(scpt + 8) + 4), 1);
}

} // namespace
