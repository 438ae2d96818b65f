// The four corner colours sprites and surfaces are drawn with, and the corner-id marking that
// tells shaders which corner a vertex is.
#pragma once

#include <cstdint>

// shader_enable_corner_id: corner numbers 0..3 (top-left, top-right, bottom-right, bottom-left)
// in bit 0 (lowest of red) and bit 16 (lowest of blue) of the corner colours.
extern bool g_CornerIdMarking;

// The corners top-left, top-right, bottom-right, bottom-left of a quad of this colour and 0..1
// alpha. Opaque white is a shared read-only table; anything else is computed into one shared
// record that the next call overwrites: callers copy the four values at once.
const uint32_t* GR_GetQuadColours(int32_t colour, float alpha);
