// Where a GL context lives: an SDL window's context, or an EGL context of Mesa's surfaceless
// platform (no framebuffer of its own: everything renders into textures).
#pragma once

#include "platform/gpu/gl/gl_api.h"

#include <string>

class PlatformWindow;

namespace gpu::gl {

class Surface {
public:
    virtual ~Surface() = default;
    virtual GetProcFunction GetProc() const = 0;
    virtual bool MakeCurrent() = 0;
    // The window the context presents to, or null (offscreen).
    virtual PlatformWindow* Window() const { return nullptr; }
    // Shows the window's framebuffer (after the swap chain drew into it).
    virtual void Swap() {}
    virtual void SetSwapInterval(int interval) {}
};

// A 3.3 core context for an SDL window -> null with the reason in *why.
Surface* Surface_CreateForWindow(PlatformWindow* window, std::string* why);
// A 3.3 core context without a surface -> null with the reason in *why.
Surface* Surface_CreateOffscreen(std::string* why);

} // namespace gpu::gl
