/*
 * Brings up SDL video, a window and a GLES2 context in the constructor and takes them down in the
 * destructor. A step that fails leaves SDL's message in error_ and ok_ false, so a caller checks
 * ok() before it draws. A frame then ends with swap() followed by waitForPreviousFrame(), which
 * hands the waiting to the fence.
 */
#include "platform/sdl/gles_window.h"

#include "platform/sdl/frame_fence.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform::sdl {

struct GlesWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    FrameFence fence;
};

GlesWindow::GlesWindow(const std::string& title, int width, int height, bool offscreen)
    : impl_(std::make_unique<Impl>()) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. The hint has to come before SDL_Init,
    // which is where the driver is picked.
    if (offscreen || !((x && *x) || (w && *w)))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_OPENGL);
    if (impl_->window)
        impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    impl_->fence.useCurrentContext();
    ok_ = true;
}

GlesWindow::~GlesWindow() {
    // The fence is dropped while its context still exists; impl_ itself goes only after SDL_Quit.
    impl_->fence.reset();
    if (impl_->context)
        SDL_GL_DeleteContext(impl_->context);
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

bool GlesWindow::setVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void GlesWindow::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void GlesWindow::waitForPreviousFrame() {
    impl_->fence.afterFrame();
}

const char* GlesWindow::syncMethod() const {
    return impl_->fence.method();
}

const char* GlesWindow::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

}  // namespace platform::sdl
