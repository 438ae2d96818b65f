// The start-up stages run in-process on the null window: what "Create Window" takes from the
// header the data file carries.
#include <cstring>

#include "base/memory_manager.h"
#include "game_fixture.h"
#include "gfx/skeleton_sprite.h"
#include "platform/shared_block/shared_block.h"
#include "runner/window/main_window.h"
#include "runtime/error_show.h"
#include "runtime/string_record.h"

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

} // namespace
