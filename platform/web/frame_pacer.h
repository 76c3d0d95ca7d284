// How many fixed steps of the game each of the browser's animation frames
// runs. Browsers call back at the screen's own rate (30, 60, 120, 144 Hz, or
// less on a loaded device), so the game is stepped on the animation frames'
// timestamps in fixed steps of the frame interval, as the desktop window
// steps on its clock: a 120 Hz screen does not play twice as fast, a slow
// device catches up a few steps per frame (never a spiral), and frame
// numbers (and so replays) mean the same everywhere.
//
// Plain C++ with no browser in it, so its timing is tested natively.
#pragma once

#include "engine/director/fixed_step.h"

namespace platform::web {

class FramePacer {
  public:
    // Steps due at an animation frame stamped `nowMs` (milliseconds of the
    // page's clock). The first frame runs one step.
    int due(double nowMs, double intervalSeconds);
    // The page is hidden: no steps until it is shown again, and the time it
    // was away is not owed.
    void pause();
    void resume();
    bool paused() const { return paused_; }

  private:
    engine::FixedStep step_;
    bool paused_ = false;
    bool restart_ = false;
};

}  // namespace platform::web
