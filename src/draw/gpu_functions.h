// The GPU state, matrix and light built-ins, registered at the 3-D group's place of
// InitTXLFunctions.
#pragma once

// Registers the 100 GPU-state names, the 17 matrix built-ins (matrix_functions.h), the 8 light
// built-ins (light_functions.h), draw_flush and draw_texture_flush; then matrix-stack entry 0 is the
// identity and the draw colour opaque white (0xFF000000 before).
void GPU_RegisterFunctions();
