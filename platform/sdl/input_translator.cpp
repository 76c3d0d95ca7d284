#include "platform/sdl/input_translator.h"

#include "platform/input_session.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

ViewGeometry letterbox(int windowW, int windowH, int drawableW, int drawableH, int aspectW,
                       int aspectH) {
    ViewGeometry g{std::max(1, windowW), std::max(1, windowH), std::max(1, drawableW),
                   std::max(1, drawableH)};
    // Compare dw/dh with aw/ah without rounding.
    const long long wide = static_cast<long long>(g.drawableW) * aspectH;
    const long long tall = static_cast<long long>(g.drawableH) * aspectW;
    if (wide > tall) {  // wider than the game: borders left and right
        g.pictureH = g.drawableH;
        g.pictureW = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(g.drawableH) * aspectW / aspectH)));
    } else {  // taller (or exact): borders above and below
        g.pictureW = g.drawableW;
        g.pictureH = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(g.drawableW) * aspectH / aspectW)));
    }
    g.pictureX = (g.drawableW - g.pictureW) / 2;
    g.pictureY = (g.drawableH - g.pictureH) / 2;
    return g;
}

InputEvent InputTranslator::make(InputEvent::Kind kind, engine::Vec2 design,
                                 std::uint64_t frame) const {
    InputEvent e;
    e.setFrame(frame);
    e.kind = kind;
    e.position = design;
    return quantise(e);
}

std::optional<InputEvent> InputTranslator::translate(const SDL_Event& ev, const ViewGeometry& g,
                                                     const engine::GLView& view,
                                                     std::uint64_t frame) {
    using Kind = InputEvent::Kind;
    // Drawable pixels to a point of the picture, and whether it lies on it.
    bool onPicture = true;
    const auto fromDrawable = [&](float px, float py) {
        const float x = px - static_cast<float>(g.pictureX);
        const float y = py - static_cast<float>(g.pictureY);
        const auto w = static_cast<float>(g.picW()), h = static_cast<float>(g.picH());
        onPicture = x >= 0 && y >= 0 && x < w && y < h;
        return view.convertToGL({std::clamp(x, 0.0f, w), std::clamp(y, 0.0f, h)});
    };
    const auto fromWindow = [&](int x, int y) {
        const float sx = static_cast<float>(g.drawableW) / static_cast<float>(g.windowW);
        const float sy = static_cast<float>(g.drawableH) / static_cast<float>(g.windowH);
        return fromDrawable(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    };
    const auto fromFinger = [&](float x, float y) {
        return fromDrawable(x * static_cast<float>(g.drawableW),
                            y * static_cast<float>(g.drawableH));
    };
    const auto emit = [&](Kind kind, engine::Vec2 design) {
        InputEvent e = make(kind, design, frame);
        last_ = e.position;
        if (kind == Kind::Up || kind == Kind::Cancel)
            source_ = Source::None;
        return std::optional<InputEvent>(e);
    };

    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send synthesised mouse events; the finger
            // events are the real ones.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                source_ != Source::None) {
                return std::nullopt;
            }
            if (const engine::Vec2 p = fromWindow(ev.button.x, ev.button.y); onPicture) {
                source_ = Source::Mouse;
                return emit(Kind::Down, p);
            }
            return std::nullopt;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || source_ != Source::Mouse ||
                !(ev.motion.state & SDL_BUTTON_LMASK)) {
                return std::nullopt;
            }
            return emit(Kind::Move, fromWindow(ev.motion.x, ev.motion.y));
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                source_ != Source::Mouse) {
                return std::nullopt;
            }
            return emit(Kind::Up, fromWindow(ev.button.x, ev.button.y));
        case SDL_FINGERDOWN:
            if (source_ != Source::None)
                return std::nullopt;
            if (const engine::Vec2 p = fromFinger(ev.tfinger.x, ev.tfinger.y); onPicture) {
                source_ = Source::Finger;
                finger_ = ev.tfinger.fingerId;
                return emit(Kind::Down, p);
            }
            return std::nullopt;
        case SDL_FINGERMOTION:
            if (source_ != Source::Finger || ev.tfinger.fingerId != finger_)
                return std::nullopt;
            return emit(Kind::Move, fromFinger(ev.tfinger.x, ev.tfinger.y));
        case SDL_FINGERUP:
            if (source_ != Source::Finger || ev.tfinger.fingerId != finger_)
                return std::nullopt;
            return emit(Kind::Up, fromFinger(ev.tfinger.x, ev.tfinger.y));
        case SDL_KEYUP:
            if (ev.key.repeat)
                return std::nullopt;
            switch (ev.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: {
                    InputEvent e;
                    e.setFrame(frame);
                    e.kind = Kind::Back;
                    return e;
                }
                default:
                    return std::nullopt;
            }
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (source_ == Source::None)
                        return std::nullopt;
                    return emit(Kind::Cancel, last_);
                default:
                    return std::nullopt;
            }
        default:
            return std::nullopt;
    }
}

}  // namespace platform::sdl
