// The GPU state, matrix and light built-ins, registered at the 3-D group's place of
// InitTXLFunctions.
#pragma once

// Registers them; the draw colour becomes opaque white (0xFF000000 before).
// LEAST(draw): no GPU, matrix or light built-in is registered yet; only the draw colour is set.
void GPU_RegisterFunctions();
