// The vertex writer built-ins (vertex_position ... vertex_ubyte4): registered with their checked
// and release-mode forms (txl_release_mode switches them through Function_SetChecked).
#pragma once

// Registers the twelve writer rows in their order, each with both forms.
void VertexWriters_Register();
