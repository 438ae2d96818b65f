// The start-up stages run in-process on the null window: what "Create Window" takes from the
// header the data file carries, and where the start-up's progress lines go.
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/console.h"
#include "base/memory_manager.h"
#include "game_fixture.h"
#include "gfx/skeleton_sprite.h"
#include "platform/shared_block/shared_block.h"
#include "runner/command_line.h"
#include "runner/window/main_window.h"
#include "runtime/error_show.h"
#include "runtime/string_record.h"
#include "world/variable_builtin.h"

namespace {

class StartUpTest : public GameTest {
protected:
    // Runs the start-up stages on the written file as the program would.
    void StartUp(const datafile::DataFileWriter& game) {
        const std::string path = folder_.Write("data.win", game.Build());
        g_DataFilePath = static_cast<char*>(MemMgr_Alloc(path.size() + 1));
        memcpy(g_DataFilePath, path.c_str(), path.size() + 1);
        g_ExitCode = 0;
        Runner_StartUp();
    }
    void TearDown() override {
        Runner_GameEnd();
        MemMgr_Free(g_DataFilePath);
        g_DataFilePath = nullptr;
        g_ExitCode = 0;
        GameTest::TearDown();
    }
};

TEST_F(StartUpTest, TheWindowAndBackBufferTakeTheHeadersSize) {
    datafile::DataFileWriter w;
    w.Gen8().windowWidth = 800;
    w.Gen8().windowHeight = 600;
    w.AddRoom("rm_only");
    StartUp(w);
    ASSERT_EQ(g_ExitCode, 0);
    ASSERT_NE(MainWindow_Get(), nullptr);
    int width = 0, height = 0;
    MainWindow_Get()->GetClientSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(g_pSharedRunnerBlock->clientWidth, 800);
    EXPECT_EQ(g_pSharedRunnerBlock->clientHeight, 600);
}

TEST_F(StartUpTest, SkeletonSpritesThatFailedAreCountedOnceTheGameHasLoaded) {
    datafile::DataFileWriter w;
    w.AddRoom("rm_only");
    for (const char* name : {"spr_broken", "spr_worse"}) {
        datafile::SpriteDef& s = w.AddSprite(name);
        s.version = 1;
        s.type = 2;
        s.skeleton.kind = 2;
        s.skeleton.json = "{";
        s.skeleton.atlas = "page p.png 4 4\n";
    }
    Error_SetLastText("");
    StartUp(w);
    ASSERT_EQ(g_ExitCode, 0);
    EXPECT_EQ(SkeletonSprite_ErrorCount(), 2);
    RefCountedString* last = Error_AcquireLastText();
    ASSERT_NE(last, nullptr);
    const std::string text(last->text, RefString_Length(last));
    RefString_Release(last);
    EXPECT_NE(
        text.find("Spine Errors Detected: 2 errors found - last error:\nSpine Error Detected: spr_worse - "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\n see console output for further errors"), std::string::npos) << text;
    SkeletonSprite_ResetErrors();
}

// Every destination a console line can reach: standard output, the debugger output stream
// (standard error here), the output hook, and the files of -output and -debugoutput.
class ProgressLinesTest : public StartUpTest {
protected:
    struct Seen {
        std::string out, debugger, hooked, outputFile, debugFile;
    };
    Seen StartUpCapturing(const datafile::DataFileWriter& game, const char* commandLine) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Runner_ParseCommandLine(commandLine); // its banner joins the captured text
        // The working directory's lines print once a process, at the first load: as at a fresh start.
        Variable_BuiltIn_ForgetWorkingDirectory();
        g_OutputDebugString = true;
        Hooked().clear();
        Console_SetOutputHook([](const char* text) { Hooked() += text; });
        StartUp(game);
        Seen seen;
        seen.debugger = testing::internal::GetCapturedStderr();
        seen.out = testing::internal::GetCapturedStdout();
        seen.hooked = Hooked();
        seen.outputFile = Read(g_OutputFileName);
        seen.debugFile = Read(g_DebugOutputFileName);
        return seen;
    }
    void TearDown() override {
        Console_SetOutputHook(nullptr);
        g_OutputDebugString = false;
        Console_SetStartupOutput(false);
        for (char** name : {&g_OutputFileName, &g_DebugOutputFileName}) {
            if (*name) unlink(*name);
            MemMgr_Free(*name);
            *name = nullptr;
        }
        StartUpTest::TearDown();
    }
    static std::string& Hooked() {
        static std::string text;
        return text;
    }
    static std::string Read(const char* path) {
        if (!path) return "";
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static datafile::DataFileWriter Game() {
        datafile::DataFileWriter w;
        w.Gen8().projectName = "ProgressTest";
        w.AddRoom("rm_only");
        return w;
    }
    std::string LogPath(const char* name) { return folder_.Path() + "/" + name; }

    // The progress lines of the start-up (as printed, with their fixed beginnings).
    static constexpr const char* kLines[] = {"Create Error Form\n",
                                             "RunnerLoadGame: ",
                                             "####!!!!$$$$$$ pwd - ",
                                             "RunnerLoadGame() - ",
                                             "BRG Game launching. Game file: ",
                                             "Checking if INIFile exists at ",
                                             "Loaded File ",
                                             "Get Resolution\n",
                                             "Get Header Information\n",
                                             "Fini\n",
                                             "ID_STRG\n",
                                             "Create Window\n",
                                             "AdjustWindowRectEx\n",
                                             "RegisterClassEx\n",
                                             "CreateWindowEx\n",
                                             "Init Graphics\n",
                                             "GR_D3D_Init()\n",
                                             "Tileset_InitTextures()\n",
                                             "Sprite_InitTextures()\n",
                                             "IO Init\n",
                                             "Process Messages\n",
                                             "Splash!\n",
                                             "Start Frame\n",
                                             "Part Create Textures\n",
                                             "Debug Init Remote Interface\n",
                                             "VM Init\n",
                                             "Wallpaper Network\n",
                                             "Create Load Form\n",
                                             "Do The Work\n",
                                             "LoadGameData()\n",
                                             "initialise everything! ",
                                             "Process Chunk: "};
};

TEST_F(ProgressLinesTest, WithoutDebugOutputNoProgressLineReachesAnyOutput) {
    const std::string output = LogPath("output.log");
    const std::string command = "skarrow -output " + output;
    const Seen seen = StartUpCapturing(Game(), command.c_str());
    ASSERT_EQ(g_ExitCode, 0);
    ASSERT_NE(MainWindow_Get(), nullptr);
    EXPECT_NE(seen.out.find("Entering main loop."), std::string::npos); // the error console still prints
    for (const char* line : kLines) {
        for (const std::string* where : {&seen.out, &seen.debugger, &seen.hooked, &seen.outputFile})
            EXPECT_EQ(where->find(line), std::string::npos) << line;
    }
}

TEST_F(ProgressLinesTest, DebugOutputPrintsThemEverywhereInStageOrder) {
    const std::string debug = LogPath("debug.log");
    const std::string command = "skarrow -debugoutput " + debug;
    const Seen seen = StartUpCapturing(Game(), command.c_str());
    ASSERT_EQ(g_ExitCode, 0);
    for (const std::string* where : {&seen.out, &seen.debugger, &seen.hooked, &seen.debugFile}) {
        size_t at = 0;
        for (const char* line : kLines) {
            const size_t found = where->find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            at = found;
        }
    }
}

} // namespace
