// A skeleton sprite in a running game: a written data file's object shows a skeleton sprite and
// draws itself by default. Its Animation Update event (Other 58) runs in every frame it is drawn,
// its animation event (Other 59) once when the pose passes the key at 0.5 s with the event's keys
// in event_data, and event_data reads -1 outside that event.
#include <cstdio>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "io/ds_map.h"
#include "skeleton_game_fixture.h"
#include "world/frame_timing.h"

namespace {

TXL_VAR(event_data);

struct Heard {
    std::vector<int> updates;      // the frame of each Animation Update event
    std::vector<std::string> hits; // "name track integer float string" of each animation event
    std::vector<double> eventDataInStep;
    int frame = 0;

    void clear() { *this = Heard{}; }
};
Heard& Log() {
    static Heard heard;
    return heard;
}

TXL_EVENT(skel, Step_0) {
    TXL_ENTER_EVENT(skel, Step_0);
    ++Log().frame;
    Log().eventDataInStep.push_back(c.Self(v_event_data).Get().Real());
}
TXL_EVENT(skel, Other_58) {
    TXL_ENTER_EVENT(skel, Other_58);
    Log().updates.push_back(Log().frame);
}
TXL_EVENT(skel, Other_59) {
    TXL_ENTER_EVENT(skel, Other_59);
    // The map's values as ds_map_find_value reads them.
    const int32_t map = c.Self(v_event_data).Get().Int();
    auto text = [&](const char* key) {
        txl::Value v;
        if (!DsMap_FindValue(map, key, &v)) return std::string("(none)");
        if ((v.kind & KIND_MASK) == VALUE_STRING) return std::string(v.Text());
        char number[32];
        snprintf(number, sizeof number, "%g", v.Real());
        return std::string(number);
    };
    Log().hits.push_back(text("name") + " " + text("track") + " " + text("integer") + " " + text("float") +
                         " " + text("string"));
}

#define SKELETON_GAME_FUNCTIONS(X)                                                                           \
    X(txl_Object_skel_Step_0) X(txl_Object_skel_Other_58) X(txl_Object_skel_Other_59)
const CompiledFunctionEntry kRows[] = {SKELETON_GAME_FUNCTIONS(TXL_ROW)};

// "walk" lasts 1 s and fires "hit" at 0.5 s.
std::string Json() {
    datafile::SkeletonDef s = skeleton_game::OneRegion();
    s.events = {{"hit", 7, 0.25f, "ouch"}};
    datafile::SkeletonEventKeyDef hit;
    hit.time = 0.5f;
    hit.name = "hit";
    s.animations = {{"walk", {skeleton_game::RootTurn(1)}, {hit}}};
    return datafile::SkeletonJsonText(s);
}

class SkeletonGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseRows(kRows, std::size(kRows), Log());
    }
};

TEST_F(SkeletonGameTest, AnInstanceDrawnRaisesAnimationUpdateEachFrameAndItsEventOnce) {
    datafile::DataFileWriter w = NewGame(kRows, std::size(kRows));
    skeleton_game::AddSprite(w, "spr_skeleton", Json());
    datafile::ObjectDef& o = w.AddObject("skel");
    o.sprite = 0;
    o.On(datafile::kEventStep, 0, "txl_Object_skel_Step_0")
        .On(datafile::kEventOther, 58, "txl_Object_skel_Other_58")
        .On(datafile::kEventOther, 59, "txl_Object_skel_Other_59");
    w.AddRoom("rm_main").Instance(32, 32, "skel");
    Start(w);

    // One loop of the animation: its frames pass 0.5 s once.
    const int frames = static_cast<int>(Timing_GetFPS());
    ASSERT_GT(frames, 2);
    Frames(frames);
    std::vector<int> expected;
    for (int f = 1; f <= frames; ++f) expected.push_back(f);
    EXPECT_EQ(Log().updates, expected) << "Animation Update once in every frame drawn";
    ASSERT_EQ(Log().hits.size(), 1u);
    EXPECT_EQ(Log().hits[0], "hit 0 7 0.25 ouch");
    for (double v : Log().eventDataInStep) EXPECT_EQ(v, -1);
}

} // namespace
