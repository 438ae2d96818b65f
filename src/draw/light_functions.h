// The light built-ins (draw_light_*, draw_set_lighting, draw_get_lighting) over the light table
// (light_table.h). They are rows of GPU_RegisterFunctions, in the 3-D group.
#pragma once

// Registers the eight light built-ins.
void LightFunctions_Register();
