// Play queues: sound supplied in buffers of the buffer table and played in the order queued.
//
// LEAST(audio): the queue table of the audio library stands here until the library itself (its
// buffer queues, voices and mixer) is built. A queue copies the bytes it is given; the least null
// device (null_device.h) plays them out in real time. No queue events are posted and the buffers'
// in-use counts are not touched.
#pragma once

#include <cstdint>
#include <vector>

// Queue ids: 200000 and up.
constexpr int32_t AUDIO_QUEUE_ID_BASE = 200000;

// A queue of 16-bit signed (format 4) or unsigned 8-bit (format 1) samples at a rate of 8000 to
// 48000, channels 0 mono, 1 stereo, 2 three-dimensional (played as mono) -> its id, -1 refused.
int32_t Audio_QueueCreate(int32_t format, int32_t sampleRate, int32_t channels);
// Appends `length` bytes at `offset` of a buffer -> 0, -1 when refused (with its message).
int32_t Audio_QueueBuffer(int32_t queue, int32_t bufferIndex, int32_t offset, int32_t length);
// Frees a queue, stopping what plays it -> false for an id that names no queue.
bool Audio_QueueFree(int32_t queue);
// Buffers queued and not yet played out (0 for an unknown id).
int32_t Audio_QueueGetNumBuffers(int32_t queue);

// For tests: the bytes queued and not yet played, in playing order.
std::vector<uint8_t> Audio_QueuePending(int32_t queue);
// Every queue freed (game end, tests).
void Audio_QueueFreeAll();

// What the null device and the voices use of a queue.
struct AudioQueueFormat {
    int32_t bytesPerFrame;
    int32_t sampleRate;
};
bool AudioQueue_Format(int32_t queue, AudioQueueFormat* format);
// Plays up to `bytes` from the head of a queue -> the bytes played; buffers played out leave it.
int64_t AudioQueue_Consume(int32_t queue, int64_t bytes);
// Nothing left to play (true for an unknown id).
bool AudioQueue_Empty(int32_t queue);
