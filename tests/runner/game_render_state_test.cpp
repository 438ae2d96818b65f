// The render states around game starts: the states saved when the game is prepared come back at
// each game start, with one entry on the GPU state stack; the header picks the sampler filters;
// each start draws in the options' draw colour; a restart also resets the text state, which makes
// the draw opaque again.
#include "draw/draw_entries.h"
#include "draw/draw_state.h"
#include "game_fixture.h"
#include "gfx/render_state.h"
#include "gfx/text/text.h"

namespace {

class GameRenderStateTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(nullptr, 0);
    }
};

TEST_F(GameRenderStateTest, EachGameStartReturnsToThePreparedStates) {
    datafile::DataFileWriter w = NewGame(nullptr, 0);
    w.Gen8().optionFlags |= 0x8; // interpolate between texels
    w.AddRoom("rm_only");
    RenderStateManager::ResetSamplerStates(false);
    Start(w);
    EXPECT_EQ(RenderStateManager::StackDepth(), 1);
    EXPECT_TRUE(GR_GetTextureInterpolation());
    const uint32_t prepared = RenderStateManager::GetRenderState(RS_STENCILREF);

    RenderStateManager::SetRenderState(RS_STENCILREF, prepared + 9);
    RenderStateManager::SetSamplerState(0, SS_MAGFILTER, 0);
    g_RoomChangeCode = ROOM_CHANGE_RESTART_GAME;
    Frames(1);
    EXPECT_EQ(g_CurrentRoom, 0);
    EXPECT_EQ(RenderStateManager::StackDepth(), 1);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILREF), prepared);
    EXPECT_TRUE(GR_GetTextureInterpolation());
}

TEST_F(GameRenderStateTest, EachGameStartDrawsInTheDefaultColourAndARestartResetsTheTextState) {
    datafile::DataFileWriter w = NewGame(nullptr, 0);
    w.Options().constants.push_back({"@@DrawColour", "0xFF00FF00"});
    w.AddRoom("rm_only");
    Start(w);
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF00FF00u);

    DrawSetColour(0x123456);
    DrawSetAlpha(0.5f);
    Text_SetHalign(2);
    g_RoomChangeCode = ROOM_CHANGE_RESTART_GAME;
    Frames(1);
    EXPECT_EQ(GR_Draw_GetColour(), 0xFF00FF00u);
    EXPECT_EQ(g_DrawState.alpha, 255);
    EXPECT_EQ(Text_GetHalign(), 0);
    DrawSetAlpha(1.0f);
    DrawState_SetDefaultColour(0xFFFFFFFFu);
}

} // namespace
