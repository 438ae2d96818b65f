// Typed entries of the vertex-buffer built-ins that compiled scripts call directly (the lighting
// library builds its light shapes through them every frame), with native arguments and no
// argument-count checks. VertexBegin and VertexEnd check as vertex_begin and vertex_end do; the
// writers append at the write position as the release-mode writers do, and ignore a buffer that is
// missing, frozen or not begun; VertexSubmit checks as draw/vertex_buffer.h says.
#pragma once

#include <cstdint>

void VertexBegin(int32_t buffer, int32_t format);
void VertexEnd(int32_t buffer);
void VertexPosition(int32_t buffer, float x, float y);
// (colour & 0xFFFFFF) | the alpha byte (alpha x 255 truncated, clamped to 0..255) << 24.
void VertexColour(int32_t buffer, int32_t colour, double alpha);
void VertexFloat4(int32_t buffer, float a, float b, float c, float d);
// A negative count draws every vertex from `first`.
void VertexSubmit(int32_t buffer, int32_t type, intptr_t texture, int32_t first, int32_t count);
