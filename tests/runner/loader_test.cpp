// Loading a written data file: the dispatch order and its console lines, the compiled code's
// binding, the global initialisation, and the table of damaged files.
#include <gmock/gmock.h>

#include <functional>

#include "base/timing.h"
#include "draw/draw_state.h"
#include "gfx/sprite.h"
#include "gfx/texture_pages.h"
#include "loader_fixture.h"
#include "runner/datafile/game_header.h"
#include "runner/datafile/optn.h"
#include "runner/game_options.h"
#include "runner/options.h"
#include "runner/scripts/script_prepare.h"
#include "runner/timeline/timeline_table.h"
#include "runtime/array.h"
#include "runtime/compiled_code.h"
#include "runtime/number_parse.h"
#include "world/collision_lists.h"
#include "world/frame_timing.h"
#include "world/instance.h"

using ::testing::HasSubstr;

namespace {

// The test game's compiled code: global initialisation prints a line, the script returns 7.
RValue& GlobalInit(BRObjectBase*, BRObjectBase*, RValue& result, int32_t, RValue**) {
    g_pDebugConsole->Output("global init ran\n");
    return result;
}
RValue& ScrHello(BRObjectBase*, BRObjectBase*, RValue& result, int32_t argc, RValue** args) {
    RValue_AssignReal(&result, 7 + (argc > 0 ? args[0]->val : 0));
    return result;
}
void PlayerCreate(BRObjectBase*, BRObjectBase*) {
    g_pDebugConsole->Output("player create ran\n");
}

NameSlot g_HelloSlot{"txl_Script_scr_hello", -1};
NameSlot g_ScoreSlot{"score", -1};
NameSlot g_HpSlot{"hp", -1};
NameSlot g_LivesSlot{"lives", 100004}; // an id given ahead of time
NameSlot* g_VariableSlots[] = {&g_ScoreSlot, &g_HpSlot, &g_LivesSlot, nullptr};
NameSlot g_CallHello{"txl_Script_scr_hello", -1};
NameSlot g_CallMethod{"method", -1};
NameSlot g_CallMissing{"no_such_function", 5};
NameSlot* g_FunctionSlots[] = {&g_CallHello, &g_CallMethod, &g_CallMissing, nullptr};

const CompiledFunctionEntry g_Rows[] = {
    {"txl_GlobalScript_init", CompiledRow_Script(GlobalInit), nullptr},
    {"txl_Script_scr_hello", CompiledRow_Script(ScrHello), &g_HelloSlot},
    {"txl_Object_obj_player_Create_0", CompiledRow_Event(PlayerCreate), nullptr},
};

CompiledCodeDescriptor TestDescriptor() {
    CompiledCodeDescriptor d;
    d.globalVariableCount = 1; // "score"
    d.instanceVariableCount = 8;
    d.functionCount = 3;
    d.variableSlots = g_VariableSlots;
    d.functionSlots = g_FunctionSlots;
    d.functions = g_Rows;
    return d;
}
const CompiledCodeDescriptor g_Descriptor = TestDescriptor();

datafile::DataFileWriter TestGame() {
    datafile::DataFileWriter w;
    w.SetCompiledFunctions(datafile::CompiledNamesOfRows(g_Rows, 3));
    w.Gen8().projectName = "LoaderTest";
    w.Gen8().displayName = "Loader Test";
    w.Options().constants = {{"@@SleepMargin", "4"}, {"@@VersionMajor", "2"}, {"colour", "red"}};
    w.AddScript("scr_hello");
    w.AddGlobalInit("txl_GlobalScript_init");
    w.AddTimeline("tl_intro");
    w.AddObject("obj_player").On(datafile::kEventCreate, 0, "txl_Object_obj_player_Create_0");
    w.AddRoom("rm_start").Instance(64, 64, "obj_player");
    return w;
}

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLoaderState();
        g_HelloSlot.id = -1;
        g_ScoreSlot.id = -1;
        g_HpSlot.id = -1;
        g_LivesSlot.id = 100004;
        g_CallHello.id = g_CallMethod.id = -1;
        g_CallMissing.id = 5;
        Runner_SetCompiledCode(&g_Descriptor);
    }
    void TearDown() override {
        ResetLoaderState();
        Game_FreeFileImage(); // no header or caption of this game stays for later tests
    }
    TempFolder folder;
};

