#include "audio/audio_sound.h"

#include <cstddef>
#include <vector>

#include "audio/audio_queue.h"
#include "audio/null_device.h"
#include "audio/voice_table.h"

namespace {

int32_t g_LastVoiceId = AUDIO_VOICE_ID_BASE;

LeastVoice* Find(int32_t id) {
    for (LeastVoice& v : AudioVoices())
        if (v.id == id) return &v;
    return nullptr;
}

} // namespace

std::vector<LeastVoice>& AudioVoices() {
    static std::vector<LeastVoice> voices;
    return voices;
}

int32_t Audio_SoundPlay(const SoundPlayParams& params) {
    AudioQueueFormat format;
    if (!AudioQueue_Format(params.sound, &format)) return -1;
    NullDevice_Update(); // the voice plays from now on
    LeastVoice v;
    v.id = ++g_LastVoiceId;
    v.queue = params.sound;
    v.gain = static_cast<float>(params.gain);
    AudioVoices().push_back(v);
    return v.id;
}

void Audio_SoundStop(int32_t id) {
    std::vector<LeastVoice>& voices = AudioVoices();
    for (size_t i = 0; i < voices.size();) {
        if (voices[i].id == id || (id < AUDIO_VOICE_ID_BASE && voices[i].queue == id)) {
            voices.erase(voices.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

bool Audio_SoundIsPlaying(int32_t id) {
    NullDevice_Update();
    return Find(id) != nullptr;
}

void Audio_SoundSetGain(int32_t id, float gain, int32_t) {
    if (LeastVoice* v = Find(id)) v->gain = gain;
}

float Audio_SoundGetGain(int32_t id) {
    const LeastVoice* v = Find(id);
    return v ? v->gain : 0.0f;
}

int32_t Audio_VoiceCount() {
    return static_cast<int32_t>(AudioVoices().size());
}

void Audio_SoundStopAllVoices() {
    AudioVoices().clear();
}

void AudioVoice_StopQueue(int32_t queue) {
    Audio_SoundStop(queue);
}
