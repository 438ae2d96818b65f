// PNG images through libpng, from memory.
//
// Decoding: the 8-byte signature, then grey images expanded to RGB, palettes expanded (a palette's
// transparency chunk becomes alpha), a filler alpha of 255 for images without alpha, 16-bit
// channels stripped to 8: always 32-bit RGBA. Failures print "Not a PNG\n" or
// "ReadPNG :: a PNG error occured\n" on the debug console and give no pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/image/image_common.h"

// The shared reader (main thread only): when it is empty, decodes the image into it and, with
// `scale`, halves it by the global texture scale. The pixels stay the reader's until
// ReadPNG_Release; a call while it holds an image returns that image. Null with width and height
// -1 on failure.
uint32_t* ReadPNG(const void* bytes, size_t size, bool scale, int32_t* width, int32_t* height);
// Frees the shared reader's pixels and empties it.
void ReadPNG_Release();
// The shared reader's last read failed.
bool ReadPNG_Failed();

// Width and height from the header (unscaled).
bool PNG_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height);

// Decodes on a job worker into a new block and calls back; `scale` halves the image by the global
// texture scale. False when nothing was queued.
bool PNG_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user, int32_t token,
                     bool scale);

// A new block of the decoded image (owned by the caller), or null. Any thread.
uint32_t* PNG_Decode(const void* bytes, size_t size, bool scale, int32_t* width, int32_t* height);
