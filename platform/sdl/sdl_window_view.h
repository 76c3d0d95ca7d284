// The engine's view of the SDL window: its drawable size is the frame
// size, swapBuffers presents the frame.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/director/gl_view.h"

namespace platform::sdl {

class SdlWindowView final : public engine::GLView {
  public:
    static SdlWindowView* create(SDL_Window* window, const std::string& title);
    void setTitle(const std::string& title);
    // Offscreen-target runs draw into a texture: nothing to present.
    void setPresenting(bool on) { presenting_ = on; }
    void swapBuffers() override;
    // The window is about to close; the view may outlive it.
    void detach() { window_ = nullptr; }

  private:
    explicit SdlWindowView(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
    bool presenting_ = true;
};

}  // namespace platform::sdl
