// The per-step image advance of an instance.
#include <cmath>

#include "gfx/sprite.h"
#include "runner/step/update.h"
#include "world/event/event.h"
#include "world/event/perform_event.h"
#include "world/frame_timing.h"
#include "world/instance.h"

void Instance_AdvanceImage(CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->i_spriteindex);
    float index = instance->i_imageindex;
    if (!sprite) {
        instance->i_imageindex = index + instance->i_imagespeed;
        return;
    }
    // Sprites whose frames a sequence drives advance through their sequence here once sequences
    // exist.
    if (sprite->playbackSpeedType == SPRITE_SPEED_PER_SECOND) {
        const double fps = Timing_GetFPS();
        if (fps != 0) index += static_cast<float>(sprite->playbackSpeed / fps * instance->i_imagespeed);
    } else {
        index += instance->i_imagespeed * sprite->playbackSpeed;
    }
    instance->i_imageindex = index;

    const int32_t n = instance->GetImageNumber();
    if (n == 0) return;
    const float frames = static_cast<float>(n);
    float wrapped;
    if (index >= frames) {
        wrapped = std::fmod(index, frames);
    } else if (index < 0) {
        wrapped = std::fmod(index, frames);
        if (wrapped < 0) wrapped += frames;
    } else {
        return;
    }
    instance->i_imageindex = wrapped;
    // The frames taken off, so DrawSelf in this step can draw the frame the index would have had.
    instance->i_imagewrapoffset += index - wrapped;
    PerformEventGuarded(instance, instance, EVENT_OTHER, OTHER_ANIMATION_END);
}
