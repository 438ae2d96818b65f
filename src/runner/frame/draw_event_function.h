// draw_enable_drawevent: the frame-draw flag the frame loop reads (g_DrawEnabled, on at start-up;
// while off a frame's Draw section skips the whole frame draw).
#pragma once

// Puts the handler into its row of the graphics built-ins (after the Graphic group).
void DrawEventFunction_Register();
