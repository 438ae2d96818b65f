// A dynamic texture group in a running game, drawn through offscreen OpenGL: an object draws an
// entry of a page whose file lies beside the data file. The first frame shows the fallback texture
// lent to the page; within 8 frames the page's own pixels, read and decoded in the background.
#include <unistd.h>

#include <climits>
#include <thread>

#include "base/job_manager.h"
#include "draw/user_primitive.h"
#include "game_fixture.h"
#include "gfx/render_state.h"
#include "gfx/texture.h"
#include "gfx/texture_game_fixture.h"
#include "gfx/texture_groups.h"
#include "gfx/texture_load_manager.h"
#include "gfx/texture_pages.h"
#include "gfx/vertex_builder.h"
#include "platform/gpu/gpu.h"

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu; // as read back: bytes R, G, B, A
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

using gfx_test::RawImage;
using gfx_test::SolidPng;

// Draw: TPAG entry 1 (on the dynamic group's first page) over the top-left 16 x 16 pixels.
TXL_EVENT(show, Draw_0) {
    TXL_ENTER_EVENT(show, Draw_0);
    const FileView& v = g_DataFile.view;
    const auto entry = reinterpret_cast<intptr_t>(v.Base() + v.U32(g_DataFile.tpag + 4 + 4 * 1));
    GR_Draw_PrimitiveBegin(5, entry);
    GR_Draw_VertexTexture(0, 0, 0, 0);
    GR_Draw_VertexTexture(16, 0, 1, 0);
    GR_Draw_VertexTexture(0, 16, 0, 1);
    GR_Draw_VertexTexture(16, 16, 1, 1);
    GR_Draw_PrimitiveEnd();
}

#define TEXTURE_GAME_FUNCTIONS(X) X(txl_Object_show_Draw_0)

const CompiledFunctionEntry kRows[] = {TEXTURE_GAME_FUNCTIONS(TXL_ROW)};

class TextureGroupGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows));
        // The game is prepared before the display starts here: the states it saves are the
        // defaults, whatever a game started earlier in this process left.
        RenderStateManager::ResetForTest();
        setenv("SKARROW_GPU", "gl", 1);
        ASSERT_NE(getcwd(savedDirectory_, sizeof savedDirectory_), nullptr);
        // The page files lie beside the data file, in the folder the game runs in.
        ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    }
    void TearDown() override {
        GameTest::TearDown();
        if (*savedDirectory_) EXPECT_EQ(chdir(savedDirectory_), 0);
        for (const char* name : {"dyn_0.png", "dyn_1.png"}) unlink((folder_.Path() + "/" + name).c_str());
        setenv("SKARROW_GPU", "null", 1);
    }

    // One frame after the background jobs queued so far have finished, as a frame's time would
    // let them (the test frames do not wait).
    void Frame() {
        while (g_pJobManager->PendingJobs() > 0) {
            g_pJobManager->RunMainThreadJobs(0);
            std::this_thread::yield();
        }
        Frames(1);
    }

    static uint32_t TopLeft() {
        VertexBuilder_Flush();
        int32_t format = 0;
        uint8_t* block = GR_Screen_GrabRect(0, 0, 16, 16, &format);
        uint32_t texel = 0;
        if (block) memcpy(&texel, block + (8 * 16 + 8) * 4, 4);
        MemMgr_Free(block);
        return texel;
    }

    char savedDirectory_[PATH_MAX] = {};
};

TEST_F(TextureGroupGame, APageOfADynamicGroupShowsThePlaceholderThenItsOwnPixels) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    w.AddTexture({0, 0, 4, 4, 0, RawImage(4, 4, kMagenta)});
    w.AddTexture({0, 0, 8, 8, 0, {}});
    w.AddTexture({0, 0, 8, 8, 1, {}});
    w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    w.AddPageEntry({0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 1});
    w.AddEmbeddedImage("__fallbacktexture_4", 0);
    w.AddTextureGroup({"Default", "", ".png", 0, {0}, {}, {}, {}, {}});
    w.AddTextureGroup(
        {"dyn", "", ".png", 1, {1, 2}, {}, {}, {}, {{0, SolidPng(8, kRed)}, {1, SolidPng(8, kGreen)}}});
    w.AddObject("obj_show").On(datafile::kEventDraw, 0, "txl_Object_show_Draw_0");
    w.AddRoom("rm_main").Instance(0, 0, "obj_show");
    std::string error;
    ASSERT_TRUE(w.WritePageFiles(folder_.Path(), error)) << error;
    Start(w);
    if (strcmp(GR_D3D_Device->BackendName(), "gl") != 0) GTEST_SKIP() << "no OpenGL device here";

    Frames(1);
    EXPECT_EQ(TopLeft(), kMagenta) << "the fallback texture is lent to the page";
    std::vector<uint32_t> shown;
    for (int frame = 2; frame <= 8 && (shown.empty() || shown.back() != kRed); ++frame) {
        Frame();
        shown.push_back(TopLeft());
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), kRed) << "the page's own pixels within 8 frames";
    for (uint32_t texel : shown) EXPECT_TRUE(texel == kMagenta || texel == kRed) << std::hex << texel;
    for (int frame = 0; frame < 4; ++frame) Frame();
    EXPECT_EQ(TopLeft(), kRed);
    EXPECT_EQ(TheTextureLoadManager().textureRequests.count + TheTextureLoadManager().groupRequests.count, 0)
        << "every request finished and was freed";
    EXPECT_EQ(TextureGroup_GetStatus(1), 3);
}

} // namespace
