#include "draw/colour.h"

#include <cmath>

namespace {

// 0..255; NaN counts as 0 so that no float-to-integer conversion below sees it.
float Clamp255(float x) {
    return x > 255.0f ? 255.0f : (x >= 0.0f ? x : 0.0f);
}

uint32_t Channel(uint32_t colour, int shift) {
    return (colour >> shift) & 0xFFu;
}

} // namespace

uint32_t MergeColour(uint32_t c1, uint32_t c2, float t) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const float mixed = float(Channel(c1, shift)) * (1.0f - t) + float(Channel(c2, shift)) * t;
        // lrintf rounds in the current mode (to nearest, ties to even) and is defined for any input.
        result |= (static_cast<uint32_t>(std::lrintf(mixed)) & 0xFFu) << shift;
    }
    return result;
}

uint32_t MultiplyColour(uint32_t c1, uint32_t c2) {
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        result |= Channel(c1, shift) * Channel(c2, shift) / 255 << shift;
    return result;
}

uint32_t PackColourRGB(int32_t red, int32_t green, int32_t blue) {
    return (uint32_t(blue) & 0xFF) << 16 | (uint32_t(green) & 0xFF) << 8 | (uint32_t(red) & 0xFF);
}

int32_t AlphaToByte(float alpha) {
    // min(alpha, 1), then max(., 0), written so that NaN gives 0.
    if (alpha >= 1.0f) return 255;
    if (!(alpha > 0.0f)) return 0;
    return static_cast<int32_t>(alpha * 255.0f);
}

HSVColour::HSVColour(float hue, float saturation, float value)
    : h(Clamp255(hue)), s(Clamp255(saturation)), v(Clamp255(value)) {}

uint32_t HSVColour::ToColour() const {
    float hue = h * 360.0f / 255.0f;
    if (hue == 360.0f) hue = 0.0f;
    const float sat = s / 255.0f, val = v / 255.0f;
    float r = val, g = val, b = val;
    if (sat != 0.0f) {
        hue /= 60.0f;
        const int i = static_cast<int>(hue);
        const float f = hue - float(i);
        const float p = (1.0f - sat) * val;
        const float q = (1.0f - f * sat) * val;
        const float t = (1.0f - (1.0f - f) * sat) * val;
        switch (i) {
        case 0:
            r = val, g = t, b = p;
            break;
        case 1:
            r = q, g = val, b = p;
            break;
        case 2:
            r = p, g = val, b = t;
            break;
        case 3:
            r = p, g = q, b = val;
            break;
        case 4:
            r = t, g = p, b = val;
            break;
        default:
            r = val, g = p, b = q;
            break;
        }
    }
    auto byte = [](float channel) {
        const int value = static_cast<int>(channel * 255.0f + 0.5f);
        return static_cast<uint32_t>(value >= 255 ? 255 : (value < 0 ? 0 : value));
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

HSVColour ColourToHSV(uint32_t colour) {
    const float r = float(Channel(colour, 0)) / 255.0f;
    const float g = float(Channel(colour, 8)) / 255.0f;
    const float b = float(Channel(colour, 16)) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    float hue = 0.0f, saturation = 0.0f;
    if (max != 0.0f) {
        saturation = delta / max;
        if (saturation != 0.0f) {
            if (r == max)
                hue = (g - b) * 60.0f / delta;
            else if (g == max)
                hue = (b - r) * 60.0f / delta + 120.0f;
            else
                hue = (r - g) * 60.0f / delta + 240.0f;
            if (hue < 0.0f) hue += 360.0f;
        }
    }
    return HSVColour(hue * 255.0f / 360.0f, saturation * 255.0f, max * 255.0f);
}

void ColourTriple_Set(uint8_t* bytes, uint32_t colour) {
    bytes[0] = static_cast<uint8_t>(Channel(colour, 16));
    bytes[1] = static_cast<uint8_t>(Channel(colour, 8));
    bytes[2] = static_cast<uint8_t>(Channel(colour, 0));
}

uint32_t ColourTriple_Get(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 16 | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]);
}
