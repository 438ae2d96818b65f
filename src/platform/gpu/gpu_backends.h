// The backends' factories, for CreateDevice only.
#pragma once

#include "platform/gpu/gpu.h"

namespace gpu {

Device* NullDevice_Create();
// An OpenGL device for the window (its SDL GL context) or, without one, offscreen through EGL.
HRESULT GlDevice_Create(PlatformWindow* window, Device** out, std::string* why);

} // namespace gpu
