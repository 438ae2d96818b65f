// What the video player needs from layers above gfx, filled at start-up. An empty audio hook
// answers as no audio engine (the video plays without sound); an empty frame-time hook as a clock
// that does not move.
#pragma once

#include <cstdint>

struct VideoPlayerHooks {
    // The audio engine's play queues and voices (Audio_RegisterHooks).
    // A play queue: 16-bit signed samples (format 4), the rate, layout 0 mono or 1 stereo -> its id, -1.
    int32_t (*queueCreate)(int32_t format, int32_t sampleRate, int32_t channels) = nullptr;
    // Appends `length` bytes at `offset` of a buffer of the buffer table -> -1 when refused.
    int32_t (*queueBuffer)(int32_t queue, int32_t bufferIndex, int32_t offset, int32_t length) = nullptr;
    bool (*queueFree)(int32_t queue) = nullptr;
    // Buffers queued and not yet played.
    int32_t (*queueGetNumBuffers)(int32_t queue) = nullptr;
    // Plays a queue with the default play parameters but priority and gain -> the voice, -1.
    int32_t (*queuePlay)(int32_t queue, double priority, double gain) = nullptr;
    bool (*soundIsPlaying)(int32_t voice) = nullptr;
    void (*soundStop)(int32_t voice) = nullptr;
    // time 0 applies the gain at once.
    void (*soundSetGain)(int32_t voice, float gain, int32_t milliseconds) = nullptr;

    // The host's measure of the frame's elapsed time in microseconds (Runner_RegisterHooks).
    int64_t (*frameElapsedMicros)() = nullptr;
};

extern VideoPlayerHooks g_VideoPlayerHooks;
