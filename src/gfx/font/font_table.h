// The font table: slot i is font index i, as scripts hold it. Slots are never reused: a deleted
// font leaves a null slot. The FONT chunk fills the table at each load; fonts added at run time
// append slots (the table grows by 5). The FONT chunk's fonts are also kept as the loaded fonts, so
// a texture-group restore can put them back after a replacement or deletion.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CFontTX;
struct DataChunk;

// At the start of each data-file load: FreeType made ready and its spread read, then every font
// destroyed and the table emptied.
void Font_Init();
// The FONT chunk -> false (DataFile_Error) for a damaged chunk or record.
bool Font_Load(const DataChunk& chunk);
// Game end: every cache page released, then as Font_Init; the default font is destroyed.
void Font_Shutdown();

CFontTX* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
int32_t Font_Count();
int32_t Font_GetLoadedCount();
// Existing fonts (debug_event "ResourceCounts").
int32_t Font_CountLive();
// The slot's name, "<undefined>" when the font does not exist.
const char* Font_GetName(int32_t index);
// The first existing font with exactly that name, or -1.
int32_t Font_Find(const char* name);
void Font_GetAllIds(std::vector<int32_t>* out);

// The add operations append a slot named "__newfont<index>" -> the index, or -1 (and no slot)
// when the font ends invalid.
int32_t Font_AddFromFile(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last);
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
// A sprite font put in place of the slot's font (the slot keeps its name) -> false when the index
// is outside the table or the new font is invalid (the slot is left as it was).
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
// Destroys the font and nulls the slot -> false when it does not exist.
bool Font_Delete(int32_t index);
// Below the loaded count: the FONT chunk's font back in the slot.
void Font_RestoreLoaded(int32_t index);

// The font text draws with when none is selected: made on first use, not in the table.
CFontTX* Font_GetDefault();
