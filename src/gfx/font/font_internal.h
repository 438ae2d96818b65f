// What the font files share.
#pragma once

#include <cstdint>
#include <string>

class CFontTX;
struct FT_FaceRec_;

// Frees the font's cache page and the font.
void Font_Destroy(CFontTX* font);
// Destroys every font and gives the table count empty slots, all of them loaded slots.
void FontTable_Reset(int32_t count);
// The FONT chunk's font for a slot: the slot's font and its loaded font, with its name.
void FontTable_SetLoaded(int32_t index, CFontTX* font, const char* name);
// The characters first, first + 1, ... one per frame of the sprite, as UTF-8.
std::string FontSpriteCharacters(int32_t sprite, int32_t first);
// Game end: the default font goes.
void Font_FreeDefault();
// The renderer's frame number (advanced when a frame's drawing ends).
uint64_t Font_FrameNumber();
// Releases a FreeType face (null: nothing).
void FreeType_DoneFace(FT_FaceRec_* face);
// The cache page size: from the page size (at most the largest texture size), halved while
// size x size / (cell width x cell height) exceeds 4 x (1 + the character map's entries).
int32_t FontCache_PageSize(int64_t pageSize, int32_t cellWidth, int32_t cellHeight, int64_t mapEntries);
