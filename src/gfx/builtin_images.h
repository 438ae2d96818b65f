// The images built into the program (not in the data file), drawn at build time by
// tools/builtin_images: u32 count, then count x {u32 byte size, u32 offset of the image from the
// table's start}, then the images. 17 images: 0 to 14 "RAW " 64 x 64 (the particle system's
// shapes are 1 to 14), 15 a "RAW " 256 x 128 (the debug overlay's), 16 a PNG (the particle system's).
//
// A "RAW " image: "RAW ", u32 width, u32 height, u32 pixel kind (1: 16-bit rgba4unorm texels;
// otherwise 32-bit rgba8unorm), then the texels.
#pragma once

#include <cstddef>
#include <cstdint>

struct GRTexture;

// The program's own table (generated source of the gfx library).
extern const uint8_t g_BuiltinImageTable[];
extern const uint32_t g_BuiltinImageTableSize;

// Remembers the table and the total of its images' sizes (runner initialisation, first).
void BuiltinImages_Init(const uint8_t* table);
int32_t BuiltinImages_Count();
// Image n's bytes and size; null for n outside the table.
const uint8_t* BuiltinImages_Get(int32_t n, uint32_t* size);
// The address lies inside the table (its bytes are never freed by texture release).
bool BuiltinImages_Contains(const void* address);

// A texture of built-in image n (scalable); null when n is not below the count.
GRTexture* EmbeddedTexture_Create(int32_t n);
