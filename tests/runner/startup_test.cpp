// The start-up stages run in-process on the null window: what "Create Window" takes from the
// header the data file carries.
#include <cstring>

#include "base/memory_manager.h"
#include "game_fixture.h"
#include "platform/shared_block/shared_block.h"
#include "runner/window/main_window.h"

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

} // namespace
