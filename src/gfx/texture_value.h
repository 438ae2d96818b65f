// Script texture values: what a number or pointer a script passes as a texture names.
//
// A texture value is -1 (no texture), a page index (a number below the texture table's slot count)
// or a pointer naming a texture-page entry the runner knows: one of the loaded data file's TPAG
// entries, or an entry made at run time and registered here while it lives. A value is never read
// as an entry on a guess: any other number or pointer names no texture.
#pragma once

#include <cstdint>

struct TPageEntry;

enum class TextureValueKind {
    None,    // -1
    Page,    // a page index below the table's count (the slot may be free)
    Entry,   // a known texture-page entry
    Unknown, // names no texture
};

struct TextureValue {
    TextureValueKind kind = TextureValueKind::None;
    int32_t page = -1;                 // the page index (the entry's page for an entry), -1 for none
    const TPageEntry* entry = nullptr; // the entry, for an entry
};

TextureValue Texture_Resolve(intptr_t value);

// Whether the address is one of the loaded data file's TPAG entries or a registered run-time entry.
bool TPageEntry_IsKnown(const void* address);
// Entries made at run time (sprite frames added from files, backgrounds made from bitmaps) are
// registered by their owner while they live.
void TPageEntry_Register(const TPageEntry* entry);
void TPageEntry_Unregister(const TPageEntry* entry);
// Forgets the TPAG entries' index (a new data file was loaded or the image freed).
void TPageEntry_ForgetFileEntries();
