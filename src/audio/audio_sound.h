// Voices: sounds and queues being played.
//
// LEAST(audio): voices of play queues only, on the least null device; sound assets come with the
// audio library. Voice ids count from 400001 in the order voices start.
#pragma once

#include <cstdint>

#include "audio/sound_play_params.h"

constexpr int32_t AUDIO_VOICE_ID_BASE = 400000;

// Starts a voice on the record's sound (a queue) -> its id, -1 when nothing can play.
int32_t Audio_SoundPlay(const SoundPlayParams& params);
// Stops a voice, or every voice of a queue id.
void Audio_SoundStop(int32_t id);
// A voice still playing (a queue's voice stops when the queue runs dry).
bool Audio_SoundIsPlaying(int32_t id);
// The gain of a voice; `milliseconds` is the fade time (least: applied at once).
void Audio_SoundSetGain(int32_t id, float gain, int32_t milliseconds);
float Audio_SoundGetGain(int32_t id);

// Voices currently playing, and every voice stopped and forgotten (game end, tests).
int32_t Audio_VoiceCount();
void Audio_SoundStopAllVoices();
// Stops the voices of a queue being freed.
void AudioVoice_StopQueue(int32_t queue);
