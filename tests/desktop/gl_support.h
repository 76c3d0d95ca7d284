// A hidden window with a GLES2 context on SDL's offscreen driver (Mesa's
// software rasteriser): GL tests need no display.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/sdl/leak_check_support.h"

namespace desktop_test {

// A failed step leaves the later members null and SDL's message in error_, so a test must check
// ok() before it makes any GL call.
class OffscreenGL {
  public:
    OffscreenGL(int width, int height) {
        // The hint has to precede SDL_Init, which is where the video driver is picked.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return;
        }
        // SDL reads these attributes when it creates the window and the context, so they come
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window_ =
            SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_)
            context_ = SDL_GL_CreateContext(window_);
        // One check covers both failures, because a null window skips context creation and leaves
        // context_ null.
        if (!context_) {
            error_ = SDL_GetError();
            return;
        }
        platform::sdl::keepGlDriverLoadedForLeakChecks();
    }
    ~OffscreenGL() {
        // The context goes before its window, and both before SDL_Quit.
        if (context_)
            SDL_GL_DeleteContext(context_);
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;
    bool ok() const { return context_ != nullptr; }
    const std::string& error() const { return error_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::string error_;
};

}  // namespace desktop_test
