// The vertex_format_* built-ins: scripts build a vertex format element by element between
// vertex_format_begin and vertex_format_end, which registers it (gfx/vertex_format.h) and returns a
// reference of the vertex format ref type whose index is the id, bit 24 included.
//
// One format is built at a time. The build errors are runtime errors naming the built-in (one name
// for both spellings) and leave the format being built unchanged.
#pragma once

// Registers the vertex format built-ins (the Buffers group, after the buffers).
void VertexFormatFunctions_Register();
// Drops the format being built, if any (tests, runner shut-down).
void VertexFormatFunctions_Reset();
