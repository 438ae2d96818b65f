#include "platform/gpu/gl/gl_surface.h"

#include "platform/window/window.h"

#include <SDL.h>

namespace gpu::gl {
namespace {

void* SdlGetProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

class SdlSurface final : public Surface {
public:
    SdlSurface(PlatformWindow* window, SDL_Window* sdl, SDL_GLContext context)
        : window_(window), sdl_(sdl), context_(context) {}
    ~SdlSurface() override {
        SDL_GL_MakeCurrent(sdl_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    GetProcFunction GetProc() const override { return SdlGetProc; }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(sdl_, context_) == 0; }
    PlatformWindow* Window() const override { return window_; }
    void Swap() override { SDL_GL_SwapWindow(sdl_); }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

private:
    PlatformWindow* window_;
    SDL_Window* sdl_;
    SDL_GLContext context_;
};

} // namespace

Surface* Surface_CreateForWindow(PlatformWindow* window, std::string* why) {
    auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) {
        *why = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return nullptr;
    }
    auto* surface = new SdlSurface(window, sdl, context);
    if (!surface->MakeCurrent()) {
        *why = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
        delete surface;
        return nullptr;
    }
    return surface;
}

} // namespace gpu::gl
