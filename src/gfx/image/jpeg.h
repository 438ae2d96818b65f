// JPEG images through libjpeg (API 62), from memory.
//
// One, three and four components become (g, g, g, 255), (R, G, B, 255) and the four bytes
// unchanged. The memory source never reads past the end: at the end it supplies an end-of-image
// marker. A fatal libjpeg error releases the decompressor and the buffers first; then, on the main
// thread, libjpeg's message is raised as a runtime error, and elsewhere (and always in the
// background job) it is printed on the debug console and the decode gives no pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/image/image_common.h"

// A new block, or null with width and height -1.
uint32_t* JPEG_Decode(const void* bytes, size_t size, int32_t* width, int32_t* height);
// The output size from the header.
bool JPEG_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height);
// Decodes on a job worker and calls back; the option is not used. False when nothing was queued.
bool JPEG_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user,
                      int32_t token, uint8_t option);
