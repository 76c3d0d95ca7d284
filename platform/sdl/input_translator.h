// SDL input to script events: the mouse as one finger (down, move while the
// left button is held, up), real touch screens (every finger, numbered in
// the order they went down; the input injector picks the one the game
// follows), Escape / Backspace / AC_BACK as the device back key, and a
// cancel for every touch when the window is lost mid-drag.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/director/gl_view.h"
#include "platform/input_script.h"

namespace platform::sdl {

// SDL reports the mouse in window points, the GL drawable is in pixels;
// with high-DPI they differ. The game's picture is a rectangle of the
// drawable (pixels from its top-left corner) and the view is that picture;
// the rest of the drawable is border. A picture of width 0 is all of it.
struct ViewGeometry {
    int windowW = 1, windowH = 1;
    int drawableW = 1, drawableH = 1;
    int pictureX = 0, pictureY = 0, pictureW = 0, pictureH = 0;

    int picW() const { return pictureW > 0 ? pictureW : drawableW; }
    int picH() const { return pictureH > 0 ? pictureH : drawableH; }
};

// The largest picture of aspect aspectW : aspectH centred in the drawable,
// so the game keeps its shape in a window of any shape.
ViewGeometry letterbox(int windowW, int windowH, int drawableW, int drawableH, int aspectW,
                       int aspectH);

class InputTranslator {
  public:
    // The script events for an SDL event (none if it is not input the game
    // takes; one cancel per finger when the window is lost). Positions are
    // turned into design units through `view`. A touch that starts on the
    // border is no touch; one that strays onto it is held at the picture's
    // edge.
    std::vector<InputEvent> translate(const SDL_Event& event, const ViewGeometry& geometry,
                                      const engine::GLView& view, std::uint64_t frame);
    bool isTouching() const { return source_ != Source::None; }

  private:
    enum class Source { None, Mouse, Finger };
    struct Finger {
        SDL_FingerID sdl = 0;
        int number = 0;     // the script's finger number
        engine::Vec2 last;  // design units
    };
    InputEvent make(InputEvent::Kind kind, engine::Vec2 design, int finger,
                    std::uint64_t frame) const;
    Finger* find(SDL_FingerID id);

    Source source_ = Source::None;
    std::vector<Finger> fingers_;  // on the glass (a mouse is finger 0)
};

}  // namespace platform::sdl
