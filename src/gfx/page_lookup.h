// What drawing asks of the texture-page table: whether a page id names a page, the texture a page
// draws with, and whether a script's pointer value is a texture-page entry the table knows.
//
// LEAST(gfx): until the texture table loads pages on demand, every page of the table counts as
// loaded and none has a texture (drawing then binds the fallback texture); the entries known are
// those of the data file's TPAG chunk. The texture table replaces these three.
#pragma once

#include <cstdint>

struct GRTexture;
struct TPageEntry;

// Whether index names a page of the table (the flags are those of the texture table's form).
bool TexturePage_EnsureLoaded(int32_t index, bool allowPending = false, bool force = false,
                              bool synchronous = false, bool wholeGroup = false);
// The texture the page draws with -> null when there is none.
GRTexture* TexturePage_DrawTexture(int32_t index);
// The entry a pointer value names -> null when the value is not the address of an entry the table
// knows (so a plain number or a stray pointer is never read as one).
const TPageEntry* TPageEntry_Resolve(intptr_t value);
