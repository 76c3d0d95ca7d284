// Feeds touches and the back key into the engine the way a device does:
// one finger for the game, view coordinates, previous location tracked.
// Every host uses it — the SDL window and the browser for real input, the
// headless runtime for tests and replays — so they cannot disagree on what
// a touch is.
//
// Hosts pass every finger on the glass, each by a small number of its own
// (0 for the mouse). The game sees one of them: the first one down, with
// one exception. Small children rest a palm or wrist on the bottom of the
// screen; a finger that went down near the bottom edge and has stayed still
// gives up its touch (cancelled for the screen) as soon as another finger
// moves, and that finger's touch begins instead, at the place it went down.
// When both fingers move, the first one down keeps playing.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/types.h"
#include "engine/events/event.h"
#include "platform/input_script.h"

namespace platform {

class InputInjector {
  public:
    // A finger that went down this close to the bottom edge (design units)
    // may be a resting palm...
    static constexpr float kPalmBand = 100;
    // ...as long as it has not strayed this far from where it went down.
    // A finger that goes further is moving, for the palm's rule and for a
    // finger that would take the touch over.
    static constexpr float kStillRadius = 16;

    // View coordinates: window pixels, origin top-left.
    void down(engine::Vec2 view, int finger = 0);
    void move(engine::Vec2 view, int finger = 0);
    void up(engine::Vec2 view, int finger = 0);
    void cancel(engine::Vec2 view, int finger = 0);
    // The back key is delivered as a press and a release.
    void back();

    // Applies a script event (design units) through the current view.
    void apply(const InputEvent& event);
    // The game has a touch going.
    bool isTouching() const { return playing_.has_value(); }

  private:
    struct Finger {
        int id = 0;
        engine::Vec2 start;  // view
        engine::Vec2 last;   // view
        bool low = false;    // went down within kPalmBand of the bottom edge
        bool moved = false;  // has gone further than kStillRadius from start
    };
    Finger* find(int id);
    void forget(int id);
    bool restingPalm(const Finger& f) const { return f.low && !f.moved; }
    void send(engine::TouchPhase phase, engine::Vec2 view, engine::Vec2 previous);

    std::vector<Finger> fingers_;  // on the glass, in the order they went down
    std::optional<int> playing_;   // the finger the game sees
};

}  // namespace platform
