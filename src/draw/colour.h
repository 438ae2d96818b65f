// Colours: building, taking apart, mixing and converting between RGB and HSV, and packing the
// alpha byte on top.
//
// A colour is 24-bit with red in bits 0-7, green 8-15 and blue 16-23; a packed colour carries an
// alpha byte in bits 24-31 (the vertex word: bytes red, green, blue, alpha in memory).
#pragma once

#include <cstdint>

// Per channel c1 * (1 - t) + c2 * t in float, to the nearest integer (ties to even), low 8 bits
// kept: t is not clamped, so amounts outside 0..1 wrap. The top byte of the result is 0.
uint32_t MergeColour(uint32_t c1, uint32_t c2, float t);
// Per channel c1 * c2 / 255 (integer division).
uint32_t MultiplyColour(uint32_t c1, uint32_t c2);
// red | green << 8 | blue << 16, each masked to 8 bits.
uint32_t PackColourRGB(int32_t red, int32_t green, int32_t blue);

// A 0..1 alpha as a byte: clamped to 0..1, times 255 in float, truncated (0.5 gives 127).
int32_t AlphaToByte(float alpha);
// alpha << 24 | the colour's low 24 bits (whatever the colour holds above them is dropped).
inline uint32_t ColourWithAlpha(uint32_t colour, int32_t alphaByte) {
    return static_cast<uint32_t>(alphaByte) << 24 | (colour & 0xFFFFFFu);
}

// Hue, saturation and value, each a float in 0..255 (a hue of 255 is 360 degrees).
struct HSVColour {
    float h, s, v;
    // Each input clamped to 0..255.
    HSVColour(float hue, float saturation, float value);
    // The RGB colour; a hue of 255 is the same as 0.
    uint32_t ToColour() const;
};
// The HSV form of a colour (not rounded); ties between channels go to red, then green.
HSVColour ColourToHSV(uint32_t colour);

// Three bytes blue, green, red (the order of 24-bit BGR pixels).
void ColourTriple_Set(uint8_t* bytes, uint32_t colour);
uint32_t ColourTriple_Get(const uint8_t* bytes);
