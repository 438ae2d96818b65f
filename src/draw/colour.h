// Colour arithmetic: colours are 24-bit, red in the low byte, then green and blue.
//
// LEAST(draw) until the colour built-ins land: the two conversions other layers use (the particle
// colours); the built-ins (merge_colour, make_colour_hsv...) come with drawing.
#pragma once

#include <cstdint>

// Per channel a x (1 - t) + b x t in single precision, rounded to the nearest integer (ties to
// even); the low 8 bits of each channel make the result.
uint32_t MergeColour(uint32_t a, uint32_t b, float t);
// Hue, saturation and value 0 to 255 (each clamped first; a hue of 255 is 360 degrees, which
// counts as 0) to a colour, each channel (x x 255 + 0.5) truncated and clamped to 0 to 255.
uint32_t MakeColourHSV(float hue, float saturation, float value);
