// The skeleton built-ins called from a compiled Step event of a running game whose object shows a
// skeleton sprite of a written data file: image_index restarted by an animation started at once,
// frames and positions at the game's speed, and the getters that pose first.
#include <string>
#include <vector>

#include "game_fixture.h"
#include "skeleton_game_fixture.h"
#include "world/frame_timing.h"

namespace {

TXL_VAR(image_index);
TXL_FUNC(skeleton_animation_set);
TXL_FUNC(skeleton_animation_get);
TXL_FUNC(skeleton_animation_get_frames);
TXL_FUNC(skeleton_animation_get_frame);
TXL_FUNC(skeleton_animation_set_frame);
TXL_FUNC(skeleton_animation_get_position);
TXL_FUNC(skeleton_animation_set_position);
TXL_FUNC(skeleton_slot_colour_set);
TXL_FUNC(skeleton_slot_colour_get);

struct Heard {
    std::string animation;
    std::vector<double> values; // in the order the Step event reads them
    int frame = 0;
    int fps = 0; // the game's frames per second, as the built-ins read it
    void clear() { *this = Heard{}; }
};
Heard& Log() {
    static Heard heard;
    return heard;
}

TXL_EVENT(man, Step_0) {
    TXL_ENTER_EVENT(man, Step_0);
    if (++Log().frame != 3) return;
    std::vector<double>& v = Log().values;
    const int fps = Log().fps = static_cast<int>(Timing_GetFPS());
    v.push_back(c.Call(f_skeleton_animation_set, "run").Real());
    v.push_back(c.Self(v_image_index).Get().Real());
    Log().animation = c.Call(f_skeleton_animation_get).Text();
    v.push_back(c.Call(f_skeleton_animation_get_frames, "run").Real());
    c.Call(f_skeleton_animation_set_position, 0, 1.25);
    v.push_back(c.Call(f_skeleton_animation_get_frame, 0).Real());
    c.Call(f_skeleton_animation_set_position, 0, -0.25);
    v.push_back(c.Call(f_skeleton_animation_get_frame, 0).Real());
    c.Call(f_skeleton_animation_set_frame, 0, fps - 1);
    v.push_back(c.Call(f_skeleton_animation_get_position, 0).Real());
    c.Call(f_skeleton_slot_colour_set, "body", 0x007FFF, 1);
    v.push_back(c.Call(f_skeleton_slot_colour_get, "body").Real());
}

#define SKELETON_FUNCTIONS_GAME(X) X(txl_Object_man_Step_0)
const CompiledFunctionEntry kRows[] = {SKELETON_FUNCTIONS_GAME(TXL_ROW)};

// "walk" and "run" each last `seconds`.
std::string Json(float seconds) {
    datafile::SkeletonDef s = skeleton_game::OneRegion();
    for (const char* name : {"walk", "run"})
        s.animations.push_back({name, {skeleton_game::RootTurn(seconds)}, {}});
    return datafile::SkeletonJsonText(s);
}

class SkeletonFunctionsGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
};

TEST_F(SkeletonFunctionsGameTest, AnAnimationStartedAtOnceRestartsImageIndexAndPositionsUseTheGameSpeed) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    skeleton_game::AddSprite(w, "spr_man", Json(1));
    datafile::ObjectDef& o = w.AddObject("man");
    o.sprite = 0;
    o.On(datafile::kEventStep, 0, "txl_Object_man_Step_0");
    w.AddRoom("rm_main").Instance(32, 32, "man");
    Start(w);
    Frames(3); // image_index has moved on by then

    EXPECT_EQ(Log().animation, "run");
    ASSERT_EQ(Log().values.size(), 7u);
    EXPECT_EQ(Log().values[0], 1);
    EXPECT_EQ(Log().values[1], 0) << "image_index after an animation started without a mix";
    // The animations last 1 s: as many frames as the game has a second.
    const int fps = Log().fps;
    ASSERT_GT(fps, 4);
    EXPECT_EQ(Log().values[2], fps);
    EXPECT_NEAR(Log().values[3], fps / 4, 1e-3) << "position 1.25";
    EXPECT_NEAR(Log().values[4], fps - fps / 4, 1e-3) << "position -0.25";
    EXPECT_EQ(Log().values[5], double(fps - 1) / fps);
    EXPECT_EQ(Log().values[6], 4278222847.0);
}

} // namespace