TEST_F(LoaderTest, DispatchesEveryChunkInFileOrderWithItsLine) {
    const std::vector<uint8_t> bytes = TestGame().Build();
    const std::string path = folder.Write("data.win", bytes);
    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(path)) << DataFile_LastError();

    // The expected lines, from the file's own chunk table.
    std::string expected;
    std::vector<std::string> tags;
    for (uint32_t at = 8; at < bytes.size(); at += 8 + Word(bytes, at + 4)) {
        char line[128];
        const uint32_t size = Word(bytes, at + 4);
        snprintf(line, sizeof line, "Process Chunk: %.4s   %u  (%4.2fMB)\n",
                 reinterpret_cast<const char*>(&bytes[at]), size, size / 1048576.0);
        expected += line;
        tags.emplace_back(reinterpret_cast<const char*>(&bytes[at]), 4);
    }
    EXPECT_EQ(tags,
              (std::vector<std::string>{"GEN8", "OPTN", "SCPT", "GLOB", "TMLN", "OBJT", "ROOM", "STRG"}));
    std::string printed;
    for (size_t at = console.text.find("Process Chunk:"); at != std::string::npos;
         at = console.text.find("Process Chunk:", at + 1))
        printed += console.text.substr(at, console.text.find('\n', at) - at + 1);
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(console.Has("LoadGameData()\n"));
    EXPECT_TRUE(console.Has("Get Header Information\n"));
    EXPECT_TRUE(
        console.Has("Game..Math..Graphic..File..Resource..Interaction..3D..Particle..Misc..Time..DS..Sound.."
                    "Physics..Gamepad..Buffers..Networking..Shaders..Brelo..Multiplayer..Fini\n"));

    // What the loaders left behind.
    EXPECT_STREQ(g_GameProjectName, "LoaderTest");
    EXPECT_STREQ(g_GameDisplayName, "Loader Test");
    EXPECT_EQ(g_GameHeader.version, 17);
    EXPECT_EQ(g_GameHeader.gameSpeed, 60.0f);
    EXPECT_EQ(Script_Number(), 1);
    EXPECT_EQ(Script_Find("scr_hello"), 100000);
    EXPECT_EQ(Script_GlobalInitCount(), 1);
    EXPECT_TRUE(g_DataFile.deferred.empty());
    EXPECT_EQ(TimeLine_Find("tl_intro"), 0);
    EXPECT_EQ(g_GameOptions.versionMajor, 2);
    EXPECT_EQ(g_GameOptions.constantNames, std::vector<std::string>{"colour"});
}

TEST_F(LoaderTest, BindsNameSlotsAndPrintsTheLookupLine) {
    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(folder.Write("data.win", TestGame().Build()))) << DataFile_LastError();

    EXPECT_EQ(g_CallHello.id, 100000); // the script
    EXPECT_EQ(g_CallMethod.id, Function_Find("method"));
    EXPECT_GE(g_CallMethod.id, 0);
    EXPECT_EQ(g_CallMissing.id, -1);
    EXPECT_EQ(g_HelloSlot.id, 100000); // the row's own slot
    // Global "score" first, then the struct prototype's "toString" and its function object's
    // "length" (made with the global object), then "hp" by name; "lives" keeps the id it came with.
    EXPECT_EQ(g_ScoreSlot.id, 100000);
    EXPECT_EQ(Variable_FindId("length"), 100001);
    EXPECT_EQ(Variable_FindId("toString"), 100002);
    EXPECT_EQ(g_HpSlot.id, 100003);
    EXPECT_EQ(g_LivesSlot.id, 100004);
    EXPECT_STREQ(Variable_NameOfId(100004), "lives");
    EXPECT_STREQ(Variable_GlobalName(0), "score");
    EXPECT_THAT(console.text,
                ::testing::ContainsRegex("BRC lookup took [0-9]+ \\([0-9]+\\) \\([0-9]+\\) \\([0-9]+\\) ms "
                                         "with 3 userfuncs 3 patched funcs 3 vars\n"));
}

TEST_F(LoaderTest, GlobalInitialisationRunsAtPrepareAndScriptsRunById) {
    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(folder.Write("data.win", TestGame().Build()))) << DataFile_LastError();
    EXPECT_FALSE(console.Has("global init ran"));
    ASSERT_TRUE(PrepareGame());
    EXPECT_TRUE(console.Has("Script_Prepare() \n"));
    EXPECT_TRUE(console.Has("global init ran\n"));
    EXPECT_TRUE(console.Has("Finished PrepareGame() \n"));

    RValue arg;
    RValue_InitReal(&arg, 5);
    ScopedRValue result;
    EXPECT_TRUE(Script_Perform(100000, nullptr, nullptr, 1, result, &arg));
    EXPECT_EQ(result.val, 12);
    EXPECT_FALSE(Script_Perform(100001, nullptr, nullptr, 0, result, nullptr));
    EXPECT_FALSE(Script_Perform(Function_Count(), nullptr, nullptr, 0, result, nullptr));
    EXPECT_EQ(Script_FindByFunction(g_Rows[1].function), Script_Data(0));
}

