// The GPU state, matrix and light built-ins, registered at the 3-D group's place of
// InitTXLFunctions.
#pragma once

// Registers them; the draw colour becomes opaque white (0xFF000000 before).
// LEAST(draw): of its rows only the light built-ins are registered yet (light_functions.h); the GPU
// state and matrix built-ins join them here.
void GPU_RegisterFunctions();
