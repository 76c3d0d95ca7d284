/*
 * Turns clock readings into a number of whole steps by remembering when the next one is due.
 */
#include "engine/director/fixed_step.h"

#include <cmath>

namespace engine {

FixedStep::FixedStep(double interval, int maxCatchUp)
    : interval_(interval > 0 ? interval : 1.0 / 60), maxCatchUp_(maxCatchUp > 0 ? maxCatchUp : 1) {}

void FixedStep::setInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

void FixedStep::restart(double now) {
    started_ = true;
    next_ = now;
}

int FixedStep::due(double now) {
    if (!started_)
        restart(now);
    if (now < next_)
        return 0;
    // The + 1 counts the step due at next_ itself: with interval 0.5, next_ 10 and now 11.2,
    // floor(2.4) + 1 gives 3 steps and next_ becomes 11.5.
    const double behind = std::floor((now - next_) / interval_) + 1;
    if (behind > maxCatchUp_) {
        // Too far behind: run what is allowed and forget the rest.
        next_ = now + interval_;
        return maxCatchUp_;
    }
    const int steps = static_cast<int>(behind);
    next_ += steps * interval_;
    return steps;
}

double FixedStep::untilNext(double now) const {
    if (!started_ || now >= next_)
        return 0;
    return next_ - now;
}

}  // namespace engine
