#include "draw/light_table.h"

#include <cmath>
#include <cstring>

#include "gfx/render_state.h"
#include "gfx/state_cache.h"

LightTable g_LightTable;

namespace {

bool InRange(int32_t light) {
    return light >= 0 && light < kLightCount;
}

void StoreColour(float out[4], uint32_t colour) {
    out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[3] = static_cast<float>(colour >> 24) / 255.0f;
}

uint32_t ColourByte(float component) {
    return static_cast<uint32_t>(static_cast<int32_t>(component * 255.0f)) & 0xFF;
}

// 0 - v: the negation that never gives -0 (read-backs of a zero direction stay 0).
float Negate(float v) {
    return 0.0f - v;
}

} // namespace

void LightTable_Reset() {
    g_LightTable = LightTable{};
}

bool LightTable_DefineDirection(int32_t light, float dx, float dy, float dz, int32_t colour) {
    if (!InRange(light)) return false;
    const uint32_t withAlpha = static_cast<uint32_t>(colour) | 0xFF000000u;
    // In double, so no float direction overflows its length.
    const double length = std::sqrt(double{dx} * dx + double{dy} * dy + double{dz} * dz);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (length > 0.0 && std::isfinite(length)) {
        x = static_cast<float>(dx / length);
        y = static_cast<float>(dy / length);
        z = static_cast<float>(dz / length);
    }
    Light_DefineDirection(light, x, y, z, withAlpha);
    LightTable& t = g_LightTable;
    t.type[light] = 0;
    const float direction[4] = {Negate(x), Negate(y), Negate(z), 1.0f};
    memcpy(t.direction[light], direction, sizeof direction);
    memset(t.position[light], 0, sizeof t.position[light]);
    StoreColour(t.colour[light], withAlpha);
    return true;
}

bool LightTable_DefinePoint(int32_t light, float x, float y, float z, float range, int32_t colour) {
    if (!InRange(light)) return false;
    const uint32_t withAlpha = static_cast<uint32_t>(colour) | 0xFF000000u;
    Light_DefinePoint(light, x, y, z, range, withAlpha);
    LightTable& t = g_LightTable;
    t.type[light] = 1;
    const float position[4] = {x, y, z, range};
    memcpy(t.position[light], position, sizeof position);
    memset(t.direction[light], 0, sizeof t.direction[light]);
    StoreColour(t.colour[light], withAlpha);
    return true;
}

bool LightTable_Enable(int32_t light, bool enable) {
    if (!InRange(light)) return false;
    g_LightTable.enabled[light] = enable ? 1.0f : 0.0f;
    Light_Enable(light, enable);
    return true;
}

void LightTable_SetAmbient(int32_t colour) {
    g_LightTable.ambientColour = colour;
    Light_SetAmbient(static_cast<uint32_t>(colour));
}

void LightTable_SetLighting(bool on) {
    g_LightTable.lighting = on;
    RenderStateManager::SetLighting(on);
}

bool LightTable_Get(int32_t light, LightReading* out) {
    if (!InRange(light)) return false;
    const LightTable& t = g_LightTable;
    out->values[0] = t.enabled[light] != 0.0f ? 1.0 : 0.0;
    out->values[1] = t.type[light];
    if (t.type[light] == 0) {
        for (int k = 0; k < 3; ++k) out->values[2 + k] = Negate(t.direction[light][k]);
        out->values[5] = t.direction[light][3];
    } else {
        for (int k = 0; k < 4; ++k) out->values[2 + k] = t.position[light][k];
    }
    const float* c = t.colour[light];
    out->colour = ColourByte(c[0]) | ColourByte(c[1]) << 8 | ColourByte(c[2]) << 16 | ColourByte(c[3]) << 24;
    return true;
}

void LightTable_ShaderArrays(float direction[32], float posRange[32], float colour[32]) {
    const LightTable& t = g_LightTable;
    for (int i = 0; i < kLightCount; ++i) {
        const float on = t.enabled[i];
        for (int k = 0; k < 3; ++k) {
            direction[4 * i + k] = t.direction[i][k];
            posRange[4 * i + k] = t.position[i][k];
        }
        direction[4 * i + 3] = t.direction[i][3] * on;
        posRange[4 * i + 3] = t.position[i][3] * on;
        for (int k = 0; k < 4; ++k) colour[4 * i + k] = t.colour[i][k];
    }
}
