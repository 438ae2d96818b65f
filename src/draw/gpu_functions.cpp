#include "draw/gpu_functions.h"

#include "draw/draw_state.h"

void GPU_RegisterFunctions() {
    g_DrawState.colour = 0xFFFFFFFFu;
}