TEST_F(LoaderTest, OptionsChunkSetsFlagsAndConstants) {
    datafile::DataFileWriter w = TestGame();
    w.Options().flags = 1ull << 31; // copy-on-write off, lax number parsing
    w.Options().windowColour = 0x123456;
    w.Options().constants.push_back({"@@DrawColour", "0xFF0000"});
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    EXPECT_FALSE(g_ArrayCopyOnWrite);
    EXPECT_FALSE(g_StrictNumberParsing);
    EXPECT_EQ(g_GameOptions.windowColour, 0xFF123456u);
    EXPECT_EQ(g_DrawState.colour, 0xFF0000u);
    EXPECT_EQ(g_DrawState.defaultColour, 0xFF0000u);
    EXPECT_FALSE(g_GameOptions.showCursor);
    // The defaults again for the tests that follow.
    DrawState_SetDefaultColour(0xFFFFFFFFu);
    g_DrawState.offsetX = g_DrawState.offsetY = 1.0f;
    g_ArrayCopyOnWrite = true;
    g_StrictNumberParsing = true;
}

// Each flag sets the one setting the engine reads: integer collision boxes (27), freezing while the
// window is inactive (15), Alt+Enter switching (9) and keeping the primitive offset (35).
TEST_F(LoaderTest, OptionFlagsSetWhatTheEngineReads) {
    const struct {
        uint64_t flags;
        bool integer, freeze, altEnter, offset;
    } cases[] = {
        {(1ull << 27) | (1ull << 15), true, true, false, false},
        {(1ull << 9) | (1ull << 35), false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        datafile::DataFileWriter w = TestGame();
        w.Options().flags = c.flags | (1ull << 29);
        g_DrawState.offsetX = g_DrawState.offsetY = 1.0f;
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
        EXPECT_EQ(g_CollisionCompatibility, c.integer);
        EXPECT_EQ(g_OptionFreezeWhenInactive, c.freeze);
        EXPECT_EQ(g_OptionFullscreenToggle, c.altEnter);
        EXPECT_EQ(g_DrawState.offsetX, c.offset ? 1.0f : 0.0f);
        EXPECT_EQ(g_DrawState.offsetY, c.offset ? 1.0f : 0.0f);

        // A 16-pixel mask mirrored at x = 100: whole pixels 84..99 with integer boxes, and a point
        // on the right edge hits; exact coordinates reach 100.
        const int32_t index = Sprite_AddNew("spr_box");
        CSprite* sprite = Sprite_Get(index);
        sprite->width = 16;
        sprite->height = 8;
        sprite->bboxRight = 15;
        sprite->bboxBottom = 7;
        sprite->collisionKind = SPRITE_COLLISION_BOX;
        sprite->frameCount = 1;
        CInstance instance(100, 50, 100001, -1, false);
        instance.SetSpriteIndex(index);
        instance.SetImageXScale(-1);
        instance.ComputeBoundingBox(false);
        EXPECT_FLOAT_EQ(instance.i_bbox.left, 84);
        EXPECT_FLOAT_EQ(instance.i_bbox.right, c.integer ? 99 : 100);
        EXPECT_TRUE(instance.CollidePoint(99, 50, true));
        Sprite_FreeAll();
        ResetLoaderState();
        Runner_SetCompiledCode(&g_Descriptor);
    }
    g_CollisionCompatibility = false;
    g_OptionFreezeWhenInactive = false;
    g_OptionFullscreenToggle = true;
    g_DrawState.offsetX = g_DrawState.offsetY = 1.0f;
}

TEST_F(LoaderTest, GameSpeedComesFromTheHeaderFromVersion14) {
    for (uint8_t version : {13, 14}) {
        datafile::DataFileWriter w = TestGame();
        w.Gen8().version = version;
        w.Gen8().gameSpeed = 50.0f;
        g_GameHeader = GameHeader{};
        Timing_SetFPS(0);
        ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
        EXPECT_EQ(g_GameHeader.gameSpeedFromHeader, version >= 14) << int(version);
        EXPECT_EQ(g_GameHeader.gameSpeed, version >= 14 ? 50.0f : 0.0f) << int(version);
        EXPECT_EQ(g_FrameTiming.fps.load(), version >= 14 ? 50.0 : 0.0) << int(version);
        ASSERT_TRUE(PrepareGame());
        EXPECT_EQ(g_FrameTiming.fps.load(), version >= 14 ? 50.0 : 60.0) << int(version);
        Timing_SetFPS(0);
    }
}

TEST_F(LoaderTest, OptionsIniBesideTheFileIsRead) {
    const std::string path = folder.Write("data.win", TestGame().Build());
    folder.WriteText("options.ini", "[DEFAULT]\nDebug=1\nTrace=True\n[Windows]\nSleepMargin=-3\n");
    ConsoleCapture console;
    ASSERT_TRUE(RunnerLoadGame(path.c_str()));
    EXPECT_TRUE(console.Has("INIFile " + folder.Path() + "/options.ini Exists, loading....\n"));
    EXPECT_TRUE(g_DebugMode);
    EXPECT_EQ(g_DebugFeatures, 0x40000002u);
    EXPECT_EQ(g_SleepMargin, 0);
    g_DebugMode = false;
    g_DebugFeatures = 0;
    g_ScriptTrace = false;
    g_SleepMargin = 10;
}

// Damaged files: each gives an error naming the file and what is wrong, and a failed load.
struct BadFile {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error; // part of the reported text
};

TEST_F(LoaderTest, DamagedFilesAreRefusedWithAnError) {
    const BadFile cases[] = {
        {"truncated", [](auto& b) { b.resize(b.size() / 2); }, "unexpected size"},
        {"FORM size one byte short", [](auto& b) { SetWord(b, 4, Word(b, 4) - 1); }, "unexpected size"},
        {"FORM size one byte long", [](auto& b) { SetWord(b, 4, Word(b, 4) + 1); }, "unexpected size"},
        {"not a FORM", [](auto& b) { b[0] = 'X'; }, "does not start with FORM"},
        {"too short for a header", [](auto& b) { b.resize(5); }, "too few for a FORM header"},
        {"unknown chunk",
         [](auto& b) {
             AppendChunk(b, "ZZZZ", {1, 2, 3, 4});
         },
         "unknown chunk ZZZZ"},
        {"chunk past the end", [](auto& b) { SetWord(b, ChunkData(b, "SCPT") - 4, 0x7FFFFFF0); },
         "past the end of the file"},
        {"chunk header cut off",
         [](auto& b) {
             AppendChunk(b, "DAFL", {});
             b.resize(b.size() - 2);
             SetWord(b, 4, b.size() - 8);
         },
         "cut off"},
        {"script count too large", [](auto& b) { SetWord(b, ChunkData(b, "SCPT"), 1000); },
         "lists 1000 scripts"},
        {"script record outside", [](auto& b) { SetWord(b, ChunkData(b, "SCPT") + 4, 0xFFFFFF00); },
         "outside the file"},
        {"script name outside", [](auto& b) { SetWord(b, Word(b, ChunkData(b, "SCPT") + 4), 0xFFFFFF00); },
         "outside the file"},
        {"text without terminator",
         [](auto& b) {
             AppendChunk(b, "DAFL", {'a', 'b', 'c', 'd'});
             SetWord(b, ChunkData(b, "GEN8") + 40, static_cast<uint32_t>(b.size() - 4));
         },
         "has no terminator"},
        {"string entry without terminator",
         [](auto& b) {
             AppendChunk(b, "DAFL", {'a', 'b', 'c', 'd'});
             SetWord(b, ChunkData(b, "STRG") + 4, static_cast<uint32_t>(b.size() - 8));
         },
         "has no terminator"},
        {"room order past the header", [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 128, 5000); },
         "room order"},
        {"room order entry past the room table",
         [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 132, 1000000000); }, "names room 1000000000"},
        {"negative room order entry", [](auto& b) { SetWord(b, ChunkData(b, "GEN8") + 132, 0xFFFFFF9C); },
         "names room -100"},
        {"options of another version", [](auto& b) { SetWord(b, ChunkData(b, "OPTN") + 4, 3); }, "version 3"},
        {"option constants past the chunk", [](auto& b) { SetWord(b, ChunkData(b, "OPTN") + 60, 99); },
         "99 constants"},
        {"GLOB count too large", [](auto& b) { SetWord(b, ChunkData(b, "GLOB"), 0x40000000); }, "GLOB"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        ResetLoaderState();
        Runner_SetCompiledCode(&g_Descriptor);
        std::vector<uint8_t> bytes = TestGame().Build();
        c.damage(bytes);
        const std::string path = folder.Write("bad.win", bytes);
        ConsoleCapture console;
        EXPECT_FALSE(LoadFile(path));
        EXPECT_THAT(DataFile_LastError(), HasSubstr(c.error));
        EXPECT_TRUE(console.Has("Error in data file " + path + ": ")) << console.text;
    }
}

