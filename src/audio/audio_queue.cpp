#include "audio/audio_queue.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "audio/audio_sound.h"
#include "audio/null_device.h"
#include "io/buffer.h"
#include "io/buffer_table.h"
#include "runtime/error_report.h"

namespace {

struct Queue {
    AudioQueueFormat format;
    std::deque<std::vector<uint8_t>> buffers;
    size_t headPlayed = 0; // bytes of the first buffer already played
};

std::vector<std::unique_ptr<Queue>> g_Queues;

Queue* Find(int32_t id) {
    const int64_t slot = int64_t(id) - AUDIO_QUEUE_ID_BASE;
    if (slot < 0 || slot >= int64_t(g_Queues.size())) return nullptr;
    return g_Queues[size_t(slot)].get();
}

// LEAST(audio): the audio library's error report (raised while throw-on-error is set) comes with
// the library; until then the refusals are warnings.
int32_t Refuse(const char* message) {
    ReportWarning("Error: %s", message);
    return -1;
}

} // namespace

int32_t Audio_QueueCreate(int32_t format, int32_t sampleRate, int32_t channels) {
    if (channels >= 3 || channels < 0)
        return Refuse("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d\n");
    if (sampleRate < 8000 || sampleRate > 48000)
        return Refuse(
            "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
    if (format != 1 && format != 4)
        return Refuse("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)\n");
    auto q = std::make_unique<Queue>();
    q->format.bytesPerFrame = (format == 4 ? 2 : 1) * (channels == 1 ? 2 : 1);
    q->format.sampleRate = sampleRate;
    size_t slot = 0;
    while (slot < g_Queues.size() && g_Queues[slot]) ++slot;
    if (slot == g_Queues.size()) g_Queues.emplace_back();
    g_Queues[slot] = std::move(q);
    return AUDIO_QUEUE_ID_BASE + static_cast<int32_t>(slot);
}

int32_t Audio_QueueBuffer(int32_t queue, int32_t bufferIndex, int32_t offset, int32_t length) {
    char message[256];
    IBuffer* b = GetIBuffer(bufferIndex);
    if (!b) {
        snprintf(message, sizeof message, "audio_queue_sound: invalid buffer id: %d\n", bufferIndex);
        return Refuse(message);
    }
    if (b->kind == BUFFER_GROW) return Refuse("audio_queue_sound: unsupported buffer type (buffer_grow)\n");
    if (b->usedSize == 0) {
        snprintf(message, sizeof message, "audio_queue_sound: buffer with index %d is empty\n", bufferIndex);
        return Refuse(message);
    }
    if (offset < 0) return Refuse("audio_queue_sound: offset cannot be a negative value\n");
    if (int64_t(offset) + length > int64_t(b->usedSize)) {
        snprintf(message, sizeof message,
                 "audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d\n",
                 offset, length);
        return Refuse(message);
    }
    if (length <= 0) return Refuse("audio_queue_sound: length must be greater than zero\n");
    NullDevice_Update();
    Queue* q = Find(queue);
    if (!q) return -1;
    q->buffers.emplace_back(b->data + offset, b->data + offset + length);
    return 0;
}

bool Audio_QueueFree(int32_t queue) {
    Queue* q = Find(queue);
    if (!q) return false;
    AudioVoice_StopQueue(queue);
    g_Queues[size_t(queue - AUDIO_QUEUE_ID_BASE)].reset();
    return true;
}

int32_t Audio_QueueGetNumBuffers(int32_t queue) {
    NullDevice_Update();
    const Queue* q = Find(queue);
    return q ? static_cast<int32_t>(q->buffers.size()) : 0;
}

std::vector<uint8_t> Audio_QueuePending(int32_t queue) {
    std::vector<uint8_t> bytes;
    const Queue* q = Find(queue);
    if (!q) return bytes;
    for (size_t i = 0; i < q->buffers.size(); ++i) {
        const std::vector<uint8_t>& b = q->buffers[i];
        bytes.insert(bytes.end(), b.begin() + (i == 0 ? std::ptrdiff_t(q->headPlayed) : 0), b.end());
    }
    return bytes;
}

void Audio_QueueFreeAll() {
    for (size_t i = 0; i < g_Queues.size(); ++i)
        if (g_Queues[i]) Audio_QueueFree(AUDIO_QUEUE_ID_BASE + static_cast<int32_t>(i));
    g_Queues.clear();
}

bool AudioQueue_Format(int32_t queue, AudioQueueFormat* format) {
    const Queue* q = Find(queue);
    if (q) *format = q->format;
    return q != nullptr;
}

int64_t AudioQueue_Consume(int32_t queue, int64_t bytes) {
    Queue* q = Find(queue);
    int64_t played = 0;
    while (q && bytes > 0 && !q->buffers.empty()) {
        const int64_t left = int64_t(q->buffers.front().size() - q->headPlayed);
        const int64_t n = bytes < left ? bytes : left;
        q->headPlayed += size_t(n);
        played += n;
        bytes -= n;
        if (q->headPlayed == q->buffers.front().size()) {
            q->buffers.pop_front();
            q->headPlayed = 0;
        }
    }
    return played;
}

bool AudioQueue_Empty(int32_t queue) {
    const Queue* q = Find(queue);
    return !q || q->buffers.empty();
}
