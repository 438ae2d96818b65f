// The video's sound: 16 buffers of the buffer table, filled in turn from decoded samples and queued
// on one play queue of the audio engine (reached through g_VideoPlayerHooks).
#include <algorithm>
#include <cstring>

#include "gfx/video_player_hooks.h"
#include "gfx/video_player_internal.h"
#include "io/buffer.h"
#include "io/buffer_table.h"

namespace {

constexpr int32_t kFormatS16 = 4; // buffer_s16
constexpr int32_t kLayoutMono = 0;
constexpr int32_t kLayoutStereo = 1;
constexpr double kVoicePriority = 100;

} // namespace

VideoAudio::VideoAudio() {
    for (int32_t i = 0; i < kBuffers; ++i) {
        buffers[i] = BufferManager_CreateBuffer(kBufferBytes, BUFFER_FAST, 2);
        IBuffer* b = GetIBuffer(buffers[i]);
        data[i] = b ? b->data : nullptr;
    }
}

VideoAudio::~VideoAudio() {
    const VideoPlayerHooks& h = g_VideoPlayerHooks;
    if (voice != -1 && h.soundStop) h.soundStop(voice);
    if (queue != -1 && h.queueFree) h.queueFree(queue);
    for (int32_t i = 0; i < kBuffers; ++i)
        if (buffers[i] >= 0) FreeBuffer(buffers[i]);
}

bool VideoAudio::VoicePlaying() const {
    return voice != -1 && g_VideoPlayerHooks.soundIsPlaying && g_VideoPlayerHooks.soundIsPlaying(voice);
}

void VideoAudio::SetVolume(double v) {
    volume = v;
    if (VoicePlaying() && g_VideoPlayerHooks.soundSetGain)
        g_VideoPlayerHooks.soundSetGain(voice, static_cast<float>(v), 0);
}

void VideoAudio::Feed(const platform::VideoSample& sample, const platform::VideoWaveFormat& format) {
    const VideoPlayerHooks& h = g_VideoPlayerHooks;
    if (!h.queueCreate || !h.queueBuffer || !h.queueGetNumBuffers) return; // no audio engine
    if (queue == -1) {
        queue = h.queueCreate(kFormatS16, static_cast<int32_t>(format.samplesPerSec),
                              format.channels == 1 ? kLayoutMono : kLayoutStereo);
        if (queue == -1) return;
    }
    const int32_t queued = h.queueGetNumBuffers(queue);
    free = kBuffers - queued;
    if (queued >= kBuffers) return; // no free buffer: this sound is dropped
    IBuffer* b = GetIBuffer(buffers[next]);
    if (!b || !data[next]) return;
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(sample.length, kBufferBytes));
    memcpy(data[next], sample.data, size_t(n));
    b->usedSize = static_cast<uint32_t>(n); // the queue takes the bytes the buffer says it holds
    h.queueBuffer(queue, buffers[next], 0, n);
    if (!VoicePlaying() && h.queuePlay) voice = h.queuePlay(queue, kVoicePriority, volume);
    // Buffers are played in the order queued, so with fewer than 16 queued this one is played out.
    next = (next + 1) % kBuffers;
}