TEST_F(LoaderTest, MissingFileIsNamed) {
    ConsoleCapture console;
    const std::string path = folder.Path() + "/missing.win";
    EXPECT_FALSE(RunnerLoadGame(path.c_str()));
    EXPECT_TRUE(console.Has("Unable to find game!!: " + path));
    EXPECT_FALSE(RunnerLoadGame(""));
    EXPECT_TRUE(console.Has("No game data file"));
}

TEST_F(LoaderTest, EmptyChunksArePrintedButNotLoaded) {
    std::vector<uint8_t> bytes = TestGame().Build();
    AppendChunk(bytes, "QQQQ", {}); // unknown, but empty: nothing to hand to a loader
    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(folder.Write("data.win", bytes))) << DataFile_LastError();
    EXPECT_TRUE(console.Has("Process Chunk: QQQQ   0  (0.00MB)\n"));
}

} // namespace

namespace {

TEST_F(LoaderTest, TexturePagesAndTheirEntries) {
    datafile::DataFileWriter w = TestGame();
    w.AddTexture({1, 7, 300, 200, 9, {1, 2, 3, 4, 5}});
    w.AddTexture({0, 0, 64, 32, 0, {}});
    std::vector<uint8_t> bytes = w.Build();
    const uint32_t txtr = ChunkData(bytes, "TXTR");
    const uint32_t count = Word(bytes, txtr);
    // A TPAG chunk (count, two entry offsets, two 22-byte entries) and a second TXTR over the same
    // records, so that the entries are patched: texture index 1, and 7 which has no page.
    std::vector<uint8_t> tpag(4 + 8 + 2 * 24, 0);
    const uint32_t tpagData = static_cast<uint32_t>(bytes.size() + 8);
    auto put = [&tpag](size_t at, uint32_t v) { memcpy(&tpag[at], &v, 4); };
    put(0, 2);
    put(4, tpagData + 12);
    put(8, tpagData + 36);
    tpag[12 + 20] = 1;
    tpag[36 + 20] = 7;
    AppendChunk(bytes, "TPAG", tpag);
    std::vector<uint8_t> again(4 + 4 * count);
    memcpy(again.data(), &bytes[txtr], again.size());
    AppendChunk(bytes, "TXTR", again);

    ConsoleCapture console;
    ASSERT_TRUE(LoadFile(folder.Write("data.win", bytes))) << DataFile_LastError();
    ASSERT_EQ(g_DataFile.textureIds.size(), 2u);
    // Bytes that are no image a texture reads: the page waits for its file, sized by the record.
    const TexturePage* page = TexturePage_Find(g_DataFile.textureIds[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->texture, nullptr);
    EXPECT_EQ(page->width, 300);
    EXPECT_EQ(page->height, 200);
    EXPECT_FLOAT_EQ(page->texelWidth, 1.0f / 300);
    EXPECT_EQ(page->dataFilePage, 0);
    EXPECT_EQ(page->mipLevels, 7);
    EXPECT_EQ(page->groupFile, 9);
    EXPECT_EQ(page->group, -1);
    EXPECT_EQ(TexturePage_Find(g_DataFile.textureIds[1])->dataFilePage, 1);
    const uint8_t* image = Game_FileImage();
    EXPECT_EQ(image[tpagData + 12 + 20], g_DataFile.textureIds[1]);
    EXPECT_EQ(image[tpagData + 36 + 20], 7);
    EXPECT_TRUE(console.Has("what!!!!\n"));

    // Image data outside the file.
    SetWord(bytes, Word(bytes, txtr + 4) + 24, 0xFFFFFF00);
    EXPECT_FALSE(LoadFile(folder.Write("bad.win", bytes)));
    EXPECT_THAT(DataFile_LastError(), HasSubstr("image data"));
}

TEST_F(LoaderTest, AScriptWithoutItsRowFailsThePreparation) {
    datafile::DataFileWriter w = TestGame();
    w.Data().code.push_back({"txl_Script_scr_orphan", std::nullopt}); // a row the program does not have
    w.AddScript("scr_orphan");
    ASSERT_TRUE(LoadFile(folder.Write("data.win", w.Build()))) << DataFile_LastError();
    ConsoleCapture console;
    EXPECT_FALSE(PrepareGame());
    EXPECT_TRUE(console.Has("COMPILATION ERROR in Script: txl_Script_scr_orphan\n"));
    EXPECT_TRUE(console.Has("Failed to compile the scripts.\n"));
}

} // namespace
