// The voices the least null device plays (audio_sound.cpp owns them).
//
// LEAST(audio): the library's voice pool replaces this table.
#pragma once

#include <cstdint>
#include <vector>

struct LeastVoice {
    int32_t id = -1;
    int32_t queue = -1;
    float gain = 1.0f;
    double carryFrames = 0; // a part of a sample frame owed from the last update
};

// Voices playing, in the order started; a voice leaves when stopped or when its queue runs dry.
std::vector<LeastVoice>& AudioVoices();
