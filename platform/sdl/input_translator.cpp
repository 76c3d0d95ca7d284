/*
 * Turns SDL mouse, touch, key and window events into the game's input events, and works out where
 * the picture sits inside the drawable. Positions go from window or finger units to drawable
 * pixels, then to the picture, then through the view to design coordinates. The touches in
 * progress and their source, mouse or fingers, are kept between calls, so events must arrive in
 * the order SDL gave them. Whichever source touches first holds the glass until its last touch
 * ends.
 */
#include "platform/sdl/input_translator.h"

#include "platform/input_session.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

// Fits the largest picture of the given aspect into the drawable and centres it. Both aspect
// numbers must be positive, as they are divisors. A 1920x1080 drawable at 3:2 compares 3840 with
// 3240, so it is too wide: the picture is 1620x1080 with pictureX 150.
ViewGeometry letterbox(int windowW, int windowH, int drawableW, int drawableH, int aspectW,
                       int aspectH) {
    // Sizes are raised to at least 1 because translate divides by the window size.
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
        // Rounding can reach 0 in a tiny drawable: width 1 at 3:1 gives 0.33, which is raised to 1
        // so that the picture keeps a size.
        g.pictureH = std::max(
            1, static_cast<int>(std::lround(static_cast<double>(g.drawableW) * aspectH / aspectW)));
    }
    // An odd spare pixel goes to the far side: 5 left over puts 2 before the picture and 3 after
    // it.
    g.pictureX = (g.drawableW - g.pictureW) / 2;
    g.pictureY = (g.drawableH - g.pictureH) / 2;
    return g;
}

// Quantising comes last, so the position in the result may differ from the one passed in; emit
// therefore remembers the result's.
InputEvent InputTranslator::make(InputEvent::Kind kind, engine::Vec2 design, int finger,
                                 std::uint64_t frame) const {
    InputEvent e;
    e.setFrame(frame);
    e.kind = kind;
    e.position = design;
    e.setFinger(finger);
    return quantise(e);
}

// The pointer leads into fingers_ and is good only until an entry is added or removed.
InputTranslator::Finger* InputTranslator::find(SDL_FingerID id) {
    const auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                 [id](const Finger& f) { return f.sdl == id; });
    return it == fingers_.end() ? nullptr : &*it;
}

