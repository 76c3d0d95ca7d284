/*
 * Feeds a fixed stepper with the page's time in seconds; a resume takes effect at the next due(),
 * which has the timestamp.
 */
#include "platform/web/frame_pacer.h"

namespace platform::web {

int FramePacer::due(double nowMs, double intervalSeconds) {
    if (paused_)
        return 0;
    const double now = nowMs / 1000.0;
    step_.setInterval(intervalSeconds);
    if (restart_) {
        restart_ = false;
        step_.restart(now);
    }
    return step_.due(now);
}

void FramePacer::pause() {
    paused_ = true;
}

void FramePacer::resume() {
    // A stray resume must not restart the clock.
    if (!paused_)
        return;
    paused_ = false;
    restart_ = true;
}

}  // namespace platform::web
