// One play request, as the runner hands it to the audio library (Audio_SoundPlay), with the
// defaults every play built-in starts from.
#pragma once

#include <cstdint>

struct SoundPlayParams {
    int32_t kind = 0;   // 0 plain, 1 at a position, 2 on an emitter
    int32_t sound = -1; // sound, buffer sound, queue or stream id
    double priority = 0;
    bool loop = false;
    double gain = 1.0;
    double offset = -1.0; // start in seconds; -1 the sound's own start
    double pitch = 1.0;
    int32_t listenerMask = 1;
    float x = 0, y = 0, z = 0;                                  // kind 1
    float falloffRef = 0, falloffMax = 0, falloffFactor = 1.0f; // kind 1
    int32_t emitter = -1;                                       // kind 2
};
