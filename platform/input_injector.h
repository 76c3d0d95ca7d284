// Feeds touches and the back key into the engine the way a device does:
// one finger, view coordinates, previous location tracked. Every host uses
// it — the SDL window for real input, the headless runtime for tests and
// replays — so they cannot disagree on what a touch is.
#pragma once

#include "engine/base/types.h"
#include "engine/events/event.h"
#include "platform/input_script.h"

namespace platform {

class InputInjector {
  public:
    // View coordinates: window pixels, origin top-left.
    void down(engine::Vec2 view);
    void move(engine::Vec2 view);
    void up(engine::Vec2 view);
    void cancel(engine::Vec2 view);
    // The back key is delivered as a press and a release.
    void back();

    // Applies a script event (design units) through the current view.
    void apply(const InputEvent& event);
    bool isTouching() const { return touching_; }

  private:
    void send(engine::TouchPhase phase, engine::Vec2 view);
    engine::Vec2 last_;
    bool touching_ = false;
};

}  // namespace platform
