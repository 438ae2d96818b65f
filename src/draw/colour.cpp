#include "draw/colour.h"

#include <cmath>

namespace {

float Clamp(float x, float lo, float hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

uint32_t Channel(float x) {
    const int32_t c = static_cast<int32_t>(x * 255.0f + 0.5f);
    return static_cast<uint32_t>(c < 0 ? 0 : (c > 255 ? 255 : c));
}

} // namespace

uint32_t MergeColour(uint32_t a, uint32_t b, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        const float mixed = ca * (1.0f - t) + cb * t;
        // nearbyint rounds in the current mode, which is to nearest with ties to even.
        const auto channel = static_cast<int32_t>(std::nearbyint(mixed));
        result |= (static_cast<uint32_t>(channel) & 0xFF) << shift;
    }
    return result;
}

uint32_t MakeColourHSV(float hue, float saturation, float value) {
    hue = Clamp(hue, 0.0f, 255.0f) * 360.0f / 255.0f;
    if (hue == 360.0f) hue = 0.0f;
    const float s = Clamp(saturation, 0.0f, 255.0f) / 255.0f;
    const float v = Clamp(value, 0.0f, 255.0f) / 255.0f;
    float r = v, g = v, b = v;
    if (s != 0.0f) {
        const float h = hue / 60.0f;
        const auto sector = static_cast<int32_t>(h);
        const float f = h - static_cast<float>(sector);
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * f);
        const float u = v * (1.0f - s * (1.0f - f));
        switch (sector) {
        case 0:
            r = v, g = u, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = u;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = u, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    return Channel(r) + Channel(g) * 256 + Channel(b) * 65536;
}
