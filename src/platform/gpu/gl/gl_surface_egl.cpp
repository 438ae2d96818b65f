#include "platform/gpu/gl/gl_surface.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace gpu::gl {
namespace {

void* EglGetProc(const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

class EglSurface final : public Surface {
public:
    EglSurface(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~EglSurface() override {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        eglReleaseThread();
    }
    GetProcFunction GetProc() const override { return EglGetProc; }
    bool MakeCurrent() override { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

private:
    EGLDisplay display_;
    EGLContext context_;
};

std::string EglError(const char* what) {
    char text[96];
    snprintf(text, sizeof text, "%s failed (EGL error 0x%x)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

// The surfaceless display, initialised once and kept for the process: the driver stays loaded
// between devices (a second device starts faster, and what the driver keeps is still its own).
EGLDisplay OpenDisplay(std::string* why) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY) return display;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        *why = "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay opened = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (opened == EGL_NO_DISPLAY) {
        *why = EglError("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
        return EGL_NO_DISPLAY;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(opened, &major, &minor)) {
        *why = EglError("eglInitialize");
        return EGL_NO_DISPLAY;
    }
    display = opened;
    return display;
}

} // namespace

Surface* Surface_CreateOffscreen(std::string* why) {
    EGLDisplay display = OpenDisplay(why);
    if (display == EGL_NO_DISPLAY) return nullptr;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *why = EglError("eglBindAPI(EGL_OPENGL_API)");
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    // No config: the context never draws into an EGL surface (EGL_KHR_no_config_context).
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        *why = EglError("eglCreateContext");
        return nullptr;
    }
    auto* surface = new EglSurface(display, context);
    if (!surface->MakeCurrent()) {
        *why = EglError("eglMakeCurrent");
        delete surface;
        return nullptr;
    }
    return surface;
}

} // namespace gpu::gl
