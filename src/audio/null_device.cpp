#include "audio/null_device.h"

#include <cstddef>

#include "audio/audio_queue.h"
#include "audio/voice_table.h"
#include "base/timing.h"

namespace {

int64_t (*g_Clock)() = nullptr;
int64_t g_LastUpdate = -1;

int64_t Now() {
    return g_Clock ? g_Clock() : Timing_Time();
}

} // namespace

void NullDevice_SetClock(int64_t (*now)()) {
    g_Clock = now;
    g_LastUpdate = -1;
}

void NullDevice_Update() {
    const int64_t now = Now();
    const int64_t elapsed = g_LastUpdate < 0 ? 0 : now - g_LastUpdate;
    g_LastUpdate = now;
    std::vector<LeastVoice>& voices = AudioVoices();
    for (size_t i = 0; i < voices.size();) {
        LeastVoice& v = voices[i];
        AudioQueueFormat format;
        bool playing = AudioQueue_Format(v.queue, &format);
        if (playing && elapsed > 0) {
            const double frames = double(elapsed) * format.sampleRate / 1e6 + v.carryFrames;
            const int64_t whole = static_cast<int64_t>(frames);
            v.carryFrames = frames - double(whole);
            const int64_t want = whole * format.bytesPerFrame;
            // A voice ends with the last of its queue's sound.
            AudioQueue_Consume(v.queue, want);
            playing = !AudioQueue_Empty(v.queue);
        }
        if (playing) {
            ++i;
        } else {
            voices.erase(voices.begin() + std::ptrdiff_t(i));
        }
    }
}
