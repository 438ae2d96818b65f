// The display the OpenGL benchmarks draw on: offscreen OpenGL, whatever SKARROW_GPU says.
#pragma once

#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "gfx/display.h"
#include "platform/gpu/gpu.h"

// Quiet consoles, a width x height display on OpenGL and its first frame started -> false when
// OpenGL does not start.
inline bool StartGlDisplay(int width, int height) {
    static DummyConsole quiet;
    g_pErrorConsole = &quiet;
    g_pDebugConsole = &quiet;
    g_pStartupConsole = &quiet;
    setenv("SKARROW_GPU", "gl", 1);
    if (!GR_D3D_Init(nullptr, width, height, 0) || strcmp(GR_D3D_Device->BackendName(), "gl") != 0)
        return false;
    GR_D3D_StartFrame();
    return true;
}
