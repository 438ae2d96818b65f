// The engine's own image format, QIOF. All integers little-endian.
//
//   0  magic: "fioq" a plain image, "2zoq" a bzip2-wrapped one
//   4  u16 width      6  u16 height
//   8  u32: "2zoq": the size of the unwrapped image; not read for "fioq"
//   12 "fioq": the pixel stream; "2zoq": a bzip2 stream of a whole "fioq" image, header included
//
// The pixel stream is a run of ops, each one op byte and its extra bytes, writing pixels left to
// right, top to bottom. The decoder keeps the previous pixel p (start R = G = B = 0, A = 255) and a
// table of 64 pixels (start all zero); b0..b3 are p's bytes R, G, B, A and sN a field read as an
// N-bit two's complement number:
//   00iiiiii            index: p = table[i]
//   010nnnnn            run: n + 1 copies of p (1 to 32)
//   011nnnnn m          long run: (n << 8) + m + 33 copies of p (33 to 8224)
//   10rrggbb            b0 += s2(rr), b1 += s2(gg), b2 += s2(bb)
//   110rrrrr ggggbbbb   b0 += s5(r), b1 += s4(g), b2 += s4(b)
//   1110xxxx 2 bytes    the 20 bits after the op bits are r5 g5 b5 a5, most significant first:
//                       b0..b3 += s5 of each
//   1111wxyz 0-4 bytes  each set bit, in the order w x y z, replaces b0, b1, b2, b3 by the next byte
// Additions wrap within each byte. Ops whose first bit is 1 store the new p in
// table[(b0 ^ b1 ^ b2 ^ b3) & 63]; index and run ops store nothing. Decoding stops once every
// pixel is written, or when the stream ends (the rest stays transparent black).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/image/image_common.h"

// A new block of pixels, or null. A "2zoq" image unwraps at most 12 + 5 x width x height bytes (the
// largest plain image of that size) and its inner header must name the same size.
uint32_t* QIOF_Decode(const void* bytes, size_t size, int32_t* width, int32_t* height);
// Width and height from the header; false when the bytes are shorter than it.
bool QIOF_GetSize(const void* bytes, size_t size, int32_t* width, int32_t* height);
// Decodes on a job worker and calls back; the option is not used. False when nothing was queued.
bool QIOF_DecodeAsync(const void* bytes, size_t size, ImageDecodedCallback callback, void* user,
                      int32_t token, uint8_t option);
