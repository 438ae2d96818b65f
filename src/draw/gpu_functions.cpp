#include "draw/gpu_functions.h"

#include "draw/draw_state.h"
#include "draw/light_functions.h"

void GPU_RegisterFunctions() {
    LightFunctions_Register();
    g_DrawState.colour = 0xFFFFFFFFu;
}
