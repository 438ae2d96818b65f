#include "audio/audio.h"

#include "audio/null_device.h"

// LEAST(audio): the audio library joins here when it is built. Until then nothing shuts down (the
// least queues and voices belong to the main thread, and Audio_Quit may run on another), and the
// tick lets the null device play.
void Audio_Quit() {}

void Audio_Tick() {
    NullDevice_Update();
}
