// The step of one frame: every instance of the current room through the fixed order of event
// stages, with the deferred changes applied between stages; it returns as soon as a room change
// is requested.
#pragma once

void Runner_Update();
