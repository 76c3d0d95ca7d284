// SDL input to script events: the mouse as one finger (down, move while the
// left button is held, up), real touch screens (the first finger down is
// tracked, the others ignored), Escape / Backspace / AC_BACK as the device
// back key, and a cancel for a touch that loses its window mid-drag.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "engine/director/gl_view.h"
#include "platform/input_script.h"

namespace platform::sdl {

// SDL reports the mouse in window points, the GL drawable is in pixels;
// with high-DPI they differ, and the view is the drawable.
struct ViewGeometry {
    int windowW = 1, windowH = 1;
    int drawableW = 1, drawableH = 1;
};

class InputTranslator {
  public:
    // The script event for an SDL event, if it is input the game takes.
    // Positions are turned into design units through `view`.
    std::optional<InputEvent> translate(const SDL_Event& event, const ViewGeometry& geometry,
                                        const engine::GLView& view, std::uint64_t frame);
    bool isTouching() const { return source_ != Source::None; }

  private:
    enum class Source { None, Mouse, Finger };
    InputEvent make(InputEvent::Kind kind, engine::Vec2 design, std::uint64_t frame) const;

    Source source_ = Source::None;
    SDL_FingerID finger_ = 0;
    engine::Vec2 last_;  // design units
};

}  // namespace platform::sdl
