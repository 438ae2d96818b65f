// The script side of the eight fixed-function lights: what the light built-ins read back, and what
// committing a user shader feeds its tx_Lights_* uniforms. Every change is also handed to the
// renderer's own light state (gfx/state_cache.h), which feeds the built-in lit shader.
//
// Main thread only.
#pragma once

#include <cstdint>

constexpr int kLightCount = 8;

// As the program starts: every light directional, off and zero; lighting off; ambient 0xFF000000.
struct LightTable {
    int32_t type[kLightCount] = {};       // 0 directional, 1 point
    float enabled[kLightCount] = {};      // 1.0 on, 0.0 off
    float direction[kLightCount][4] = {}; // directional: the negated unit direction and 1.0; else zero
    float position[kLightCount][4] = {};  // point: x, y, z and the range; else zero
    float colour[kLightCount][4] = {};    // red, green, blue, alpha, each byte / 255 (alpha always 1)
    bool lighting = false;                // the lighting switch (render state 21 follows it)
    int32_t ambientColour = static_cast<int32_t>(0xFF000000u); // as last given, alpha byte included
};

extern LightTable g_LightTable;

// The table as the program starts (tests).
void LightTable_Reset();

// The light changes below return false, changing nothing, for a light outside 0..7. Colours are
// 24-bit (red in the low byte); the light takes them with an alpha byte of 0xFF.
//
// The direction divided by its length; a zero direction stays zero (no light direction is ever
// NaN).
bool LightTable_DefineDirection(int32_t light, float dx, float dy, float dz, int32_t colour);
bool LightTable_DefinePoint(int32_t light, float x, float y, float z, float range, int32_t colour);
bool LightTable_Enable(int32_t light, bool enable);
// Stored unchanged; the renderer's ambient is red, green, blue / 255 with alpha 1.
void LightTable_SetAmbient(int32_t colour);
// The switch and render state 21.
void LightTable_SetLighting(bool on);

// A light as draw_light_get gives it: enabled (1 or 0), type, x, y, z, w and the colour rebuilt
// from the stored floats (each x 255, truncated to a byte; red low) -> false outside 0..7.
struct LightReading {
    double values[6];
    uint32_t colour;
};
bool LightTable_Get(int32_t light, LightReading* out);

// The three 32-float arrays a user shader's tx_Lights_* uniforms take, the eight lights in order:
// directions with the fourth component times the enabled value, positions with the range times
// it, colours as stored.
void LightTable_ShaderArrays(float direction[32], float posRange[32], float colour[32]);
