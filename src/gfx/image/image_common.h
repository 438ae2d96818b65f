// What every image decoder shares: the decoded pixel block, the size limit, its release, the
// halving of images and the callback of the background forms.
//
// Decoded pixels are width x height 32-bit words, rows from the top, bytes R, G, B, A, in one block
// of the memory manager that the caller owns and frees with TextureBuffer_Free. Every decoder
// refuses images above kImageMaxSide texels on a side and sizes its blocks in 64 bits, so no
// product of two sides can wrap.
#pragma once

#include <cstdint>

constexpr int32_t kImageMaxSide = 16384;

// Completion of a background decode: the pixels (owned by the callback from then on) or null with
// width and height -1.
using ImageDecodedCallback = void (*)(void* pixels, int32_t width, int32_t height, void* user);

// Frees a decoded block (null is ignored); also the release callback of decoded blocks.
void TextureBuffer_Free(void* block);

// Halves an image in place: width w / 2 and height h / 2, each texel the byte-wise mean of the 2 x 2
// block at the source position stepped in 16.16 fixed point. Both sides must be at least 2.
void Image_Downsample2x(uint32_t* pixels, int32_t* width, int32_t* height);

// Halves an image while `scale` is 2 or more and both sides are at least 2, halving `scale` each
// time (the global texture scale applied to a scalable image).
void Image_ApplyScale(uint32_t* pixels, int32_t* width, int32_t* height, int32_t scale);

// Internal to the decoders.
namespace image_detail {

// true when both sides lie in 1..kImageMaxSide.
bool SizeAllowed(int64_t width, int64_t height);
// A block for width x height words (sides checked by the caller), zero-filled when asked; null
// when the memory manager cannot give it (no report: the decode fails instead).
uint32_t* AllocPixels(int64_t width, int64_t height, bool clear);
// Any block for a decoding library, null on failure (no report); freed with FreeBlock.
void* AllocBlock(uint64_t bytes);
void FreeBlock(void* block);

// A line on the debug console.
void ConsoleLine(const char* text);
// The running thread is the main thread.
bool OnMainThread();

} // namespace image_detail
