// The draw state every drawing operation reads: the draw colour and alpha, the circle precision
// with its cosine and sine tables, and the primitive offset. Main thread only.
//
// The packed draw colour holds the current alpha byte in bits 24-31 at all times: DrawSetColour
// keeps the alpha, DrawSetAlpha keeps the 24 colour bits (the typed entries, draw_entries.h).
#pragma once

#include <cstdint>

inline constexpr int kCirclePrecisionMax = 64;

struct DrawState {
    uint32_t colour = 0xFF000000u;        // packed; white once the GPU built-ins are registered
    uint32_t defaultColour = 0xFFFFFFFFu; // "@@DrawColour" of the options; each game starts with it
    int32_t alpha = 255;                  // 0..255
    int32_t circlePrecision = 24;         // a multiple of 4 in 4..64
    float cosTable[kCirclePrecisionMax + 1] = {};
    float sinTable[kCirclePrecisionMax + 1] = {}; // entry i: sin(2 pi i / precision), 0..precision
    float offsetX = 1.0f, offsetY = 1.0f;         // the primitive offset; 0 unless the options keep it
};
extern DrawState g_DrawState;

// The packed draw colour (the built-in masks it to 24 bits).
inline uint32_t GR_Draw_GetColour() {
    return g_DrawState.colour;
}
// The alpha byte / 255.
inline float GR_Draw_GetAlpha() {
    return float(g_DrawState.alpha) / 255.0f;
}

// Below 4 becomes 4, above 64 becomes 64, else rounded down to a multiple of 4; the tables are
// rebuilt (no sin or cos while drawing).
void GR_Draw_SetCirclePrecision(int32_t precision);
inline int32_t GR_Draw_GetCirclePrecision() {
    return g_DrawState.circlePrecision;
}
// Precision 24 and its tables (runner initialisation).
void GR_Draw_InitCirclePrecision();

// The options' "@@DrawColour": both the default and the current draw colour.
void DrawState_SetDefaultColour(uint32_t colour);
// The options' flag word: without its bit 35 the primitive offset becomes 0 on both axes.
void DrawState_KeepPrimitiveOffset(bool keep);
// Every game start and restart: the draw colour (with its top byte) back to the default; the
// alpha byte is left as it is.
void DrawState_GameStart();
