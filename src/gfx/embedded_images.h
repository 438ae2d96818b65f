// The embedded images of the data file (EMBI chunk): named texture-page entries, among them the
// fallback texture. Offsets are from the start of the data file.
//
//   0 u32 version (only 1 is accepted)   4 u32 count
//   8 count x {u32 offset of the name, u32 offset of a TPageEntry}
//
// The names and entries stay in the loaded data file; its TXTR loader has replaced each entry's
// page by a texture table index.
#pragma once

#include <cstdint>

#include "gfx/tpage_entry.h"

struct EmbeddedImage {
    const char* name;
    TPageEntry* entry;
};

// Replaces the table (the loader: gfx/embedded_images_load.cpp).
void EmbeddedImage_SetTable(EmbeddedImage* images, uint32_t count);
// Forgets every image and the fallback (a new data file).
void EmbeddedImage_Clear();
int32_t EmbeddedImage_Count();

// With `substring` the first image whose name contains `name`, else the first whose name equals it
// byte for byte; null when none.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
// Sets the fallback texture: the first image whose name contains "fallbacktexture" (none without).
void EmbeddedImage_FindFallback();
const EmbeddedImage* EmbeddedImage_Fallback();

// The EMBI loader of the chunk dispatch: false (reported as a damaged data file) for a version other
// than 1, or a count, name or entry outside the file.
struct DataChunk;
bool EmbeddedImage_LoadChunk(const DataChunk& chunk);
