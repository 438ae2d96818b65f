// Fonts that scripts add to the overlay (dbg_add_font_glyphs): the bytes of a font file with the
// pixel size and glyph range to add, queued until the overlay's next frame start merges them into
// its font atlas. The newest record is first.
//
// LEAST(ui): nothing takes the records yet (the atlas comes with the overlay's drawing); they stay
// queued until DebugFontQueue_Free.
#pragma once

#include <cstdint>

struct DebugFontRecord {
    uint8_t* data; // the file's bytes, a memory-manager block the queue owns
    int32_t dataSize;
    float pixelSize;
    int32_t glyphRange; // 0 Greek, 1 Korean, 2 Japanese, 3 Chinese full, 4 Chinese simplified common,
                        // 5 Cyrillic, 6 Thai, 7 Vietnamese, other: Basic Latin and Latin-1
    DebugFontRecord* next;
};

// Takes the bytes; the record goes to the front of the queue.
void DebugOverlay_QueueFontGlyphs(uint8_t* data, int32_t dataSize, float pixelSize, int32_t glyphRange);
const DebugFontRecord* DebugFontQueue_First();
void DebugFontQueue_Free();
