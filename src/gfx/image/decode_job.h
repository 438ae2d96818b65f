// The background forms of the decoders: a decode job record queued with the job manager.
//
// The job decodes, calls the callback (the pixels are the callback's from then on; null with
// width and height -1 on failure) and deletes its record. It touches only its record, the bytes it
// was given (read only, still the caller's) and the pixels it allocates, so it is right on a pool
// worker as on the main thread's queue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/image/image_common.h"

// A decoder as the job runs it: new pixels or null; never raises.
using ImageJobDecoder = uint32_t* (*)(const uint8_t* bytes, size_t size, uint8_t option, int32_t* width,
                                      int32_t* height);

// false, queueing nothing, when bytes, size or callback are missing or the job manager does not
// queue the job; `token` is the job manager's grouping token (-1 for none).
bool ImageJob_Submit(ImageJobDecoder decode, const void* bytes, size_t size, ImageDecodedCallback callback,
                     void* user, int32_t token, uint8_t option);
