// The step's image advance: wrapping into the sprite's frames and the frames a wrap takes off,
// which DrawSelf adds back in the same step.
#include <gtest/gtest.h>

#include "gfx/sprite.h"
#include "runner/step/update.h"
#include "world/instance.h"

namespace {

TEST(ImageAdvanceTest, AWrapAddsTheWholeFramesTakenOffToTheWrapOffset) {
    CSprite* sprite = Sprite_Get(Sprite_AddNew("spr_wrap"));
    sprite->frameCount = 4;
    sprite->playbackSpeedType = SPRITE_SPEED_PER_FRAME;
    sprite->playbackSpeed = 1;
    auto* instance = new CInstance(0, 0, 100001, -1, false);
    instance->i_spriteindex = sprite->index;
    const struct {
        float index, speed, offsetBefore;
        float indexAfter, offsetAfter;
    } cases[] = {
        {1.0f, 1.0f, 0.0f, 2.0f, 0.0f},   // no wrap
        {3.5f, 1.0f, 0.0f, 0.5f, 4.0f},   // past the end
        {1.0f, 10.0f, 0.0f, 3.0f, 8.0f},  // two turns at once
        {0.5f, -1.0f, 0.0f, 3.5f, -4.0f}, // before the start
        {3.5f, 1.0f, 4.0f, 0.5f, 8.0f},   // not consumed yet: added to
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index + c.speed);
        instance->i_imageindex = c.index;
        instance->i_imagespeed = c.speed;
        instance->i_imagewrapoffset = c.offsetBefore;
        Instance_AdvanceImage(instance);
        EXPECT_FLOAT_EQ(instance->i_imageindex, c.indexAfter);
        EXPECT_FLOAT_EQ(instance->i_imagewrapoffset, c.offsetAfter);
    }
    Sprite_FreeAll();
}

} // namespace
