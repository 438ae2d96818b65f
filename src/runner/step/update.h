// The step of one frame: every instance of the current room through the fixed order of event
// stages, with the deferred changes applied between stages; it returns as soon as a room change
// is requested. The order is written once, in Runner_Update.
#pragma once

class CInstance;

void Runner_Update();
// The per-step image advance: image_index moves by image_speed times the sprite's playback speed
// (per frame, or per second divided by the game speed) and wraps into the frame count; a wrap
// performs Animation End (7, 7).
void Instance_AdvanceImage(CInstance* instance);
