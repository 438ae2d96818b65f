// The null output device: plays the voices' sound in real time and discards it, so queues drain
// and voices end as they would with a sound card.
//
// LEAST(audio): until the device layer and the mixer exist, the device plays lazily: every query
// of a queue or voice (and the audio tick) first plays what the time since the last one covers.
#pragma once

#include <cstdint>

// Plays the time elapsed on the device's clock since the last call.
void NullDevice_Update();
// The device's clock in microseconds: Timing_Time unless a test sets its own (null: back).
void NullDevice_SetClock(int64_t (*now)());
