// The game advances in fixed steps of the frame interval, counted on a
// clock, whatever the display does: a driver that ignores vsync, a
// compositor or a minimised window neither speeds the game up nor slows it
// down. A host asks how many steps are due, runs them, then draws once.
//
// After a stall (a debugger, a loaded machine) at most `maxCatchUp` steps
// run at once and the rest of the lost time is dropped, so a slow frame
// never makes the next one slower (no spiral).
#pragma once

namespace engine {

class FixedStep {
  public:
    explicit FixedStep(double interval = 1.0 / 60, int maxCatchUp = 5);

    // Steps due at `now` (seconds on the host's clock). The first call
    // starts the count and runs one step.
    int due(double now);
    // Seconds from `now` until the next step is due (0 if one is due).
    double untilNext(double now) const;
    // Starts the count afresh at `now` (after the game was paused), so the
    // pause is not caught up.
    void restart(double now);

    double interval() const { return interval_; }
    void setInterval(double seconds);

  private:
    double interval_;
    int maxCatchUp_;
    bool started_ = false;
    double next_ = 0;  // clock time the next step is due
};

}  // namespace engine