// An empty result means the event is not for the game. Most events give one input event at most;
// losing the window gives one for every touch in progress.
std::vector<InputEvent> InputTranslator::translate(const SDL_Event& ev, const ViewGeometry& g,
                                                   const engine::GLView& view,
                                                   std::uint64_t frame) {
    using Kind = InputEvent::Kind;
    // Drawable pixels to a point of the picture, and whether it lies on it.
    bool onPicture = true;
    // Sets onPicture as a side effect, so that flag speaks of the latest conversion. The point is
    // clamped either way: with pictureX 150, a pixel at 100 is off the picture and becomes x = 0.
    const auto fromDrawable = [&](float px, float py) {
        const float x = px - static_cast<float>(g.pictureX);
        const float y = py - static_cast<float>(g.pictureY);
        const auto w = static_cast<float>(g.picW()), h = static_cast<float>(g.picH());
        onPicture = x >= 0 && y >= 0 && x < w && y < h;
        return view.convertToGL({std::clamp(x, 0.0f, w), std::clamp(y, 0.0f, h)});
    };
    // Window units and drawable pixels differ on high-density displays: with a window 800 wide and
    // a drawable of 1600, x = 100 becomes pixel 200.
    const auto fromWindow = [&](int x, int y) {
        const float sx = static_cast<float>(g.drawableW) / static_cast<float>(g.windowW);
        const float sy = static_cast<float>(g.drawableH) / static_cast<float>(g.windowH);
        return fromDrawable(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    };
    // SDL gives finger positions as fractions of the window, 0 to 1, so they are scaled by the
    // drawable size directly.
    const auto fromFinger = [&](float x, float y) {
        return fromDrawable(x * static_cast<float>(g.drawableW),
                            y * static_cast<float>(g.drawableH));
    };
    // One event of a finger (or the mouse) already on the glass; the last
    // one up or cancelled leaves nothing touching.
    const auto emit = [&](Finger& f, Kind kind, engine::Vec2 design) {
        InputEvent e = make(kind, design, f.number, frame);
        f.last = e.position;
        if (kind == Kind::Up || kind == Kind::Cancel) {
            // Copied first because f refers to an entry of fingers_, and the erase moves or
            // destroys it; f must not be used after that.
            const SDL_FingerID gone = f.sdl;
            std::erase_if(fingers_, [gone](const Finger& x) { return x.sdl == gone; });
            // Keeps the rule that source_ is None exactly when fingers_ is empty, which lets the
            // other source start a touch.
            if (fingers_.empty())
                source_ = Source::None;
        }
        return std::vector<InputEvent>{e};
    };
    // A new finger on the glass takes the lowest number free.
    const auto start = [&](Source source, SDL_FingerID id, engine::Vec2 design) {
        // Numbers are reused: if fingers 0 and 1 are down and 0 lifts, the next one down is 0
        // again while the other stays 1.
        int number = 0;
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [number](const Finger& f) { return f.number == number; }))
            ++number;
        // A finger beyond the limit is not stored, so its later moves and its release find no
        // entry and are dropped.
        if (number > kMaxFinger)
            return std::vector<InputEvent>{};
        source_ = source;
        // Stored before emit, which takes a reference to the entry and reads its number from
        // there.
        fingers_.push_back({id, number, design});
        return emit(fingers_.back(), Kind::Down, design);
    };
    constexpr SDL_FingerID kMouse = -1;  // the mouse's place among the fingers

    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send synthesised mouse events; the finger
            // events are the real ones.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                source_ != Source::None) {
                return {};
            }
            // The conversion runs before the test, so onPicture is that of this press. A press on
            // the border starts nothing.
            if (const engine::Vec2 p = fromWindow(ev.button.x, ev.button.y); onPicture)
                return start(Source::Mouse, kMouse, p);
            return {};
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || source_ != Source::Mouse ||
                !(ev.motion.state & SDL_BUTTON_LMASK)) {
                return {};
            }
            // While the source is the mouse, fingers_ holds just its one entry, as finger presses
            // are turned away, so front() is the mouse.
            return emit(fingers_.front(), Kind::Move, fromWindow(ev.motion.x, ev.motion.y));
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT ||
                source_ != Source::Mouse) {
                return {};
            }
            // onPicture is not asked here: a release over the border must still end the touch, and
            // it is reported at the picture's edge.
            return emit(fingers_.front(), Kind::Up, fromWindow(ev.button.x, ev.button.y));
        case SDL_FINGERDOWN:
            // A second press with an id already down is ignored; two entries with one id would
            // leave find seeing only the first.
            if (source_ == Source::Mouse || find(ev.tfinger.fingerId))
                return {};
            if (const engine::Vec2 p = fromFinger(ev.tfinger.x, ev.tfinger.y); onPicture)
                return start(Source::Finger, ev.tfinger.fingerId, p);
            return {};
        case SDL_FINGERMOTION:
            if (source_ != Source::Finger)
                return {};
            // No entry means that the finger came down on the border or beyond the limit.
            if (Finger* f = find(ev.tfinger.fingerId))
                return emit(*f, Kind::Move, fromFinger(ev.tfinger.x, ev.tfinger.y));
            return {};
        case SDL_FINGERUP:
            if (source_ != Source::Finger)
                return {};
            if (Finger* f = find(ev.tfinger.fingerId))
                return emit(*f, Kind::Up, fromFinger(ev.tfinger.x, ev.tfinger.y));
            return {};
        case SDL_KEYUP:
            if (ev.key.repeat)
                return {};
            switch (ev.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK: {
                    // Built without make, since a back key has neither a position nor a finger. It
                    // acts on release, so holding the key down gives a single event.
                    InputEvent e;
                    e.setFrame(frame);
                    e.kind = Kind::Back;
                    return {e};
                }
                default:
                    return {};
            }
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED: {
                    std::vector<InputEvent> out;
                    // The releases may never reach a window that has lost focus or is hidden, so
                    // each touch is cancelled here, at the last position the game was given.
                    for (const Finger& f : fingers_)
                        out.push_back(make(Kind::Cancel, f.last, f.number, frame));
                    // With the state emptied, a release that still turns up later finds no source
                    // and is ignored, so no touch ends twice.
                    fingers_.clear();
                    source_ = Source::None;
                    return out;
                }
                default:
                    return {};
            }
        default:
            return {};
    }
}

}  // namespace platform::sdl
