// The font table: the slots font indices name.
//
// LEAST(gfx): the slots and their names only. The fonts themselves (the FONT chunk, font_add,
// sprite fonts, glyphs, measuring and drawing) come with the renderer's font code; until then the
// FONT chunk waits and a slot is added only at run time with Font_Add.
#pragma once

#include <cstdint>

// Destroys every font and empties the table: at the start of each data-file load.
void Font_Init();
// The number of slots: the bound of valid font indices. Slots are never reused.
int32_t Font_Count();
// The index lies in [0, count) and its slot holds a font.
bool Font_Exists(int32_t index);
// The slot's name, "<undefined>" when the font does not exist.
const char* Font_GetName(int32_t index);
// Appends a slot holding an empty font of that name -> its index.
int32_t Font_Add(const char* name);
