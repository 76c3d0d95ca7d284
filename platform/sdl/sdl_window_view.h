// The engine's view of the SDL window: its drawable size is the frame
// size, swapBuffers presents the frame and keeps at most one frame in
// flight.
#pragma once

#include <SDL.h>

#include <string>

#include "engine/director/gl_view.h"
#include "platform/sdl/frame_fence.h"

namespace platform::sdl {

class SdlWindowView final : public engine::GLView {
  public:
    static SdlWindowView* create(SDL_Window* window, const std::string& title);
    void setTitle(const std::string& title);
    // Offscreen-target runs draw into a texture: nothing to present.
    void setPresenting(bool on) { presenting_ = on; }
    void swapBuffers() override;
    // The window is about to close; the view may outlive it.
    void detach();

  private:
    explicit SdlWindowView(SDL_Window* window) : window_(window) {}
    SDL_Window* window_;
    bool presenting_ = true;
    // One frame in flight at most: queued frames cost memory, not speed.
    FrameFence fence_;
};

}  // namespace platform::sdl
