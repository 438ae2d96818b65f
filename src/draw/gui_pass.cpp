#include "draw/gui_pass.h"

#include "gfx/display.h"
#include "gfx/matrix.h"

bool g_InGUIPass = false;

void GUI_RestoreMatrices() {
    const int width = Display_BackBufferWidth(), height = Display_BackBufferHeight();
    GR_D3D_SetViewPort(0, 0, width, height);
    // Without a GUI size the GUI view is the back buffer's pixels: the default 2D view of them.
    GR_D3D_SetView(0.0f, 0.0f, float(width), float(height), 0.0f);
}
