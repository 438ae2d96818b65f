// Audio services the runner host calls.
#pragma once

// Shuts the audio library down; nothing when audio is off or already shut down. Any thread.
void Audio_Quit();
// The audio library's per-frame work; the frame calls it under the buffer mutex.
void Audio_Tick();
