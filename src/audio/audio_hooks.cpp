#include "audio/audio_hooks.h"

#include "audio/audio_queue.h"
#include "audio/audio_sound.h"
#include "gfx/video_player_hooks.h"

namespace {

int32_t PlayQueue(int32_t queue, double priority, double gain) {
    SoundPlayParams params;
    params.sound = queue;
    params.priority = priority;
    params.gain = gain;
    return Audio_SoundPlay(params);
}

} // namespace

void Audio_RegisterHooks() {
    VideoPlayerHooks& h = g_VideoPlayerHooks;
    h.queueCreate = Audio_QueueCreate;
    h.queueBuffer = Audio_QueueBuffer;
    h.queueFree = Audio_QueueFree;
    h.queueGetNumBuffers = Audio_QueueGetNumBuffers;
    h.queuePlay = PlayQueue;
    h.soundIsPlaying = Audio_SoundIsPlaying;
    h.soundStop = Audio_SoundStop;
    h.soundSetGain = Audio_SoundSetGain;
}
